/*
 * Lets tests drive JUCE widgets by hand: it turns the message queue, builds mouse events and fills
 * RandomLockable's two static hooks, the modifier source and the menu launcher. Those hooks are
 * shared by the whole process, so what one test installs is still there for the next. MenuRecorder
 * clears its own hook in its destructor, while real-time modifiers stay until setRealtimeModifiers
 * is called again.
 */
#include "GuiTestSupport.h"

#include <support/LenientXErrors.h>

#include <cstdlib>

// JUCE's Linux message queue step; JUCE declares it only inside its own sources.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace GuiTest
{
namespace
{
juce::ModifierKeys realtimeMods;
} // namespace

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' &&
           juce::Desktop::getInstance().getDisplays().displays.size() > 0;
}

void installLenientXErrorHandler()
{
    LenientXErrors::install();
}

void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    // The queue is drained before the clock is read, so even 0 ms delivers what is pending,
    // including messages posted by the callbacks themselves.
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        juce::Thread::sleep(1);
    } while (juce::Time::getMillisecondCounter() < end);
}

void setRealtimeModifiers(juce::ModifierKeys mods)
{
    realtimeMods = mods;
    RandomLockable::setModifierSource([] { return realtimeMods; });
}

juce::MouseEvent mouseEvent(juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position,
                            bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // The mouse-down position is set to the event's own position, even for a drag, so JUCE's
    // distance from the drag start reads 0 here; a widget has to remember its earlier mouseDown.
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, dragged);
}

MenuRecorder::MenuRecorder()
{
    RandomLockable::setMenuLauncher(
        [this](const juce::PopupMenu& menu, std::function<void(int)> callback)
        {
            ++launches;
            lastMenu = menu;
            lastCallback = std::move(callback);
        });
}

MenuRecorder::~MenuRecorder()
{
    RandomLockable::setMenuLauncher({});
}

void MenuRecorder::choose(int result)
{
    // Taken out before the call, so that a menu launched from inside the callback can store its
    // own without replacing the function being run.
    if (auto callback = std::move(lastCallback))
        callback(result);
}

std::vector<MenuLine> menuLines(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back({item.itemID, item.text, item.image != nullptr, item.isSeparator,
                         item.isSectionHeader, item.isEnabled, item.isTicked});
    }
    return lines;
}

juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f);
}
} // namespace GuiTest
