// The VU meters and the valve glow from the processor's meters: the position per reading, no
// repaint for an unchanged position, and the whole road from sound through the processor.
#include "EditorTestSupport.h"

#include <support/Render.h>
#include <support/TestSignals.h>

#include <cmath>

namespace EditorTest
{
namespace
{
struct ReadingRow
{
    int reading;
    float position;
    int glowValue; // the valve display's value after its rounding
};

// Readings +1 and +2 reach the scale's +1 and +2 marks (frames 44 and 51).
const std::vector<ReadingRow> readingTable{
    {-21, 0, 25}, {-20, 1, 26}, {-19, 3, 26},  {-18, 4, 27},  {-17, 5, 28},  {-16, 6, 28}, {-15, 7, 29},
    {-14, 8, 29}, {-13, 9, 30}, {-12, 10, 31}, {-11, 12, 31}, {-10, 14, 32}, {-9, 16, 33}, {-8, 18, 33},
    {-7, 20, 34}, {-6, 22, 34}, {-5, 25, 35},  {-4, 27, 36},  {-3, 29, 36},  {-2, 34, 37}, {-1, 38, 38},
    {0, 41, 38},  {1, 45, 39},  {2, 52, 39},   {3, 65, 40},
};

TEST(MeterMapping, PositionForEveryReading)
{
    for (const auto& row : readingTable)
        EXPECT_EQ(BrasswickAudioProcessorEditor::levelToMeterValue(row.reading), row.position) << row.reading;
    EXPECT_EQ(BrasswickAudioProcessorEditor::levelToMeterValue(-97), 0.0f);
    EXPECT_EQ(BrasswickAudioProcessorEditor::levelToMeterValue(-22), 0.0f);
    EXPECT_EQ(BrasswickAudioProcessorEditor::levelToMeterValue(4), 65.0f);
    EXPECT_EQ(BrasswickAudioProcessorEditor::levelToMeterValue(1000), 65.0f);
}

TEST(MeterMapping, ReadingTruncatesTowardZero)
{
    LevelMeter meter;
    struct Case
    {
        float dbfs;
        int reading;
    };
    // dB + 3: -3.5 dBFS gives -0.5, read as 0; -4.5 gives -1.5, read as -1.
    for (const auto& c : {Case{-3.5f, 0}, Case{-4.5f, -1}, Case{0.0f, 3}, Case{-2.5f, 0}, Case{-1.5f, 1}})
    {
        const float level = std::pow(10.0f, c.dbfs / 20.0f);
        storeLevels(meter, level, level);
        EXPECT_EQ(BrasswickAudioProcessorEditor::meterReading(meter, 0), c.reading) << c.dbfs;
        EXPECT_EQ(BrasswickAudioProcessorEditor::meterReading(meter, 1), c.reading) << c.dbfs;
    }
    storeLevels(meter, 0.0f, 0.0f);
    EXPECT_LE(BrasswickAudioProcessorEditor::meterReading(meter, 0), -21);
}

// Counts repaint requests that reach a component, headless.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter(int& countToUse) : count(countToUse) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

private:
    int& count;
};

class EditorMetersTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        processor.valveBypassParam->setValue(1.0f);
        open();
        // The display is switched on; run its ramp so that it follows the level.
        auto& display = controls().valveDisplay();
        while (!display.isGlowing())
            display.timerCallback();
        editor->stopTimer();
    }
};

TEST_F(EditorMetersTest, MetersAndGlowFollowTheProcessorsMeters)
{
    auto ui = controls();
    for (const auto& row : readingTable)
    {
        SCOPED_TRACE("reading " + std::to_string(row.reading));
        // The right channel shows a different reading, to tell the two apart.
        const int rightReading = row.reading == 0 ? -10 : 0;
        const float rightPosition = row.reading == 0 ? 14.0f : 41.0f;
        storeLevels(processor.getOutputLevelMeter(), levelForReading(row.reading),
                    levelForReading(rightReading));
        storeLevels(processor.getValveLevelMeter(), levelForReading(row.reading), 0.0f);
        ASSERT_EQ(BrasswickAudioProcessorEditor::meterReading(processor.getOutputLevelMeter(), 0),
                  row.reading);

        ui.tick();
        EXPECT_EQ(ui.vuMeterLeft().getValue(), row.position);
        EXPECT_EQ(ui.vuMeterRight().getValue(), rightPosition);
        EXPECT_EQ(ui.vuMeterLeft().getFrameIndex(), static_cast<int>(row.position * 64 / 65));

        ui.valveDisplay().timerCallback();
        EXPECT_EQ(ui.valveDisplay().getDisplayValue(), row.glowValue);
    }
    // The scale's +1 and +2 marks.
    storeLevels(processor.getOutputLevelMeter(), levelForReading(1), levelForReading(2));
    ui.tick();
    EXPECT_EQ(ui.vuMeterLeft().getFrameIndex(), 44);
    EXPECT_EQ(ui.vuMeterRight().getFrameIndex(), 51);
}

TEST_F(EditorMetersTest, AnUnchangedMeterIsNotTouched)
{
    auto ui = controls();
    int leftRepaints = 0;
    int rightRepaints = 0;
    ui.vuMeterLeft().setCachedComponentImage(new RepaintCounter(leftRepaints));
    ui.vuMeterRight().setCachedComponentImage(new RepaintCounter(rightRepaints));

    // Silence: both meters drop from their resting 26 to 0 once, then stay untouched.
    ui.tick();
    EXPECT_EQ(ui.vuMeterLeft().getValue(), 0.0);
    EXPECT_GT(leftRepaints, 0);
    leftRepaints = rightRepaints = 0;
    for (int i = 0; i < 5; ++i)
        ui.tick();
    EXPECT_EQ(leftRepaints, 0);
    EXPECT_EQ(rightRepaints, 0);

    // Only the meter whose position changes repaints.
    storeLevels(processor.getOutputLevelMeter(), levelForReading(-5), 0.0f);
    ui.tick();
    ui.tick();
    EXPECT_EQ(ui.vuMeterLeft().getValue(), 25.0);
    EXPECT_GT(leftRepaints, 0);
    EXPECT_EQ(rightRepaints, 0);
    const int afterChange = leftRepaints;
    storeLevels(processor.getOutputLevelMeter(), levelForReading(-5) * 1.01f, 0.0f); // same reading
    ui.tick();
    EXPECT_EQ(leftRepaints, afterChange);

    ui.vuMeterLeft().setCachedComponentImage(nullptr);
    ui.vuMeterRight().setCachedComponentImage(nullptr);
}

TEST_F(EditorMetersTest, SoundThroughTheProcessorMovesMetersAndGlow)
{
    auto ui = controls();
    constexpr double rate = 44100.0;
    float lastPosition = -1.0f;
    double lastGlow = 0.0;
    for (const float dbfs : {-40.0f, -18.0f, -9.0f, -3.0f, 0.0f})
    {
        SCOPED_TRACE("sine at " + std::to_string(dbfs) + " dBFS");
        // Long enough for both meters (the valve meter falls in 5 s) to settle.
        const auto sine =
            TestSignals::sine(1000.0, rate, static_cast<int>(rate * 8), TestSignals::dbToGain(dbfs));
        Render::render(processor, TestSignals::dualMono(sine), rate, 512);

        ui.tick();
        const auto& output = processor.getOutputLevelMeter();
        const float position = BrasswickAudioProcessorEditor::levelToMeterValue(
            BrasswickAudioProcessorEditor::meterReading(output, 0));
        EXPECT_EQ(ui.vuMeterLeft().getValue(), position);
        EXPECT_EQ(ui.vuMeterRight().getValue(), position);
        EXPECT_GT(position, lastPosition);
        lastPosition = position;

        ui.valveDisplay().timerCallback();
        const double glow = ui.valveDisplay().getDisplayValue();
        EXPECT_EQ(glow, std::round(ui.valveDisplay().levelToGlowValue()));
        EXPECT_GE(glow, lastGlow);
        lastGlow = glow;
    }
    EXPECT_GE(lastPosition, 38.0f); // a full-scale sine reaches the 0 dB region
    EXPECT_GT(lastGlow, 25.0);

    // Silence lets both fall back.
    Render::render(processor, TestSignals::dualMono(TestSignals::constant(0.0f, static_cast<int>(rate * 8))),
                   rate, 512);
    ui.tick();
    EXPECT_EQ(ui.vuMeterLeft().getValue(), 0.0);
    ui.valveDisplay().timerCallback();
    EXPECT_EQ(ui.valveDisplay().getDisplayValue(), 25.0);
}
} // namespace
} // namespace EditorTest
