/*
 * Sends presses, drags and releases straight to the mouse handlers of a knob and a button and
 * checks which outcome follows: the widget acts, the lock menu opens, or the press is swallowed.
 * One table serves both widgets. Modifiers come from the event and from the real-time source, and
 * a right button or ctrl seen in either is enough to stop an ordinary press. Alt has tests of its
 * own, since it resets the knob but is a normal click for the button. The button tests need a
 * display and skip without one.
 */
#include "GuiTestSupport.h"

#include <FilmStripSlider.h>
#include <ImageButtonW.h>

#include <gtest/gtest.h>

namespace
{
using Mods = juce::ModifierKeys;

const Mods plain(Mods::leftButtonModifier);
const Mods alt(Mods::leftButtonModifier | Mods::altModifier);
const Mods altRight(Mods::rightButtonModifier | Mods::altModifier);
const Mods ctrl(Mods::leftButtonModifier | Mods::ctrlModifier);
const Mods right(Mods::rightButtonModifier);

struct RoutingCase
{
    const char* what;
    Mods eventMods;
    Mods realtimeMods;
    bool enabled;
    bool menuEnabled;
    // what follows a press, a drag and a release
    bool menu;
    bool acts; // the knob changes value; the button clicks and toggles
};

// Test output uses this to name the failing row, for example "ctrl, disabled, menu on".
std::ostream& operator<<(std::ostream& os, const RoutingCase& c)
{
    return os << c.what << (c.enabled ? ", enabled" : ", disabled")
              << (c.menuEnabled ? ", menu on" : ", menu off");
}

// Two rules show in the rows. A right or ctrl press never falls back to a plain one: with the menu
// off it does nothing at all. And the menu does not depend on the widget being enabled: "ctrl"
// with enabled false and menuEnabled true still opens it.
const RoutingCase routingCases[] = {
    {"plain", plain, {}, true, true, false, true},
    {"plain", plain, {}, true, false, false, true},
    {"plain", plain, {}, false, true, false, false},
    {"ctrl", ctrl, {}, true, true, true, false},
    {"ctrl", ctrl, {}, true, false, false, false},
    {"ctrl", ctrl, {}, false, true, true, false},
    {"right", right, {}, true, true, true, false},
    {"right", right, {}, true, false, false, false},
    {"right", right, {}, false, false, false, false},
    {"right seen only in real time", plain, Mods(Mods::rightButtonModifier), true, true, true, false},
    {"ctrl seen only in real time", plain, Mods(Mods::ctrlModifier), true, false, false, false},
};

class Listener : public juce::Slider::Listener
{
public:
    int changes = 0, starts = 0, ends = 0;
    void sliderValueChanged(juce::Slider*) override { ++changes; }
    void sliderDragStarted(juce::Slider*) override { ++starts; }
    void sliderDragEnded(juce::Slider*) override { ++ends; }
};

struct KnobFixture
{
    KnobFixture()
    {
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds(0, 0, 100, 100);
        knob.setRange(0.0, 1.0, 0.01);
        // 0.25 differs from the starting 0.5 and from the 0.7 that a drag reaches, so the value
        // alone tells a reset, a drag and no action apart.
        knob.setDoubleClickReturnValue(true, 0.25);
        knob.setValue(0.5, juce::dontSendNotification);
        knob.addListener(&listener);
    }
    // The modifier source outlives the fixture, so a leftover right button or alt would change the
    // next test.
    ~KnobFixture() { GuiTest::setRealtimeModifiers({}); }

    // Press, drag 50 pixels to the right and release.
    void pressDragRelease(Mods mods)
    {
        knob.mouseDown(GuiTest::mouseEvent(knob, mods, {10, 10}));
        knob.mouseDrag(GuiTest::mouseEvent(knob, mods, {60, 10}, true));
        // The release keeps alt or ctrl but carries no button, so its buttons cannot tell the
        // widget how the gesture began.
        knob.mouseUp(GuiTest::mouseEvent(knob, mods.withoutMouseButtons(), {60, 10}, true));
    }

    GuiTest::MenuRecorder menus;
    FilmStripSlider knob;
    Listener listener;
};
} // namespace

class KnobRouting : public testing::TestWithParam<RoutingCase>
{
};

TEST_P(KnobRouting, PressDragAndRelease)
{
    const auto& c = GetParam();
    KnobFixture f;
    // An earlier ordinary press leaves the slider's drag state behind.
    f.knob.mouseDown(GuiTest::mouseEvent(f.knob, plain, {10, 10}));
    f.knob.mouseUp(GuiTest::mouseEvent(f.knob, {}, {10, 10}));
    // Drops the counts of the warm-up press. Assigning in place keeps the object's address, which
    // is what the knob has registered.
    f.listener = {};

    f.knob.setEnabled(c.enabled);
    f.knob.randomLockMenuEnabled = c.menuEnabled;
    // Set after the warm-up, so that press stays an ordinary one whatever the row says.
    GuiTest::setRealtimeModifiers(c.realtimeMods);
    f.pressDragRelease(c.eventMods);

    EXPECT_EQ(f.menus.launches, c.menu ? 1 : 0);
    if (c.acts)
    {
        // 50 pixels move the value by 0.2, which is 250 pixels for the whole range: 0.5 + 50 / 250
        // = 0.7.
        EXPECT_NEAR(f.knob.getValue(), 0.7, 1e-9);
        EXPECT_EQ(f.listener.starts, 1);
        EXPECT_EQ(f.listener.ends, 1);
    }
    else
    {
        // Compared exactly, since a swallowed press must not write the value at all, not even a
        // rounded copy of it.
        EXPECT_EQ(f.knob.getValue(), 0.5);
        EXPECT_EQ(f.listener.changes, 0);
        EXPECT_EQ(f.listener.starts, 0);
        EXPECT_EQ(f.listener.ends, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KnobRouting, testing::ValuesIn(routingCases));

TEST(KnobRouting, AltResetsToTheDoubleClickValueInsideOneGesture)
{
    for (const auto mods : {alt, altRight})
    {
        for (const bool menuEnabled : {false, true})
        {
            KnobFixture f;
            f.knob.randomLockMenuEnabled = menuEnabled;
            f.pressDragRelease(mods);
            // If the drag still counted, its 50 pixels would carry the value on from 0.25 to 0.45.
            EXPECT_EQ(f.knob.getValue(), 0.25) << "the drag after the reset is not a drag";
            // The reset is one complete gesture, with a start, a single change and an end, and the
            // release must not add a second end.
            EXPECT_EQ(f.listener.starts, 1);
            EXPECT_EQ(f.listener.changes, 1);
            EXPECT_EQ(f.listener.ends, 1);
            EXPECT_EQ(f.menus.launches, 0) << "alt wins over the right button";
        }
    }
}

TEST(KnobRouting, AltOnADisabledKnobDoesNothing)
{
    KnobFixture f;
    f.knob.setEnabled(false);
    f.pressDragRelease(alt);
    EXPECT_EQ(f.knob.getValue(), 0.5);
    EXPECT_EQ(f.listener.starts, 0);
}

TEST(KnobRouting, AltSeenOnlyInRealTimeResets)
{
    KnobFixture f;
    // The event itself says a plain left press; alt is known from the real-time source alone.
    GuiTest::setRealtimeModifiers(Mods(Mods::altModifier));
    f.pressDragRelease(plain);
    EXPECT_EQ(f.knob.getValue(), 0.25);
}

namespace
{
// A button in a window of its own: JUCE only presses buttons that are showing on screen.
struct ButtonFixture : public juce::Button::Listener
{
    ButtonFixture()
    {
        // The toggle state then records a click independently of the listener's count.
        button.setClickingTogglesState(true);
        button.setBounds(20, 20, 40, 40);
        button.addListener(this);
        button.addToDesktop(0);
        button.setVisible(true);
    }
    ~ButtonFixture() override
    {
        GuiTest::setRealtimeModifiers({});
        button.removeFromDesktop();
    }
    void buttonClicked(juce::Button*) override { ++clicks; }

    juce::MouseEvent event(Mods mods, bool dragged = false)
    {
        // The centre of the 40 x 40 button, in its own coordinates.
        return GuiTest::mouseEvent(button, mods, {20, 20}, dragged);
    }

    GuiTest::MenuRecorder menus;
    ImageButtonW button;
    int clicks = 0;
};

enum class PressKind
{
    inPlace,
    focusGainedFirst, // the focus a press gives sets the down state before mouseDown
    withMovement,
    downDuringPress, // anything that recomputes the state while the button is held
};

void PrintTo(PressKind kind, std::ostream* os)
{
    // Indexed by the enum's value, so the order has to follow PressKind.
    static const char* const names[] = {"in place", "focus gained first", "with movement",
                                        "down during press"};
    *os << names[static_cast<int>(kind)];
}
} // namespace

class ButtonRouting : public testing::TestWithParam<std::tuple<RoutingCase, PressKind>>
{
};

TEST_P(ButtonRouting, PressAndRelease)
{
    if (!GuiTest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    const auto& [c, kind] = GetParam();
    ButtonFixture f;
    f.button.setEnabled(c.enabled);
    f.button.randomLockMenuEnabled = c.menuEnabled;
    GuiTest::setRealtimeModifiers(c.realtimeMods);

    // A disabled button is not forced down, so its rows run this kind as a press in place.
    if (kind == PressKind::focusGainedFirst && c.enabled)
        f.button.setState(juce::Button::buttonDown);
    f.button.mouseDown(f.event(c.eventMods));
    if (kind == PressKind::withMovement)
        f.button.mouseDrag(f.event(c.eventMods, true));
    if (kind == PressKind::downDuringPress && c.enabled)
        f.button.setState(juce::Button::buttonDown);
    f.button.mouseUp(f.event(c.eventMods.withoutMouseButtons(), kind == PressKind::withMovement));

    EXPECT_EQ(f.menus.launches, c.menu ? 1 : 0);
    // The menu count above is still checked for these rows, and swallowed presses with movement go
    // on to the checks below.
    if (kind == PressKind::withMovement && c.acts)
        return; // a plain drag's click depends on where the real pointer is
    EXPECT_EQ(f.clicks, c.acts ? 1 : 0);
    // The button starts untoggled, so one click leaves it on and a swallowed press leaves it off.
    EXPECT_EQ(f.button.getToggleState(), c.acts);
    // A swallowed press must not leave the button drawn as held, even when something set the down
    // state before or during it.
    EXPECT_NE(f.button.getState(), juce::Button::buttonDown);
}

// 11 rows with 4 kinds of press give 44 tests.
INSTANTIATE_TEST_SUITE_P(Table, ButtonRouting,
                         testing::Combine(testing::ValuesIn(routingCases),
                                          testing::Values(PressKind::inPlace, PressKind::focusGainedFirst,
                                                          PressKind::withMovement,
                                                          PressKind::downDuringPress)));

TEST(ButtonRoutingAlt, AltIsAnOrdinaryPress)
{
    if (!GuiTest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ButtonFixture f;
    f.button.randomLockMenuEnabled = true;
    f.button.mouseDown(f.event(alt));
    f.button.mouseUp(f.event(Mods(Mods::altModifier)));
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.button.getToggleState());
    EXPECT_EQ(f.menus.launches, 0);

    // alt with the right button is a right press: the menu, no click
    f.button.mouseDown(f.event(altRight));
    f.button.mouseUp(f.event(Mods(Mods::altModifier)));
    // Still the 1 from the first press, so the right press added no click, while the menu count
    // went from 0 to 1.
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.menus.launches, 1);
}

TEST(ButtonRoutingAlt, APressAfterASwallowedOneClicksAgain)
{
    if (!GuiTest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ButtonFixture f;
    // The menu flag is off here, so this right press is swallowed without opening anything;
    // whatever the button remembers about it has to be gone by the next mouseDown.
    f.button.mouseDown(f.event(right));
    f.button.mouseUp(f.event({}));
    f.button.mouseDown(f.event(plain));
    f.button.mouseUp(f.event({}));
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.button.getToggleState());
}
