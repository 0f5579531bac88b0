#pragma once

#include "AboutWindow.h"
#include "FilmStripSlider.h"
#include "ImageButtonW.h"
#include "PresetBrowser.h"
#include "Randomizer.h"
#include "SetPresetNameWindow.h"
#include "ValveComponent.h"
#include "mLookAndFeel.h"

#include <BrasswickAudioProcessor.h>
#include <PresetLocations.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

// The plug-in's 470 x 517 window, drawn from embedded film strips and button images. Built
// whole from the processor's state at every opening; everything it sets while building is set
// without notification, so opening sends nothing to the processor or the host.
class BrasswickAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Slider::Listener,
                                      public juce::ChangeListener,
                                      public juce::Timer,
                                      public juce::Button::Listener,
                                      public juce::ActionListener,
                                      public juce::ComboBox::Listener
{
public:
    static constexpr int editorWidth = 470;
    static constexpr int editorHeight = 517;
    static constexpr int timerIntervalMs = 33;

    explicit BrasswickAudioProcessorEditor(BrasswickAudioProcessor& processorToUse);
    ~BrasswickAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;
    void actionListenerCallback(const juce::String& message) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    // Pulls all ten parameter values into the controls, without notification.
    void updateFromParameters();
    // The two VU meters from the processor's output meter.
    void updateMeters();

    // The VU meter position (0 to 65) for a meter reading (the level in dB + 3, truncated).
    static float levelToMeterValue(int reading);
    // The meter reading of one channel of a meter.
    static int meterReading(const LevelMeter& meter, int channel);

    // What the switches show when the editor opens: a switch is on for any value but 0 (a NaN
    // included); the valve display lights only at exactly 1.0.
    static bool switchOnAtOpening(float value) { return value != 0.0f; }
    static bool valveDisplayLitAtOpening(float value) { return value == 1.0f; }

private:
    friend class EditorTestAccess;

    void loadImages();
    void buildToolbarAndMenus();
    void layoutControls();
    void buildOptionsMenu();
    void applyPage(int page);
    void refreshPresetList();

    void addToolbarButton(ImageButtonW& button, juce::Point<int> position, const juce::Image& normal,
                          float normalOpacity, const juce::Image& over, const juce::Image& down);
    void addFilmStrip(FilmStripSlider& slider, const juce::Image& strip, int numFrames,
                      juce::Rectangle<int> bounds, double maximum, double interval, double startValue);
    // A parameter knob; lockIndex -1 for a knob without a lock menu.
    void addKnob(FilmStripSlider& knob, FloatParameter* parameter, int lockIndex, const juce::Image& strip,
                 int numFrames, juce::Rectangle<int> bounds, double interval);
    void addSwitch(ImageButtonW& button, FloatParameter* parameter, int lockIndex,
                   juce::Rectangle<int> bounds, const juce::Image& normal, const juce::Image& down);

    FloatParameter* getParameterForSlider(juce::Slider* slider) const;
    void setParameterNotifyingHost(FloatParameter* parameter, float value);
    void setKnobFromParameter(FilmStripSlider& knob, float value);
    void updateMeter(FilmStripSlider& meter, int channel);
    void copyLocksToProcessor();
    // The seven randomizable controls by lock index.
    std::array<RandomLockable*, Randomizer::numLocks> lockables();
    void setAllRandomLocks(bool locked);

    // Button actions.
    void valveBypassClicked();
    void valveModeClicked();
    void bypassClicked();
    void showToolbarMenu(juce::PopupMenu& menu, ImageButtonW& opener);
    // What a toolbar menu calls when it closes: nothing once the editor is gone.
    std::function<void(int)> menuCallbackFor(ImageButtonW& opener);
    static void menuItemChosenCallback(int result, ImageButtonW* opener,
                                       BrasswickAudioProcessorEditor* editor);
    void logoMenuItemChosen(int result);
    void optionsMenuItemChosen(int result);
    void switchPage();
    void savePresetClicked();
    void deletePresetClicked();
    void previousPresetClicked();
    void nextPresetClicked();
    void randomizeParameters();

    AboutWindow aboutWindow;
    SetPresetNameWindow presetNameWindow;
    mLookAndFeel customLookAndFeel;
    juce::ComboBox presetBox;
    juce::PopupMenu logoMenu;
    juce::PopupMenu optionsMenu;

    juce::Image logoButtonImage;
    juce::Image previousDownImage;
    juce::Image previousImage;
    juce::Image nextDownImage;
    juce::Image nextImage;
    juce::Image bypassImage;
    juce::Image bypassDownImage;
    juce::Image toolbarButtonDownImage;
    juce::Image toolbarButtonImage;
    juce::Image vuStripLeftImage;
    juce::Image vuStripRightImage;
    juce::Image backgroundMainImage;
    juce::Image backgroundInputOutputImage;
    juce::Image driveStripImage;
    juce::Image biasStripImage;
    juce::Image bassStripImage;
    juce::Image trebleStripImage;
    juce::Image harmonicsStripImage;
    juce::Image valveModeImage;
    juce::Image valveModeDownImage;
    juce::Image valveBypassImage;
    juce::Image valveBypassDownImage;
    juce::Image inputGainStripImage;
    juce::Image outputGainStripImage;

    juce::ImageComponent background;

    FilmStripSlider vuMeterLeft;
    FilmStripSlider vuMeterRight;
    FilmStripSlider driveKnob;
    FilmStripSlider biasKnob;
    FilmStripSlider bassKnob;
    FilmStripSlider trebleKnob;
    FilmStripSlider harmonicsKnob;
    FilmStripSlider inputGainKnob;
    FilmStripSlider outputGainKnob;

    ImageButtonW logoButton;
    ImageButtonW previousPresetButton;
    ImageButtonW nextPresetButton;
    ImageButtonW savePresetButton;
    ImageButtonW deletePresetButton;
    ImageButtonW randomizeButton;
    ImageButtonW optionsButton;
    ImageButtonW bypassButton;
    ImageButtonW valveBypassButton;
    ImageButtonW valveModeButton;

    ValveComponent valveDisplay;

    BrasswickAudioProcessor* processor = nullptr;
    juce::Random random;
    PresetLocations presetLocations;
    // The page the window shows: the page switch starts from it, whatever a host restore
    // has stored in the processor since.
    int shownPage;
    PresetBrowser presetBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrasswickAudioProcessorEditor)
};
