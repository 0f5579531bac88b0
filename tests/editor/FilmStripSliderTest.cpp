/*
 * Checks which frame of a film strip the slider paints for a value, by rendering it and reading
 * one pixel. The synthetic strip codes the frame number as a colour, Knob puts it on a slider of
 * one frame's size, and shownFrame turns the rendering back into a number. A table covers the
 * normal rule, the guard tests cover input that leaves no usable frame, and direct calls to
 * frameIndexFor cover extreme values. The last tests look at scaling and at the value text.
 */
#include "GuiTestSupport.h"

#include <BrasswickAudioProcessor.h>
#include <FilmStripSlider.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Knob gives the slider these same bounds, so a frame is drawn unscaled unless a test changes
// them.
constexpr int frameWidth = 4;
constexpr int frameHeight = 3;

// A strip whose frame k is filled with red = k, so a pixel tells which frame was drawn.
juce::Image syntheticStrip(int frames)
{
    juce::Image strip(juce::Image::ARGB, frameWidth, frameHeight * frames, true);
    juce::Graphics g(strip);
    for (int k = 0; k < frames; ++k)
    {
        // Red has eight bits, so frame numbers stay distinct only up to 256 frames.
        g.setColour(juce::Colour(static_cast<juce::uint8>(k), 200, 50));
        g.fillRect(0, k * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

// The frame a knob shows, read back from its rendering; -1 when nothing was drawn.
int shownFrame(FilmStripSlider& knob)
{
    const auto pixel = GuiTest::snapshot(knob).getPixelAt(frameWidth / 2, frameHeight / 2);
    // Frame 0 has a red of 0 too, so only the alpha tells it from a knob that drew nothing.
    return pixel.getAlpha() == 0 ? -1 : pixel.getRed();
}

struct Knob
{
    explicit Knob(int frames, double minimum, double maximum, double interval)
    {
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.setFilmStrip(syntheticStrip(frames), frames);
        knob.setBounds(0, 0, frameWidth, frameHeight);
        knob.setRange(minimum, maximum, interval);
    }
    int show(double value)
    {
        // The slider limits the value to its range and snaps it to the interval first, so the
        // frame follows the stored value: 0.9996 in steps of 0.001 becomes 1.0.
        knob.setValue(value, juce::dontSendNotification);
        return shownFrame(knob);
    }
    FilmStripSlider knob;
};

struct FrameCase
{
    const char* what;
    int frames;
    double minimum, maximum, interval;
    double value;
    int frame;
};

class FrameRule : public testing::TestWithParam<FrameCase>
{
};
} // namespace

TEST_P(FrameRule, PaintsTheTruncatedFrame)
{
    const auto& c = GetParam();
    Knob k(c.frames, c.minimum, c.maximum, c.interval);
    EXPECT_EQ(k.show(c.value), c.frame) << c.what << ": value " << c.value;
}

// Over 0..65 a meter has 66 values for 65 frames: 1 gives 64/65 and stays at frame 0, and 26 gives
// 25.6 and so 25. The value 40.5 snaps to 41 first, which gives 40.4 and so 40.
INSTANTIATE_TEST_SUITE_P(
    Knobs, FrameRule,
    testing::Values(
        // 64 frames over 0..1 in steps of 0.01, as the drive knob
        FrameCase{"minimum", 64, 0, 1, 0.01, 0.0, 0}, FrameCase{"half", 64, 0, 1, 0.01, 0.5, 31},
        FrameCase{"one step below the maximum", 64, 0, 1, 0.01, 0.99, 62},
        FrameCase{"maximum", 64, 0, 1, 0.01, 1.0, 63},
        FrameCase{"just above frame 1", 64, 0, 1, 0.01, 0.02, 1},
        FrameCase{"just below frame 1", 64, 0, 1, 0.01, 0.01, 0},
        // the bass knob's 0.001 interval
        FrameCase{"bass one step below the maximum", 64, 0, 1, 0.001, 0.999, 62},
        FrameCase{"bass snapped up to the maximum", 64, 0, 1, 0.001, 0.9996, 63},
        FrameCase{"bass at frame 1", 64, 0, 1, 0.001, 0.016, 1},
        FrameCase{"bass below frame 1", 64, 0, 1, 0.001, 0.015, 0},
        // 65 frames over 0..1, the output gain knob
        FrameCase{"65 frames at half", 65, 0, 1, 0.01, 0.5, 32},
        FrameCase{"65 frames below the maximum", 65, 0, 1, 0.01, 0.99, 63},
        FrameCase{"65 frames at the maximum", 65, 0, 1, 0.01, 1.0, 64},
        // 65 frames over 0..65 in whole steps, a meter or the valve
        FrameCase{"meter at 1", 65, 0, 65, 1, 1, 0}, FrameCase{"meter at 26", 65, 0, 65, 1, 26, 25},
        FrameCase{"meter at 33", 65, 0, 65, 1, 33, 32}, FrameCase{"meter at 64", 65, 0, 65, 1, 64, 63},
        FrameCase{"meter at 65", 65, 0, 65, 1, 65, 64},
        FrameCase{"meter rounds 40.5 up", 65, 0, 65, 1, 40.5, 40},
        // a range that does not start at 0
        FrameCase{"offset range", 64, -1, 1, 0.01, 0.0, 31},
        FrameCase{"offset minimum", 64, -1, 1, 0.01, -1, 0},
        // one frame only
        FrameCase{"single frame", 1, 0, 1, 0.01, 0.7, 0}));

TEST(FilmStripSliderGuards, NothingToIndexPaintsNothing)
{
    {
        Knob k(64, 0, 1, 0.0);
        // With no interval nothing snaps a NaN away, so it reaches the paint.
        k.knob.setValue(std::numeric_limits<double>::quiet_NaN(), juce::dontSendNotification);
        ASSERT_TRUE(std::isnan(k.knob.getValue()));
        // NaN still paints, as frame 0, while the cases below leave the knob empty.
        EXPECT_EQ(shownFrame(k.knob), 0) << "NaN";
    }
    {
        Knob k(64, 0, 1, 0.01);
        // The constructor has already set a usable strip, so this also shows that a bad one does
        // not leave the old one showing.
        k.knob.setFilmStrip(syntheticStrip(64), 0);
        EXPECT_EQ(k.show(0.5), -1) << "frame count 0";
        k.knob.setFilmStrip(syntheticStrip(64), -3);
        EXPECT_EQ(k.show(0.5), -1) << "negative frame count";
        k.knob.setFilmStrip(juce::Image(), 64);
        EXPECT_EQ(k.show(0.5), -1) << "no image";
        EXPECT_EQ(k.knob.getNumFrames(), 0);
        // More frames than pixel rows: frames of height 0 cannot be drawn.
        k.knob.setFilmStrip(syntheticStrip(2), 64);
        // The strip is 6 rows high, and 6 / 64 in whole pixels is 0.
        EXPECT_EQ(k.show(0.5), -1) << "frames of no height";
    }
    {
        // An empty range gives a value no position, and scaling by it would divide by zero.
        Knob k(64, 1, 1, 0.01);
        EXPECT_EQ(k.show(1.0), -1) << "max equal to min";
    }
    {
        Knob k(64, 1, 0, 0.01);
        EXPECT_EQ(k.show(0.5), -1) << "max below min";
    }
}

TEST(FilmStripSliderGuards, FrameIndexStaysInsideTheStrip)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A value that is not finite gives frame 0, even positive infinity. A finite one beyond the
    // range goes to the nearest end: 2.0 would be frame 126 and becomes 63.
    EXPECT_EQ(FilmStripSlider::frameIndexFor(nan, 0, 1, 64), 0);
    EXPECT_EQ(FilmStripSlider::frameIndexFor(inf, 0, 1, 64), 0);
    EXPECT_EQ(FilmStripSlider::frameIndexFor(-inf, 0, 1, 64), 0);
    EXPECT_EQ(FilmStripSlider::frameIndexFor(2.0, 0, 1, 64), 63);
    // The product is far too large for an int, so it has to be limited before the conversion,
    // which would otherwise be undefined.
    EXPECT_EQ(FilmStripSlider::frameIndexFor(1e300, 0, 1, 64), 63);
    EXPECT_EQ(FilmStripSlider::frameIndexFor(-0.5, 0, 1, 64), 0);
    // -1 means there is nothing to draw: no frames, an empty range or a limit that is not finite.
    EXPECT_EQ(FilmStripSlider::frameIndexFor(0.5, 0, 1, 0), -1);
    EXPECT_EQ(FilmStripSlider::frameIndexFor(0.5, 1, 1, 64), -1);
    EXPECT_EQ(FilmStripSlider::frameIndexFor(0.5, 0, nan, 64), -1);
    // The maximum is above the minimum here, yet the width is infinite, so comparing the two
    // limits is not enough.
    EXPECT_EQ(FilmStripSlider::frameIndexFor(0.5, -inf, inf, 64), -1);
}

TEST(FilmStripSlider, DrawsTheFrameScaledToItsBounds)
{
    Knob k(8, 0, 1, 0.0);
    k.knob.setBounds(0, 0, frameWidth * 2, frameHeight * 2);
    k.knob.setValue(1.0, juce::dontSendNotification);
    const auto image = GuiTest::snapshot(k.knob);
    EXPECT_EQ(image.getPixelAt(0, 0).getRed(), 7);
    // Pixel (4, 3) lies just outside an unscaled frame of 4 by 3, so red 7 here shows that the
    // last of the 8 frames was stretched.
    EXPECT_EQ(image.getPixelAt(frameWidth, frameHeight).getRed(), 7);
}

TEST(FilmStripSlider, ValueTextWithoutParameterIsNa)
{
    FilmStripSlider knob;
    EXPECT_EQ(knob.getTextFromValue(0.5), "na");
}

TEST(FilmStripSlider, ValueTextIsTheParametersDisplayText)
{
    BrasswickAudioProcessor processor;
    FilmStripSlider knob;
    knob.setParameter(processor.valveDriveParam);
    // The 4 is the maximum text length passed to the parameter, so the knob has to ask with the
    // same limit.
    EXPECT_EQ(knob.getTextFromValue(0.5), processor.valveDriveParam->getText(0.5f, 4));
    // Rules out that the two texts agree only because both are the fallback.
    EXPECT_NE(knob.getTextFromValue(0.5), "na");
}
