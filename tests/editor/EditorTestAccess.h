/*
 * Gives tests direct access to the editor's controls, menus, images and random generator, and lets
 * them run its timer step by hand. It holds only a reference, so a test acts on the live editor,
 * and an accessor can be made afresh for each use.
 */
#pragma once

#include <BrasswickAudioProcessorEditor.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The editor's own controls, for its tests.
class EditorTestAccess
{
public:
    // The editor must exist first: the fixture builds this from its editor pointer, so controls()
    // may be called only after open().
    explicit EditorTestAccess(BrasswickAudioProcessorEditor& editorToUse) : e(editorToUse) {}

    juce::ImageComponent& background() { return e.background; }
    juce::ComboBox& presetBox() { return e.presetBox; }
    juce::PopupMenu& logoMenu() { return e.logoMenu; }
    juce::PopupMenu& optionsMenu() { return e.optionsMenu; }
    mLookAndFeel& lookAndFeel() { return e.customLookAndFeel; }
    AboutWindow& aboutWindow() { return e.aboutWindow; }
    SetPresetNameWindow& presetNameWindow() { return e.presetNameWindow; }
    ValveComponent& valveDisplay() { return e.valveDisplay; }

    // The two meters are film strip sliders as well, but knobs() leaves them out.
    FilmStripSlider& vuMeterLeft() { return e.vuMeterLeft; }
    FilmStripSlider& vuMeterRight() { return e.vuMeterRight; }
    FilmStripSlider& driveKnob() { return e.driveKnob; }
    FilmStripSlider& biasKnob() { return e.biasKnob; }
    FilmStripSlider& bassKnob() { return e.bassKnob; }
    FilmStripSlider& trebleKnob() { return e.trebleKnob; }
    FilmStripSlider& harmonicsKnob() { return e.harmonicsKnob; }
    FilmStripSlider& inputGainKnob() { return e.inputGainKnob; }
    FilmStripSlider& outputGainKnob() { return e.outputGainKnob; }

    ImageButtonW& logoButton() { return e.logoButton; }
    ImageButtonW& previousPresetButton() { return e.previousPresetButton; }
    ImageButtonW& nextPresetButton() { return e.nextPresetButton; }
    ImageButtonW& savePresetButton() { return e.savePresetButton; }
    ImageButtonW& deletePresetButton() { return e.deletePresetButton; }
    ImageButtonW& randomizeButton() { return e.randomizeButton; }
    ImageButtonW& optionsButton() { return e.optionsButton; }
    // Not the same as valveBypassButton(), which is one of the seven lockable controls; this
    // button is not.
    ImageButtonW& bypassButton() { return e.bypassButton; }
    ImageButtonW& valveBypassButton() { return e.valveBypassButton; }
    ImageButtonW& valveModeButton() { return e.valveModeButton; }

    // The images are const, so a test can inspect them but not replace them. Comparing two
    // juce::Image objects asks whether they share pixel data, not whether they look alike.
    const juce::Image& backgroundMainImage() { return e.backgroundMainImage; }
    const juce::Image& backgroundInputOutputImage() { return e.backgroundInputOutputImage; }
    const juce::Image& logoButtonImage() { return e.logoButtonImage; }
    const juce::Image& previousImage() { return e.previousImage; }
    const juce::Image& nextImage() { return e.nextImage; }
    const juce::Image& toolbarButtonImage() { return e.toolbarButtonImage; }
    const juce::Image& bypassDownImage() { return e.bypassDownImage; }
    const juce::Image& vuStripLeftImage() { return e.vuStripLeftImage; }
    const juce::Image& vuStripRightImage() { return e.vuStripRightImage; }
    const juce::Image& driveStripImage() { return e.driveStripImage; }
    const juce::Image& biasStripImage() { return e.biasStripImage; }
    const juce::Image& bassStripImage() { return e.bassStripImage; }
    const juce::Image& trebleStripImage() { return e.trebleStripImage; }
    const juce::Image& harmonicsStripImage() { return e.harmonicsStripImage; }
    const juce::Image& inputGainStripImage() { return e.inputGainStripImage; }
    const juce::Image& outputGainStripImage() { return e.outputGainStripImage; }
    const juce::Image& valveBypassImage() { return e.valveBypassImage; }
    const juce::Image& valveModeImage() { return e.valveModeImage; }
    const juce::Image& valveModeDownImage() { return e.valveModeDownImage; }

    // Runs one timer step at once, without waiting for the timer. Among other things it copies the
    // controls' locks into the processor, replacing what was there.
    void tick() { e.timerCallback(); }
    // The generator used by the randomize button. It is not const, because tests seed it, and each
    // draw a test makes moves it on.
    juce::Random& random() { return e.random; }
    // The callback a toolbar menu opened from this button is given.
    std::function<void(int)> toolbarMenuCallback(ImageButtonW& opener) { return e.menuCallbackFor(opener); }

    // The seven knobs with a parameter.
    std::vector<FilmStripSlider*> knobs()
    {
        // The first five stand in the order of their lock indexes; the two gain knobs after them
        // have no lock. The vector is new on each call, but its pointers last only as long as the
        // editor.
        return {&e.driveKnob,     &e.biasKnob,      &e.bassKnob,      &e.trebleKnob,
                &e.harmonicsKnob, &e.inputGainKnob, &e.outputGainKnob};
    }

private:
    // Not owned. It dangles once the fixture closes or replaces the editor, so call controls()
    // again after that.
    BrasswickAudioProcessorEditor& e;
};
