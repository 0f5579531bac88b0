#pragma once

#include "RandomLockable.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's button: a framework image button with the "Randomizer" lock menu on a right
// or ctrl press. Such a press never reaches the button: it neither presses, toggles nor clicks.
class ImageButtonW : public juce::ImageButton, public RandomLockable
{
public:
    ImageButtonW();
    ~ImageButtonW() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

protected:
    void buttonStateChanged() override;

private:
    void leaveDownState();
};
