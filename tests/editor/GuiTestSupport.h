#pragma once

#include <RandomLockable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Helpers for the editor's tests: the message loop, synthetic mouse events, a stand-in for the
// real-time modifier state, a recorder in place of real popup menus, and pixel reads.
namespace GuiTest
{
// True when an X display was found; tests that open a window skip without one.
bool hasDisplay();
// Installs an X error handler that logs and carries on (a bare Xvfb has no window manager).
void installLenientXErrorHandler();

// Dispatches queued messages (async callbacks, action messages, timers) for about this long.
void pumpMessages(int milliseconds);

// What the widgets read as the real-time modifier state (none unless a test sets it).
void setRealtimeModifiers(juce::ModifierKeys mods);

// A mouse event at a point of the component, carrying the given modifiers.
juce::MouseEvent mouseEvent(juce::Component& component, juce::ModifierKeys mods,
                            juce::Point<float> position = {2.0f, 2.0f}, bool dragged = false);

// Records lock menus instead of showing them, for as long as it lives.
class MenuRecorder
{
public:
    MenuRecorder();
    ~MenuRecorder();
    MenuRecorder(const MenuRecorder&) = delete;
    MenuRecorder& operator=(const MenuRecorder&) = delete;

    int launches = 0;
    juce::PopupMenu lastMenu;
    std::function<void(int)> lastCallback;

    // Closes the last menu with a choice (0 = dismissed).
    void choose(int result);
};

// One item of a menu: id, text, whether it has an icon, whether it is a separator or header.
struct MenuLine
{
    int id = 0;
    juce::String text;
    bool hasIcon = false;
    bool isSeparator = false;
    bool isHeader = false;
    bool isEnabled = true;
    bool isTicked = false;
};
std::vector<MenuLine> menuLines(const juce::PopupMenu& menu);

// A component's own rendering, headless.
juce::Image snapshot(juce::Component& component);

// Receives action messages; the broadcaster delivers them asynchronously.
class ActionRecorder : public juce::ActionListener
{
public:
    juce::StringArray messages;
    void actionListenerCallback(const juce::String& message) override { messages.add(message); }
};
} // namespace GuiTest
