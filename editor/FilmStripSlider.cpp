/*
 * Maps a slider's value to one frame of a vertical strip and paints that frame stretched over the
 * component. A press is tried first as an alt reset, then as a lock menu press, and only then
 * reaches juce::Slider. The drag and release handlers rely on the swallow state left by mouseDown,
 * so the three must change together.
 */
#include "FilmStripSlider.h"

#include <FloatParameter.h>

#include <cmath>

FilmStripSlider::FilmStripSlider() : RandomLockable(static_cast<juce::Component&>(*this)) {}

FilmStripSlider::~FilmStripSlider() = default;

void FilmStripSlider::setFilmStrip(juce::Image image, int frameCount)
{
    filmStrip = image;
    if (filmStrip.isValid() && frameCount >= 1)
    {
        numFrames = frameCount;
        lastFrameIndex = frameCount - 1;
        // Integer division drops any remainder: a strip 1000 pixels high with 64 frames gives 15
        // pixels each, and the bottom 40 rows are never drawn.
        frameHeight = filmStrip.getHeight() / frameCount;
        frameWidth = filmStrip.getWidth();
    }
    else
    {
        numFrames = 0;
        lastFrameIndex = 0;
        frameHeight = 0;
        frameWidth = 0;
    }
    repaint();
}

int FilmStripSlider::frameIndexFor(double value, double minimum, double maximum, int frameCount)
{
    // Written as a negation so that a NaN limit is rejected too; the finite test catches a range
    // that overflows.
    if (frameCount < 1 || !(maximum > minimum) || !std::isfinite(maximum - minimum))
        return -1;
    if (!std::isfinite(value))
        return 0;

    const int last = frameCount - 1;
    // With a range of 0 to 1 and 65 frames, 0.5 gives 32 and 0.999 gives 63.9, which is cut to
    // frame 63.
    const double position = (value - minimum) / (maximum - minimum) * static_cast<double>(last);
    // No rounding: the last frame shows only at the maximum.
    if (!(position > 0.0))
        return 0;
    if (position >= static_cast<double>(last))
        return last;
    return static_cast<int>(position);
}

int FilmStripSlider::getFrameIndex() const
{
    return frameIndexFor(getValue(), getMinimum(), getMaximum(), numFrames);
}

void FilmStripSlider::paint(juce::Graphics& g)
{
    const int frame = getFrameIndex();
    if (frame < 0 || frameHeight <= 0)
        return;
    g.drawImage(filmStrip, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, frameWidth, frameHeight);
}

void FilmStripSlider::mouseDown(const juce::MouseEvent& e)
{
    if (isAltPress(e))
    {
        // Alt resets to the double-click value; the rest of this press is not a drag.
        beginSwallowedPress();
        if (isEnabled())
            juce::Slider::mouseDoubleClick(e);
        return;
    }
    if (takeLockMenuPress(e))
        return;
    juce::Slider::mouseDown(e);
}

void FilmStripSlider::mouseDrag(const juce::MouseEvent& e)
{
    // Slider's drag state is that of its last press it saw, so a swallowed press must not
    // reach it.
    if (!isSwallowingPress())
        juce::Slider::mouseDrag(e);
}

void FilmStripSlider::mouseUp(const juce::MouseEvent& e)
{
    if (!endSwallowedPress())
        juce::Slider::mouseUp(e);
}

juce::String FilmStripSlider::getTextFromValue(double value)
{
    if (parameter == nullptr)
        return "na";
    return parameter->getText(static_cast<float>(value), 4);
}
