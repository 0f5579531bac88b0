#include "ImageButtonW.h"

ImageButtonW::ImageButtonW() : RandomLockable(static_cast<juce::Component&>(*this)) {}

ImageButtonW::~ImageButtonW() = default;

void ImageButtonW::leaveDownState()
{
    if (getState() == buttonDown)
        setState(isMouseOver() ? buttonOver : buttonNormal);
}

void ImageButtonW::mouseDown(const juce::MouseEvent& e)
{
    if (takeLockMenuPress(e))
    {
        // A focus gain just before this press may already have put the button down.
        leaveDownState();
        return;
    }
    juce::ImageButton::mouseDown(e);
}

void ImageButtonW::mouseDrag(const juce::MouseEvent& e)
{
    if (!isSwallowingPress())
        juce::ImageButton::mouseDrag(e);
}

void ImageButtonW::mouseUp(const juce::MouseEvent& e)
{
    if (endSwallowedPress())
    {
        leaveDownState();
        return;
    }
    juce::ImageButton::mouseUp(e);
}

void ImageButtonW::buttonStateChanged()
{
    // Focus changes and mouse enter or exit recompute the state from the mouse buttons; during
    // a swallowed press the button must never be down, or its release would click it.
    if (isSwallowingPress())
        leaveDownState();
    juce::ImageButton::buttonStateChanged();
}
