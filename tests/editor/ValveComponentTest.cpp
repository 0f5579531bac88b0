/*
 * Steps the valve display by calling timerCallback directly, so ramps and glow can be checked one
 * step at a time. SetMeter turns a wanted meter reading into a sample level, the valve reads that
 * meter through setLevelSource, and the result is read back as a display value, with the strip's
 * frame index one lower. From dark, the value climbs from 1 to 24, step 25 turns the glow on and
 * step 26 first shows the meter. Switching off counts down to 0 and stops the timer. Only the last
 * test waits for the real timer.
 */
#include "GuiTestSupport.h"

#include <ValveComponent.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A meter whose left level is exactly what the test puts in: zero rise and fall times make the
// follower jump to each sample.
struct SetMeter
{
    SetMeter()
    {
        meter.setAttackTime(0.0f);
        meter.setReleaseTime(0.0f);
    }
    void setLevel(float level)
    {
        // Both channels are written because a new AudioBuffer does not clear its samples.
        juce::AudioBuffer<float> buffer(2, 1);
        buffer.setSample(0, 0, level);
        buffer.setSample(1, 0, level);
        meter.process(buffer);
    }
    // A level whose meter reading (dB + 3, truncated toward zero) is n, half a dB from the edges.
    void setReading(int n)
    {
        // The half goes away from zero because truncation goes toward it. For n = -9 the target is
        // -9.5, which truncates back to -9; the level is then -12.5 dB, about 0.237.
        const float readingDb = n >= 0 ? static_cast<float>(n) + 0.5f : static_cast<float>(n) - 0.5f;
        setLevel(std::pow(10.0f, (readingDb - 3.0f) / 20.0f));
    }
    LevelMeter meter;
};

void steps(ValveComponent& valve, int count)
{
    for (int i = 0; i < count; ++i)
        valve.timerCallback();
}

// The display switched on and following its meter.
void warmUp(ValveComponent& valve)
{
    // Expects a dark valve. Afterwards the display still shows 24, so callers need one more step
    // to see the glow. A failed ASSERT here leaves only this helper, and the calling test carries
    // on.
    valve.switchOn();
    steps(valve, 25);
    ASSERT_TRUE(valve.isGlowing());
}

// The strip value the glow table gives for a meter reading.
int expectedGlow(int n)
{
    if (n <= -21)
        return 25;
    if (n >= 3)
        return 40;
    // Covers readings -20 to 2. Reading -9 is entry 11, which is 33, the rounded form of 32.5.
    static const int table[] = {26, 26, 27, 28, 28, 29, 29, 30, 31, 31, 32, 33,
                                33, 34, 34, 35, 36, 36, 37, 38, 38, 39, 39};
    return table[n + 20];
}
} // namespace

TEST(ValveComponent, BuiltDarkAndStill)
{
    ValveComponent valve;
    EXPECT_EQ(valve.getDisplayValue(), 0.0);
    EXPECT_FALSE(valve.isTimerRunning());
    EXPECT_FALSE(valve.isGlowing());
    EXPECT_FALSE(valve.getStrip().isEnabled());
    EXPECT_EQ(valve.getStrip().getNumFrames(), 65);
    EXPECT_EQ(valve.getStrip().getMaximum(), 65.0);
    valve.setBounds(116, 125, 237, 110);
    // The strip fills the component in its own coordinates, so the position 116, 125 does not
    // carry over.
    EXPECT_EQ(valve.getStrip().getBounds(), juce::Rectangle<int>(0, 0, 237, 110));
}

TEST(ValveComponent, WarmsUpStepByStepThenFollowsTheLevel)
{
    SetMeter m;
    m.setReading(-9);
    ValveComponent valve;
    valve.setLevelSource(&m.meter);
    valve.switchOn();
    EXPECT_TRUE(valve.isTimerRunning());
    EXPECT_EQ(valve.getTimerInterval(), 83);
    for (int step = 1; step <= 24; ++step)
    {
        valve.timerCallback();
        EXPECT_EQ(valve.getDisplayValue(), step);
        EXPECT_FALSE(valve.isGlowing());
    }
    valve.timerCallback();
    EXPECT_TRUE(valve.isGlowing()) << "step 25 turns it on";
    // Step 25 changes the state alone; the number stays at the ramp's end until the next step.
    EXPECT_EQ(valve.getDisplayValue(), 24);
    valve.timerCallback();
    EXPECT_EQ(valve.getDisplayValue(), 33) << "step 26 shows the glow";
    EXPECT_EQ(valve.getStrip().getFrameIndex(), 32);
}

TEST(ValveComponent, SwitchingOffFromAGlowRampsDownAndStops)
{
    SetMeter m;
    m.setReading(-9);
    ValveComponent valve;
    valve.setLevelSource(&m.meter);
    warmUp(valve);
    valve.timerCallback();
    ASSERT_EQ(valve.getDisplayValue(), 33);

    valve.switchOff();
    // The ramp down starts from the glow value, not from 24, so 33 takes 33 steps to reach 0. The
    // timer must still run at 1, as one more step is due.
    for (int expected = 32; expected >= 1; --expected)
    {
        valve.timerCallback();
        ASSERT_EQ(valve.getDisplayValue(), expected);
        ASSERT_TRUE(valve.isTimerRunning());
    }
    valve.timerCallback();
    EXPECT_EQ(valve.getDisplayValue(), 0);
    EXPECT_FALSE(valve.isTimerRunning());
    EXPECT_FALSE(valve.isGlowing());
    EXPECT_FALSE(valve.isSwitchingOff());
}

TEST(ValveComponent, SwitchingOnWhileSwitchingOffTurnsOnAtOnce)
{
    SetMeter m;
    m.setReading(0);
    ValveComponent valve;
    valve.setLevelSource(&m.meter);
    warmUp(valve);
    valve.timerCallback();
    ASSERT_EQ(valve.getDisplayValue(), 38);
    valve.switchOff();
    steps(valve, 8);
    ASSERT_EQ(valve.getDisplayValue(), 30);

    // Catching the valve partway down skips the ramp: the next step turns the glow on with the
    // value still at 30, and the one after jumps to the meter's 38.
    valve.switchOn();
    valve.timerCallback();
    EXPECT_TRUE(valve.isGlowing());
    EXPECT_EQ(valve.getDisplayValue(), 30);
    valve.timerCallback();
    EXPECT_EQ(valve.getDisplayValue(), 38);
}

TEST(ValveComponent, SwitchedOffBeforeTheFirstStep)
{
    ValveComponent valve;
    valve.switchOn();
    valve.switchOff();
    // The timer is already running from switchOn, and a single step at 0 is enough to stop it.
    valve.timerCallback();
    EXPECT_EQ(valve.getDisplayValue(), 0);
    EXPECT_FALSE(valve.isTimerRunning());
}

TEST(ValveComponent, SwitchOffWhileOffChangesNothing)
{
    ValveComponent valve;
    valve.switchOff();
    EXPECT_FALSE(valve.isTimerRunning());
    EXPECT_EQ(valve.getDisplayValue(), 0);
    // Shows that switching off an idle valve leaves nothing behind that would upset the next ramp.
    valve.switchOn();
    valve.timerCallback();
    EXPECT_EQ(valve.getDisplayValue(), 1) << "ramps up from 0 as usual";
}

TEST(ValveComponent, WithoutASourceItStaysAtTheEndOfTheRamp)
{
    ValveComponent valve;
    valve.setLevelSource(nullptr);
    valve.switchOn();
    // Steps 26 to 40 have no meter to read, so the value stays at 24 even though the valve counts
    // as glowing.
    steps(valve, 40);
    EXPECT_TRUE(valve.isGlowing());
    EXPECT_EQ(valve.getDisplayValue(), 24);
}

TEST(ValveComponent, NullSourceKeepsThePreviousOne)
{
    SetMeter m;
    m.setReading(3);
    ValveComponent valve;
    valve.setLevelSource(&m.meter);
    valve.setLevelSource(nullptr);
    warmUp(valve);
    valve.timerCallback();
    // 40 lies beyond the ramp's 24, so it can only have come from the meter given first.
    EXPECT_EQ(valve.getDisplayValue(), 40);
}

TEST(ValveComponent, GlowForMeterReadings)
{
    SetMeter m;
    ValveComponent valve;
    valve.setLevelSource(&m.meter);
    warmUp(valve);
    // The range runs past both ends of the table, to check that values stay at 25 below and 40
    // above.
    for (int n = -26; n <= 6; ++n)
    {
        m.setReading(n);
        // Confirms that the meter gives the intended reading first, so a later failure points to
        // the valve.
        ASSERT_EQ(static_cast<int>(m.meter.getLevelDb(0)), n) << "the level chosen for reading " << n;
        valve.timerCallback();
        EXPECT_EQ(valve.getDisplayValue(), expectedGlow(n)) << "reading " << n;
        EXPECT_EQ(valve.getStrip().getFrameIndex(), expectedGlow(n) - 1) << "reading " << n;
    }

    struct LevelCase
    {
        float level;
        int value;
    };
    // 0.063 and 0.0632 lie either side of an edge: about -24.01 dB reads as -21 and gives 25,
    // while about -23.99 dB truncates to -20 and gives 26. Full scale reads 3, already the top.
    const LevelCase levels[] = {
        {0.0f, 25},
        {1.0f, 40},
        {2.0f, 40},
        {0.063f, 25},
        {0.0632f, 26},
        {std::pow(10.0f, -3.5f / 20.0f), 38},
        {std::pow(10.0f, -4.5f / 20.0f), 38},
        {std::pow(10.0f, -5.5f / 20.0f), 37},
    };
    for (const auto& c : levels)
    {
        m.setLevel(c.level);
        valve.timerCallback();
        EXPECT_EQ(valve.getDisplayValue(), c.value) << "level " << c.level;
    }
}

TEST(ValveComponent, GlowValuesBeforeTheStripRoundsThem)
{
    ValveComponent valve;
    EXPECT_EQ(valve.glowValueForReading(-97), 25.0f);
    EXPECT_EQ(valve.glowValueForReading(-21), 25.0f);
    // The glow rises in a straight line, 25 + 15 x (n + 21) / 24, so -9 gives 25 + 7.5. The strip
    // shows this as 33.
    EXPECT_EQ(valve.glowValueForReading(-9), 32.5f);
    EXPECT_EQ(valve.glowValueForReading(2), 25.0f + 15.0f * 23.0f / 24.0f);
    EXPECT_EQ(valve.glowValueForReading(3), 40.0f);
    EXPECT_EQ(valve.glowValueForReading(100), 40.0f);
}

TEST(ValveComponent, SwitchingOnAgainKeepsTheTimerPhase)
{
    ValveComponent valve;
    valve.switchOn();
    // Switching on every 20 ms, well inside the 83 ms period: a restart would never let a step
    // through.
    for (int i = 0; i < 25; ++i)
    {
        GuiTest::pumpMessages(20);
        valve.switchOn();
    }
    // The loop pumps about 500 ms, several timer periods. The check asks for one step at least, as
    // real timers can run late.
    EXPECT_GE(valve.getDisplayValue(), 1.0);
    EXPECT_EQ(valve.getTimerInterval(), 83);
}
