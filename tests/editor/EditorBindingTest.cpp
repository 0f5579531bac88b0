// The controls and the parameters in both directions: knob drags and switch clicks reach the
// host with their gestures, automation moves the controls without an echo, from any thread.
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"

#include <thread>

namespace EditorTest
{
namespace
{
using Kind = ParameterRecorder::Kind;

class EditorBindingTest : public EditorFixture
{
protected:
    // Switched on: ramping up or glowing, not ramping down or dark.
    static bool displayLit(const ValveComponent& display)
    {
        return display.isTimerRunning() && !display.isSwitchingOff();
    }

    // Lets the change message (and anything else queued) arrive.
    static void deliver() { GuiTest::pumpMessages(5); }

    // Presses the knob, moves it up in steps of `pixels` and lets go.
    static void drag(FilmStripSlider& knob, int steps, float pixels)
    {
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const juce::Point<float> start{50.0f, 60.0f};
        knob.mouseDown(GuiTest::mouseEvent(knob, left, start));
        for (int i = 1; i <= steps; ++i)
            knob.mouseDrag(GuiTest::mouseEvent(knob, left, start.translated(0.0f, -pixels * float(i)), true));
        knob.mouseUp(GuiTest::mouseEvent(knob, {}, start.translated(0.0f, -pixels * float(steps)), true));
    }
};

TEST_F(EditorBindingTest, DraggingAKnobSendsOneValuePerStepInsideOneGesture)
{
    processor.valveDriveParam->setValue(0.3f);
    open();
    auto knob = &controls().driveKnob();
    ParameterRecorder recorder(processor);

    // A full turn is 250 pixels of drag, so 2.5 pixels is one 0.01 step.
    drag(*knob, 20, 2.5f);

    ASSERT_EQ(recorder.calls.size(), 22u);
    EXPECT_EQ(recorder.calls.front().kind, Kind::begin);
    EXPECT_EQ(recorder.calls.back().kind, Kind::end);
    for (size_t i = 1; i <= 20; ++i)
    {
        const auto& call = recorder.calls[i];
        EXPECT_EQ(call.index, 0);
        EXPECT_EQ(call.kind, Kind::value);
        EXPECT_EQ(call.value, static_cast<float>(0.3 + 0.01 * double(i))) << i;
    }
    EXPECT_EQ(processor.valveDriveParam->getValue(), 0.5f);

    // The change message that follows leaves the knob where the drag left it, and says nothing.
    deliver();
    EXPECT_DOUBLE_EQ(knob->getValue(), 0.5);
    EXPECT_EQ(recorder.calls.size(), 22u);
}

TEST_F(EditorBindingTest, AutomationMovesTheControlsWithoutAnEcho)
{
    open();
    auto ui = controls();
    ParameterRecorder recorder(processor);

    // The host sets values directly; only the editor could echo them back.
    processor.valveDriveParam->setValue(0.123f);
    deliver();
    EXPECT_DOUBLE_EQ(ui.driveKnob().getValue(), 0.12);
    EXPECT_EQ(processor.valveDriveParam->getValue(), 0.123f);

    struct Step
    {
        int parameter;
        float value;
        bool valveSwitchOn;
        bool displayLit;
        bool bypassOn;
    };
    // Valve Bypass moves its switch and the display only at exactly 0 or 1; so does DSP
    // Bypass its (inverted) button.
    const std::vector<Step> steps{
        {FloatParameter::valveBypass, 0.7f, false, false, true},
        {FloatParameter::valveBypass, 1.0f, true, true, true},
        {FloatParameter::valveBypass, 0.0f, false, false, true},
        {FloatParameter::dspBypass, 1.0f, false, false, false},
        {FloatParameter::dspBypass, 0.4f, false, false, false},
        {FloatParameter::dspBypass, 0.0f, false, false, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(juce::String(step.parameter) + " = " + juce::String(step.value));
        processor.getParameters()[step.parameter]->setValue(step.value);
        deliver();
        EXPECT_EQ(ui.valveBypassButton().getToggleState(), step.valveSwitchOn);
        EXPECT_EQ(displayLit(ui.valveDisplay()), step.displayLit);
        EXPECT_EQ(ui.bypassButton().getToggleState(), step.bypassOn);
    }

    processor.valveModeParam->setValue(0.6f);
    deliver();
    EXPECT_FALSE(ui.valveModeButton().getToggleState());
    processor.valveModeParam->setValue(1.0f);
    deliver();
    EXPECT_TRUE(ui.valveModeButton().getToggleState());

    EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.size() << " calls echoed to the host";
}

TEST_F(EditorBindingTest, KnobsOfTheHiddenPageFollowToo)
{
    open(); // page 1: the gain knobs are hidden
    auto ui = controls();
    processor.inputGainParam->setValue(0.5f);
    processor.outputGainParam->setValue(0.25f);
    deliver();
    EXPECT_FALSE(ui.inputGainKnob().isVisible());
    EXPECT_DOUBLE_EQ(ui.inputGainKnob().getValue(), 0.5);
    EXPECT_DOUBLE_EQ(ui.outputGainKnob().getValue(), 0.25);
}

TEST_F(EditorBindingTest, AutomationFromAnotherThreadArrivesWithTheNextTick)
{
    open();
    auto ui = controls();
    // The tick is driven by hand here, so that nothing else can deliver the change.
    editor->stopTimer();

    std::thread host(
        [this]
        {
            processor.valveDriveParam->setValue(0.4f);
            processor.valveBypassParam->setValue(1.0f);
        });
    host.join();

    // No change message was posted from that thread.
    deliver();
    EXPECT_DOUBLE_EQ(ui.driveKnob().getValue(), 0.0);

    ui.tick();
    EXPECT_DOUBLE_EQ(ui.driveKnob().getValue(), 0.4);
    EXPECT_TRUE(ui.valveBypassButton().getToggleState());
    EXPECT_TRUE(ui.valveDisplay().isTimerRunning());

    // The flag is taken once: a tick with nothing new does not pull the values again.
    ui.driveKnob().setValue(0.9, juce::dontSendNotification);
    ui.tick();
    EXPECT_DOUBLE_EQ(ui.driveKnob().getValue(), 0.9);
}

TEST_F(EditorBindingTest, TheRunningTimerDeliversOffThreadChangesWithinATick)
{
    open();
    std::thread host([this] { processor.trebleParam->setValue(0.2f); });
    host.join();
    GuiTest::pumpMessages(BrasswickAudioProcessorEditor::timerIntervalMs + 15);
    EXPECT_DOUBLE_EQ(controls().trebleKnob().getValue(), 0.2);
}

TEST_F(EditorBindingTest, SwitchClicksSetTheirParameters)
{
    open();
    auto ui = controls();
    ParameterRecorder recorder(processor);

    struct Click
    {
        const char* name;
        ImageButtonW& button;
        int parameter;
        float value;
        bool withGesture;
    };
    const std::vector<Click> clicks{
        {"valve mode on", ui.valveModeButton(), FloatParameter::valveMode, 1.0f, true},
        {"valve mode off", ui.valveModeButton(), FloatParameter::valveMode, 0.0f, true},
        {"valve stage on", ui.valveBypassButton(), FloatParameter::valveBypass, 1.0f, true},
        {"valve stage off", ui.valveBypassButton(), FloatParameter::valveBypass, 0.0f, true},
        {"plug-in bypassed", ui.bypassButton(), FloatParameter::dspBypass, 1.0f, false},
        {"plug-in running", ui.bypassButton(), FloatParameter::dspBypass, 0.0f, false},
    };
    for (const auto& click : clicks)
    {
        SCOPED_TRACE(click.name);
        recorder.calls.clear();
        click.button.triggerClick();
        deliver();

        std::vector<Kind> kinds;
        for (const auto& call : recorder.calls)
        {
            EXPECT_EQ(call.index, click.parameter);
            kinds.push_back(call.kind);
        }
        const auto expectedKinds = click.withGesture ? std::vector<Kind>{Kind::begin, Kind::value, Kind::end}
                                                     : std::vector<Kind>{Kind::value};
        EXPECT_EQ(kinds, expectedKinds);
        EXPECT_EQ(processor.getParameters()[click.parameter]->getValue(), click.value);
        if (click.parameter == FloatParameter::valveBypass)
        {
            EXPECT_EQ(displayLit(ui.valveDisplay()), click.value == 1.0f);
        }
    }
    EXPECT_FALSE(displayLit(ui.valveDisplay()));
    EXPECT_TRUE(ui.bypassButton().getToggleState());
    EXPECT_FALSE(processor.getDspBypass());
}
} // namespace
} // namespace EditorTest
