/*
 * Runs the plug-in's window: it builds the controls from embedded images, binds them to the
 * processor's parameters and keeps both sides in step. User actions arrive through listener
 * callbacks and are written to parameters with host notification. Parameter changes come back
 * through a change message or the timer, and updateFromParameters then sets the controls without
 * notification, so nothing echoes. The timer also feeds the meters and copies the random locks to
 * the processor. Two pages share the lower area, and applyPage decides which knobs and background
 * show. Images must be loaded before the controls, and the overlays added after them.
 */
#include "BrasswickAudioProcessorEditor.h"

#include "EmbeddedImages.h"
#include "Randomizer.h"
#include "WebLinks.h"

#include <BrasswickImages.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// Values returned by the two popup menus. JUCE returns 0 for a menu dismissed without a choice, so
// no item may use 0.
enum MenuItem
{
    websiteItem = 10,
    twitterItem = 11,
    facebookItem = 12,
    inputOutputItem = 1920,
    manualItem = 203,
    aboutItem = 205
};

// Page numbers as exchanged with the processor. Any value other than inputOutputPage is treated as
// the main page.
constexpr int mainPage = 1;
constexpr int inputOutputPage = 2;
constexpr double meterMaximum = 65.0;
// Shown until the first timer tick supplies a real reading.
constexpr double meterStartValue = 26.0;

const juce::Colour toolbarDark{0xFF20201F};
const juce::Colour toolbarText{0xFFB5BAC0};

// The look-and-feels of the open editors, oldest first. The newest is the process-wide
// default; when an editor closes, the default passes to the newest one still open, so no
// window is ever left drawing its menus with a look-and-feel that has gone. Message thread.
std::vector<juce::LookAndFeel*>& openEditorLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}

void becomeDefaultLook(juce::LookAndFeel& look)
{
    // The back of the list is the newest editor, the one releaseDefaultLook falls back to.
    openEditorLooks().push_back(&look);
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
}

void releaseDefaultLook(juce::LookAndFeel& look)
{
    auto& looks = openEditorLooks();
    looks.erase(std::remove(looks.begin(), looks.end(), &look), looks.end());
    // The default moves on only if the closing editor held it. With A and then B open, closing A
    // leaves B as default, while closing B hands it back to A. After the last one, nullptr makes
    // JUCE use its built-in look again.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel(looks.empty() ? nullptr : looks.back());
}

// Decodes every embedded picture, the widgets' too, side by side before the window's members
// are built (their constructors take theirs from the cache); later windows find them decoded.
BrasswickAudioProcessor& withPicturesDecoded(BrasswickAudioProcessor& processor)
{
    std::vector<EmbeddedImages::Block> blocks;
    for (int i = 0; i < BrasswickImages::namedResourceListSize; ++i)
    {
        // getNamedResource fills in the size along with returning the data; a name without data is
        // skipped.
        int size = 0;
        if (const char* data = BrasswickImages::getNamedResource(BrasswickImages::namedResourceList[i], size))
            blocks.emplace_back(data, size);
    }
    EmbeddedImages::preload(blocks);
    // Returning the argument lets this call sit inside the base-class initialiser, which runs
    // before any member is constructed.
    return processor;
}

juce::Image embedded(const char* data, int size)
{
    return EmbeddedImages::get(data, size);
}

// Meter positions for the readings -20 to +2; below that the meter rests, above it is full.
constexpr std::array<float, 23> meterPositions{1,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 16,
                                               18, 20, 22, 25, 27, 29, 34, 38, 41, 45, 52};
// Reading that belongs to index 0 of the table, so index = reading + 20. Reading 0 is index 20,
// position 41, and reading +2 is the last index, 22, position 52.
constexpr int lowestMappedReading = -20;
} // namespace

// shownPage is set in the initialiser list because the options menu is built before applyPage
// runs, and its tick depends on the page. The processor must outlive the editor, which keeps a
// plain pointer to it.
BrasswickAudioProcessorEditor::BrasswickAudioProcessorEditor(BrasswickAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor(withPicturesDecoded(processorToUse)), processor(&processorToUse),
      shownPage(processorToUse.getActivePage() == inputOutputPage ? inputOutputPage : mainPage),
      presetBrowser(processorToUse, presetLocations, presetBox, presetNameWindow)
{
    processor->noteMessageThread();
    processor->addChangeListener(this);

    setSize(editorWidth, editorHeight);

    // These three steps depend on their order: the builders hand the loaded images to the
    // components, and the background has to be the first child so that the later controls lie
    // above it.
    loadImages();
    buildToolbarAndMenus();
    layoutControls();

    // Timer callbacks arrive on the message thread, so none can run before this constructor has
    // returned.
    startTimer(timerIntervalMs);
    updateFromParameters();

    // The overlays come last and so lie above every control.
    for (auto* overlay :
         {static_cast<juce::Component*>(&aboutWindow), static_cast<juce::Component*>(&presetNameWindow)})
    {
        // Added without being made visible; each overlay stays hidden until a menu item or the
        // save button shows it.
        addChildComponent(*overlay);
        overlay->setBounds(0, 0, editorWidth, editorHeight);
    }
    // The name window reports a confirmed name as an action message, which actionListenerCallback
    // turns into the save.
    presetNameWindow.addActionListener(this);

    becomeDefaultLook(customLookAndFeel);
}

BrasswickAudioProcessorEditor::~BrasswickAudioProcessorEditor()
{
    // Stopped first, so no tick can reach controls or a processor pointer that are being taken
    // down.
    stopTimer();

    if (presetNameWindow.isVisible())
        presetNameWindow.setVisible(false);
    if (aboutWindow.isVisible())
        aboutWindow.setVisible(false);

    for (auto* knob :
         {&driveKnob, &biasKnob, &bassKnob, &trebleKnob, &harmonicsKnob, &inputGainKnob, &outputGainKnob})
        knob->removeListener(this);
    valveBypassButton.removeListener(this);
    valveModeButton.removeListener(this);

    // Deregistering ends the change messages to this object. The null pointer then makes the
    // guarded methods return early if something still calls them during teardown.
    if (processor != nullptr)
    {
        processor->removeChangeListener(this);
        processor = nullptr;
    }

    // Open menus draw with this editor's look-and-feel, so they are dismissed while it still
    // exists. The look is then withdrawn as the process-wide default before the member is
    // destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    releaseDefaultLook(customLookAndFeel);
}

void BrasswickAudioProcessorEditor::paint(juce::Graphics&)
{
    // The background component covers the whole window.
}

// ---- building ------------------------------------------------------------------------------

void BrasswickAudioProcessorEditor::loadImages()
{
    using namespace BrasswickImages;
    // Decoded once per process and shared between editors; the backgrounds first.
    backgroundMainImage = embedded(backgroundMainImage_png, backgroundMainImage_pngSize);
    backgroundInputOutputImage = embedded(backgroundInputOutputImage_png, backgroundInputOutputImage_pngSize);
    logoButtonImage = embedded(logoButtonImage_png, logoButtonImage_pngSize);
    previousDownImage = embedded(previousDownImage_png, previousDownImage_pngSize);
    previousImage = embedded(previousImage_png, previousImage_pngSize);
    nextDownImage = embedded(nextDownImage_png, nextDownImage_pngSize);
    nextImage = embedded(nextImage_png, nextImage_pngSize);
    bypassImage = embedded(bypassImage_png, bypassImage_pngSize);
    bypassDownImage = embedded(bypassDownImage_png, bypassDownImage_pngSize);
    toolbarButtonDownImage = embedded(toolbarButtonDownImage_png, toolbarButtonDownImage_pngSize);
    toolbarButtonImage = embedded(toolbarButtonImage_png, toolbarButtonImage_pngSize);
    vuStripLeftImage = embedded(vuStripLeftImage_png, vuStripLeftImage_pngSize);
    vuStripRightImage = embedded(vuStripRightImage_png, vuStripRightImage_pngSize);
    driveStripImage = embedded(driveStripImage_png, driveStripImage_pngSize);
    biasStripImage = embedded(biasStripImage_png, biasStripImage_pngSize);
    bassStripImage = embedded(bassStripImage_png, bassStripImage_pngSize);
    trebleStripImage = embedded(trebleStripImage_png, trebleStripImage_pngSize);
    harmonicsStripImage = embedded(harmonicsStripImage_png, harmonicsStripImage_pngSize);
    valveModeImage = embedded(valveModeImage_png, valveModeImage_pngSize);
    valveModeDownImage = embedded(valveModeDownImage_png, valveModeDownImage_pngSize);
    valveBypassImage = embedded(valveBypassImage_png, valveBypassImage_pngSize);
    valveBypassDownImage = embedded(valveBypassDownImage_png, valveBypassDownImage_pngSize);
    inputGainStripImage = embedded(inputGainStripImage_png, inputGainStripImage_pngSize);
    outputGainStripImage = embedded(outputGainStripImage_png, outputGainStripImage_pngSize);
}

void BrasswickAudioProcessorEditor::buildToolbarAndMenus()
{
    addAndMakeVisible(background);
    background.setImage(backgroundMainImage);
    background.setBounds(0, 0, editorWidth, editorHeight);

    addAndMakeVisible(presetBox);
    presetBox.setBounds(61, 16, 183, 24);
    // Choices made in the box arrive in comboBoxChanged, which passes them to the preset browser.
    presetBox.addListener(this);
    presetBox.setColour(juce::ComboBox::backgroundColourId, toolbarDark);
    presetBox.setColour(juce::ComboBox::textColourId, toolbarText);
    for (auto id :
         {juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId})
        presetBox.setColour(id, juce::Colours::transparentBlack);
    // Set explicitly, since the process-wide default may belong to another open editor and this
    // one's look is not installed until the constructor ends.
    presetBox.setLookAndFeel(&customLookAndFeel);
    presetBox.setTextWhenNothingSelected("No preset loaded...");
    presetBox.setJustificationType(juce::Justification::centred);

    // The list is filled before the name is set, so that setText can select a matching entry; a
    // name that is not in the list is still shown as plain text. No notification is sent, so
    // opening the window does not load the preset again.
    refreshPresetList();
    presetBox.setText(processor->getPresetName(), juce::dontSendNotification);

    // The normal opacity of 0.8 rises to 1.0 under the mouse, so one image serves for all three
    // states. The bypass button does the same from 0.9.
    addToolbarButton(logoButton, {3, 6}, logoButtonImage, 0.8f, logoButtonImage, logoButtonImage);
    addToolbarButton(previousPresetButton, {42, 19}, previousImage, 1.0f, previousImage, previousDownImage);
    addToolbarButton(nextPresetButton, {249, 19}, nextImage, 1.0f, nextImage, nextDownImage);
    // This button and the next three share the same pair of images; position and tooltip tell them
    // apart.
    addToolbarButton(savePresetButton, {273, 26}, toolbarButtonImage, 1.0f, toolbarButtonImage,
                     toolbarButtonDownImage);
    addToolbarButton(deletePresetButton, {312, 26}, toolbarButtonImage, 1.0f, toolbarButtonImage,
                     toolbarButtonDownImage);
    addToolbarButton(randomizeButton, {360, 26}, toolbarButtonImage, 1.0f, toolbarButtonImage,
                     toolbarButtonDownImage);
    addToolbarButton(optionsButton, {399, 26}, toolbarButtonImage, 1.0f, toolbarButtonImage,
                     toolbarButtonDownImage);
    addToolbarButton(bypassButton, {434, 14}, bypassImage, 0.9f, bypassImage, bypassDownImage);

    savePresetButton.setTooltip("Save Preset");
    deletePresetButton.setTooltip("Delete Preset");
    randomizeButton.setTooltip("Randomize Parameters");
    optionsButton.setTooltip("More options/settings");
    bypassButton.setTooltip("Bypass Plugin");
    // The state flips before the click is reported, so bypassClicked reads the new state, not the
    // old one.
    bypassButton.setClickingTogglesState(true);
    // On means the DSP runs.
    bypassButton.setToggleState(!processor->getDspBypass(), juce::dontSendNotification);

    // Menu colours live in the editor's look-and-feel, so both menus pick them up through
    // setLookAndFeel. The highlight swaps the roles of the two toolbar colours and brightens each.
    customLookAndFeel.setColour(juce::PopupMenu::backgroundColourId, toolbarDark);
    customLookAndFeel.setColour(juce::PopupMenu::textColourId, toolbarText);
    customLookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, toolbarText.brighter(0.4f));
    customLookAndFeel.setColour(juce::PopupMenu::highlightedTextColourId, toolbarDark.brighter(0.4f));
    customLookAndFeel.setColour(juce::PopupMenu::headerTextColourId, juce::Colour(0xFFD9DDE4));

    logoMenu.addItem(websiteItem, WebLinks::websiteText);
    logoMenu.addSeparator();
    logoMenu.addItem(twitterItem, "Visit our Twitter");
    logoMenu.addItem(facebookItem, "Visit our Facebook");
    logoMenu.setLookAndFeel(&customLookAndFeel);

    buildOptionsMenu();
}

void BrasswickAudioProcessorEditor::buildOptionsMenu()
{
    // The menu is rebuilt from scratch on repeated calls, so old items have to go first. The last
    // argument of the first item is its tick, set while the input/output page shows.
    optionsMenu.clear();
    optionsMenu.addItem(inputOutputItem, "Input/Output", true, shownPage == inputOutputPage);
    optionsMenu.addSeparator();
    optionsMenu.addItem(manualItem, "Visit Online Manual");
    optionsMenu.addItem(aboutItem, "About");
    optionsMenu.setLookAndFeel(&customLookAndFeel);
}

void BrasswickAudioProcessorEditor::addToolbarButton(ImageButtonW& button, juce::Point<int> position,
                                                     const juce::Image& normal, float normalOpacity,
                                                     const juce::Image& over, const juce::Image& down)
{
    // Only the top-left corner is given here; setImages supplies the width and height. The
    // transparent overlay colour leaves the images untinted.
    addAndMakeVisible(button);
    button.setTopLeftPosition(position);
    const auto none = juce::Colours::transparentBlack;
    // Sized to the normal image, so every picture is drawn one to one.
    button.setImages(true, true, true, normal, normalOpacity, none, over, 1.0f, none, down, 1.0f, none);
    button.addListener(this);
}

void BrasswickAudioProcessorEditor::addFilmStrip(FilmStripSlider& slider, const juce::Image& strip,
                                                 int numFrames, juce::Rectangle<int> bounds, double maximum,
                                                 double interval, double startValue)
{
    // The range has to be set before the value, because a slider clamps to its current range. JUCE
    // starts with 0 to 10, so a meter's start value of 26 would end up as 10 if the two calls were
    // swapped.
    addAndMakeVisible(slider);
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setFilmStrip(strip, numFrames);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds(bounds);
    slider.setRange(0.0, maximum, interval);
    slider.setValue(startValue, juce::dontSendNotification);
}

void BrasswickAudioProcessorEditor::addKnob(FilmStripSlider& knob, FloatParameter* parameter, int lockIndex,
                                            const juce::Image& strip, int numFrames,
                                            juce::Rectangle<int> bounds, double interval)
{
    // Knobs work on the parameter's normalised 0 to 1 value. The starting value is set before the
    // listener is added and without notification, so opening the editor writes nothing to the
    // parameter. The parameter must not be null.
    addFilmStrip(knob, strip, numFrames, bounds, 1.0, interval, static_cast<double>(parameter->getValue()));
    knob.addListener(this);
    knob.setDoubleClickReturnValue(true, static_cast<double>(parameter->getDefaultValue()));
    // The value bubble appears while dragging but not on hovering, and is a child of the editor,
    // not a separate desktop window.
    knob.setPopupDisplayEnabled(true, false, this);
    knob.setParameter(parameter);
    // A negative index marks a knob that randomizing does not touch; it gets no lock menu. For the
    // others the lock comes from the processor, so it survives closing and reopening the window.
    if (lockIndex >= 0)
    {
        knob.randomLockMenuEnabled = true;
        knob.setRandomLock(processor->getRandomLock(lockIndex));
        knob.addActionListener(this);
    }
}

void BrasswickAudioProcessorEditor::addSwitch(ImageButtonW& button, FloatParameter* parameter, int lockIndex,
                                              juce::Rectangle<int> bounds, const juce::Image& normal,
                                              const juce::Image& down)
{
    // Unlike addKnob, this has no "no lock" case: lockIndex must be a valid lock number.
    addAndMakeVisible(button);
    button.setBounds(bounds);
    const auto none = juce::Colours::transparentBlack;
    button.setImages(true, true, true, normal, 1.0f, none, normal, 1.0f, none, down, 1.0f, none);
    button.addListener(this);
    button.setClickingTogglesState(true);
    // Opening needs some state even for a value between 0 and 1, so switchOnAtOpening decides
    // here. Later refreshes move the switch at exactly 0 or 1.
    button.setToggleState(switchOnAtOpening(parameter->getValue()), juce::dontSendNotification);
    button.randomLockMenuEnabled = true;
    button.setRandomLock(processor->getRandomLock(lockIndex));
    button.addActionListener(this);
}

void BrasswickAudioProcessorEditor::layoutControls()
{
    auto& p = *processor;

    // The strips stack without a gap: the left one starts at y = 74 and is 21 high, so the right
    // one follows at 95. With a step of 1.0 the meters rest on whole positions.
    for (auto* meter : {&vuMeterLeft, &vuMeterRight})
    {
        const auto& strip = meter == &vuMeterLeft ? vuStripLeftImage : vuStripRightImage;
        const int y = meter == &vuMeterLeft ? 74 : 95;
        addFilmStrip(*meter, strip, 65, {63, y, 343, 21}, meterMaximum, 1.0, meterStartValue);
        // Drawn like an enabled slider, but takes no mouse input.
        meter->setEnabled(false);
    }

    addAndMakeVisible(valveDisplay);
    valveDisplay.setBounds(116, 125, 237, 110);
    valveDisplay.setLevelSource(&p.getValveLevelMeter());

    // Children added later lie on top where bounds overlap. The drive knob ends at x = 160 and the
    // bypass switch starts at 155, so the switch takes the shared 5 pixels.
    addKnob(driveKnob, p.valveDriveParam, Randomizer::driveLock, driveStripImage, 64, {58, 263, 102, 104},
            0.01);
    addKnob(biasKnob, p.valveBiasParam, Randomizer::biasLock, biasStripImage, 64, {314, 263, 114, 104}, 0.01);
    addKnob(bassKnob, p.bassParam, Randomizer::bassLock, bassStripImage, 64, {48, 373, 122, 125}, 0.001);
    addKnob(trebleKnob, p.trebleParam, Randomizer::trebleLock, trebleStripImage, 64, {298, 373, 129, 125},
            0.01);
    addKnob(harmonicsKnob, p.harmonicsParam, Randomizer::harmonicsLock, harmonicsStripImage, 64,
            {183, 372, 115, 112}, 0.01);
    addSwitch(valveBypassButton, p.valveBypassParam, Randomizer::valveBypassLock, {155, 263, 71, 104},
              valveBypassImage, valveBypassDownImage);
    addSwitch(valveModeButton, p.valveModeParam, Randomizer::valveModeLock, {242, 263, 73, 104},
              valveModeImage, valveModeDownImage);
    // The gain knobs occupy the same area as the tone knobs: input gain spans x = 67 to 209, bass
    // 48 to 170. The two sets must therefore never show together. The index -1 leaves the gains
    // out of random locking.
    addKnob(inputGainKnob, p.inputGainParam, -1, inputGainStripImage, 64, {67, 372, 142, 128}, 0.01);
    addKnob(outputGainKnob, p.outputGainParam, -1, outputGainStripImage, 65, {263, 369, 139, 132}, 0.01);
    // The page decides which of the two sets of lower knobs shows.
    inputGainKnob.setVisible(false);
    outputGainKnob.setVisible(false);

    // addSwitch has already set the toggle state, and updateFromParameters touches the display
    // only when that state changes. Without this call the display would stay dark in an editor
    // opened with the switch on.
    if (valveDisplayLitAtOpening(p.valveBypassParam->getValue()))
        valveDisplay.switchOn();

    applyPage(p.getActivePage());
}

void BrasswickAudioProcessorEditor::applyPage(int page)
{
    // Sets what is seen and shownPage, but neither stores the page in the processor nor updates
    // the menu tick; switchPage and optionsMenuItemChosen do that. An unknown page number ends up
    // as the main page.
    const bool inputOutput = page == inputOutputPage;
    shownPage = inputOutput ? inputOutputPage : mainPage;
    background.setImage(inputOutput ? backgroundInputOutputImage : backgroundMainImage);
    inputGainKnob.setVisible(inputOutput);
    outputGainKnob.setVisible(inputOutput);
    harmonicsKnob.setVisible(!inputOutput);
    bassKnob.setVisible(!inputOutput);
    trebleKnob.setVisible(!inputOutput);
}

void BrasswickAudioProcessorEditor::refreshPresetList()
{
    if (processor == nullptr)
        return;
    // Refilled without a change message: a refresh loads nothing.
    presetBrowser.refreshList();
}

// ---- binding -------------------------------------------------------------------------------

FloatParameter* BrasswickAudioProcessorEditor::getParameterForSlider(juce::Slider* slider) const
{
    // Maps a knob to its parameter by address. The result is null for a slider that has no
    // parameter, such as a meter, and after the processor has been released; callers have to check
    // for it.
    if (processor == nullptr)
        return nullptr;
    const auto& p = *processor;
    if (slider == &driveKnob)
        return p.valveDriveParam;
    if (slider == &biasKnob)
        return p.valveBiasParam;
    if (slider == &bassKnob)
        return p.bassParam;
    if (slider == &trebleKnob)
        return p.trebleParam;
    if (slider == &harmonicsKnob)
        return p.harmonicsParam;
    if (slider == &inputGainKnob)
        return p.inputGainParam;
    if (slider == &outputGainKnob)
        return p.outputGainParam;
    return nullptr;
}

void BrasswickAudioProcessorEditor::setParameterNotifyingHost(FloatParameter* parameter, float value)
{
    // A null parameter is ignored, so sliderValueChanged can pass on the lookup result unchecked.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost(value);
}

void BrasswickAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    // Reached by user movement; the editor's own updates send no notification. The knob's range is
    // 0 to 1, so its value goes to the parameter unscaled.
    setParameterNotifyingHost(getParameterForSlider(slider), static_cast<float>(slider->getValue()));
}

void BrasswickAudioProcessorEditor::sliderDragStarted(juce::Slider* slider)
{
    // Begin and end bracket the whole drag, so the host can treat its many value changes as one
    // edit. Each begin needs the matching end in sliderDragEnded.
    if (auto* parameter = getParameterForSlider(slider))
        parameter->beginChangeGesture();
}

void BrasswickAudioProcessorEditor::sliderDragEnded(juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider(slider))
        parameter->endChangeGesture();
}

void BrasswickAudioProcessorEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The message does not say what changed, so all the controls are refreshed.
    updateFromParameters();
}

// Silent on purpose: a notification would send the snapped value back. With a step of 0.01, a
// parameter at 0.123 would become 0.12 merely by being displayed.
void BrasswickAudioProcessorEditor::setKnobFromParameter(FilmStripSlider& knob, float value)
{
    // The knob snaps the value to its own step; the parameter keeps its own.
    if (static_cast<double>(value) != knob.getValue())
        knob.setValue(static_cast<double>(value), juce::dontSendNotification);
}

void BrasswickAudioProcessorEditor::updateFromParameters()
{
    if (processor == nullptr)
        return;

    // One snapshot is taken first and the controls are set from it. The FloatParameter ids double
    // as indices into the processor's parameter list, so the two orders must agree.
    std::array<float, FloatParameter::numIds> v{};
    for (int id = 0; id < FloatParameter::numIds; ++id)
        v[static_cast<size_t>(id)] = processor->getParameters()[id]->getValue();

    const auto off = juce::dontSendNotification;
    setKnobFromParameter(driveKnob, v[FloatParameter::valveDrive]);
    setKnobFromParameter(biasKnob, v[FloatParameter::valveBias]);

    // The switches move only at exactly 0 or 1: a value in between, left by automation, keeps
    // what they show.
    const float valveBypass = v[FloatParameter::valveBypass];
    // Comparing with the toggle state means the display is switched only on a real change, not on
    // each refresh. A value of 0.5 matches neither branch and leaves both as they are.
    if (valveBypass == 1.0f && !valveBypassButton.getToggleState())
    {
        valveDisplay.switchOn();
        valveBypassButton.setToggleState(true, off);
    }
    else if (valveBypass == 0.0f && valveBypassButton.getToggleState())
    {
        valveDisplay.switchOff();
        valveBypassButton.setToggleState(false, off);
    }

    const float valveMode = v[FloatParameter::valveMode];
    if (valveMode == 1.0f && !valveModeButton.getToggleState())
        valveModeButton.setToggleState(true, off);
    else if (valveMode == 0.0f && valveModeButton.getToggleState())
        valveModeButton.setToggleState(false, off);

    setKnobFromParameter(bassKnob, v[FloatParameter::bass]);
    setKnobFromParameter(trebleKnob, v[FloatParameter::treble]);
    setKnobFromParameter(harmonicsKnob, v[FloatParameter::harmonics]);

    // On means the DSP runs.
    const float dspBypass = v[FloatParameter::dspBypass];
    // The sense is inverted, as in bypassClicked: a parameter of 1 turns the button off and 0
    // turns it on. A value in between leaves it alone.
    if (dspBypass == 1.0f)
        bypassButton.setToggleState(false, off);
    else if (dspBypass == 0.0f)
        bypassButton.setToggleState(true, off);

    setKnobFromParameter(inputGainKnob, v[FloatParameter::inputGain]);
    setKnobFromParameter(outputGainKnob, v[FloatParameter::outputGain]);
}

// ---- timer and meters ----------------------------------------------------------------------

void BrasswickAudioProcessorEditor::timerCallback()
{
    if (processor == nullptr)
        return;
    // Changes made on other threads post no message; they are collected here.
    if (processor->takeParameterChanges())
        updateFromParameters();
    updateMeters();
    // Locks are polled: one changed on a control reaches the processor at the next tick.
    copyLocksToProcessor();
}

float BrasswickAudioProcessorEditor::levelToMeterValue(int reading)
{
    // Readings of -21 and lower give 0, -20 gives 1, 0 gives 41, +2 gives 52, and +3 or more gives
    // the full 65. The early return also keeps the index from going negative.
    if (reading < lowestMappedReading)
        return 0.0f;
    const int index = reading - lowestMappedReading;
    if (index >= static_cast<int>(meterPositions.size()))
        return static_cast<float>(meterMaximum);
    return meterPositions[static_cast<size_t>(index)];
}

int BrasswickAudioProcessorEditor::meterReading(const LevelMeter& meter, int channel)
{
    // The cast drops the fraction towards zero, so -20.9 dB reads as -20 and still lifts the meter
    // to 1, while 2.9 dB reads as 2.
    return static_cast<int>(meter.getLevelDb(channel));
}

void BrasswickAudioProcessorEditor::updateMeter(FilmStripSlider& meter, int channel)
{
    // The possible positions are whole numbers, which float and double hold exactly, so the
    // comparison below is reliable.
    const float position = levelToMeterValue(meterReading(processor->getOutputLevelMeter(), channel));
    // An unchanged meter is not touched, so it does not repaint.
    if (static_cast<double>(position) != meter.getValue())
        meter.setValue(static_cast<double>(position), juce::dontSendNotification);
}

void BrasswickAudioProcessorEditor::updateMeters()
{
    if (processor == nullptr)
        return;
    // Channel 0 drives the left meter and channel 1 the right.
    updateMeter(vuMeterLeft, 0);
    updateMeter(vuMeterRight, 1);
}

void BrasswickAudioProcessorEditor::copyLocksToProcessor()
{
    // The lock number is used directly as the index into lockables.
    const auto controls = lockables();
    for (int lock = 0; lock < Randomizer::numLocks; ++lock)
        processor->setRandomLock(lock, controls[static_cast<size_t>(lock)]->randomLocked);
}

std::array<RandomLockable*, Randomizer::numLocks> BrasswickAudioProcessorEditor::lockables()
{
    // Entry i must be the control for lock number i in Randomizer. A changed order would make
    // copyLocksToProcessor and randomizeParameters apply one control's lock to another. The gain
    // knobs are absent because they cannot be locked.
    return {&driveKnob,     &biasKnob,          &bassKnob,       &trebleKnob,
            &harmonicsKnob, &valveBypassButton, &valveModeButton};
}

void BrasswickAudioProcessorEditor::setAllRandomLocks(bool locked)
{
    // The controls are changed first because they are the source of the copy. Copying at once
    // spares the processor from holding the old locks until the next tick.
    for (auto* control : lockables())
        control->setRandomLock(locked);
    copyLocksToProcessor();
}

// ---- buttons and menus ---------------------------------------------------------------------

void BrasswickAudioProcessorEditor::buttonClicked(juce::Button* button)
{
    // The sender is identified by its address. For the toggling buttons the state has already
    // flipped here, so their handlers read the new one.
    if (button == &logoButton)
        showToolbarMenu(logoMenu, logoButton);
    else if (button == &optionsButton)
        showToolbarMenu(optionsMenu, optionsButton);
    else if (button == &savePresetButton)
        savePresetClicked();
    else if (button == &deletePresetButton)
        deletePresetClicked();
    else if (button == &bypassButton)
        bypassClicked();
    else if (button == &previousPresetButton)
        previousPresetClicked();
    else if (button == &nextPresetButton)
        nextPresetClicked();
    else if (button == &randomizeButton)
        randomizeParameters();
    else if (button == &valveBypassButton)
        valveBypassClicked();
    else if (button == &valveModeButton)
        valveModeClicked();
}

void BrasswickAudioProcessorEditor::valveBypassClicked()
{
    // The display must be switched here: the button already shows the new state, so the refresh
    // that follows sees no difference and would leave the display alone. On writes 1 and off
    // writes 0, with the single write wrapped in a gesture for the host.
    auto* parameter = processor->valveBypassParam;
    parameter->beginChangeGesture();
    const bool on = valveBypassButton.getToggleState();
    if (on)
        valveDisplay.switchOn();
    else
        valveDisplay.switchOff();
    parameter->setValueNotifyingHost(on ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void BrasswickAudioProcessorEditor::valveModeClicked()
{
    // Works like valveBypassClicked, without a display to switch.
    auto* parameter = processor->valveModeParam;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(valveModeButton.getToggleState() ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void BrasswickAudioProcessorEditor::bypassClicked()
{
    // On means the DSP runs; a plain switch, so no gesture.
    processor->dspBypassParam->setValueNotifyingHost(bypassButton.getToggleState() ? 0.0f : 1.0f);
}

void BrasswickAudioProcessorEditor::showToolbarMenu(juce::PopupMenu& menu, ImageButtonW& opener)
{
    // Returns at once; the choice arrives later through the callback, by which time the editor may
    // be gone. Default options open the menu at the mouse position.
    menu.showMenuAsync(juce::PopupMenu::Options(), menuCallbackFor(opener));
}

std::function<void(int)> BrasswickAudioProcessorEditor::menuCallbackFor(ImageButtonW& opener)
{
    // The opener is one of the editor's own buttons: alive exactly while the editor is.
    return [editor = juce::Component::SafePointer<BrasswickAudioProcessorEditor>(this),
            button = &opener](int result)
    {
        // The SafePointer turns null when the editor is deleted, so the raw button pointer is not
        // used after its owner has gone.
        if (editor != nullptr)
            menuItemChosenCallback(result, button, editor.getComponent());
    };
}

void BrasswickAudioProcessorEditor::menuItemChosenCallback(int result, ImageButtonW* opener,
                                                           BrasswickAudioProcessorEditor* editor)
{
    // A dismissed menu, also one dismissed by a closing editor, touches neither pointer.
    if (result == 0)
        return;
    // Both menus share this callback, and the button that opened the menu decides which handler
    // interprets the result.
    if (opener == &editor->optionsButton)
        editor->optionsMenuItemChosen(result);
    else if (opener == &editor->logoButton)
        editor->logoMenuItemChosen(result);
}

void BrasswickAudioProcessorEditor::logoMenuItemChosen(int result)
{
    switch (result)
    {
    case websiteItem: WebLinks::open(WebLinks::website); break;
    case twitterItem: WebLinks::open(WebLinks::twitter); break;
    case facebookItem: WebLinks::open(WebLinks::facebook); break;
    default: break;
    }
}

void BrasswickAudioProcessorEditor::optionsMenuItemChosen(int result)
{
    if (result == 0)
        return;

    switch (result)
    {
    // The same item works in both directions: from page 1 it goes to page 2 and gains the tick,
    // and chosen again it goes back to page 1 and loses it.
    case inputOutputItem: switchPage(); break;
    case manualItem: WebLinks::open(WebLinks::manual); break;
    case aboutItem: aboutWindow.setVisible(true); break;
    default: break;
    }
    // Rebuilt after every choice, so the tick follows the page shown.
    buildOptionsMenu();
}

void BrasswickAudioProcessorEditor::switchPage()
{
    // applyPage comes first because it updates shownPage, which is then stored in the processor so
    // that a reopened editor starts on the same page.
    applyPage(shownPage == inputOutputPage ? mainPage : inputOutputPage);
    processor->setActivePage(shownPage);
}

void BrasswickAudioProcessorEditor::savePresetClicked()
{
    // While the preset browser is waiting for a confirmation, the name window is not opened.
    if (presetBrowser.isConfirmationPending())
        return;
    // The shown name is offered as the starting text. Nothing is saved yet; that happens when the
    // window's message reaches actionListenerCallback.
    presetNameWindow.setPresetName(presetBox.getText());
    presetNameWindow.setVisible(true);
}

void BrasswickAudioProcessorEditor::deletePresetClicked()
{
    presetBrowser.deleteShown();
}

void BrasswickAudioProcessorEditor::previousPresetClicked()
{
    presetBrowser.selectPrevious();
}

void BrasswickAudioProcessorEditor::nextPresetClicked()
{
    presetBrowser.selectNext();
}

void BrasswickAudioProcessorEditor::randomizeParameters()
{
    if (processor == nullptr)
        return;
    // Indexed by Randomizer's parameter id, which is a different order from the lock numbers:
    // index 2 is the valve bypass here but the bass knob in lockables. The two arrays must not
    // share an index.
    const std::array<FloatParameter*, Randomizer::numRandomized> parameters{
        processor->valveDriveParam, processor->valveBiasParam, processor->valveBypassParam,
        processor->valveModeParam,  processor->bassParam,      processor->trebleParam,
        processor->harmonicsParam};
    // Locks are read from the controls themselves, so one set since the last timer tick already
    // counts.
    const auto controls = lockables();
    // No gesture: each value is one jump, not a drag.
    Randomizer::randomize(
        random, [&](int lock) { return controls[static_cast<size_t>(lock)]->randomLocked; },
        [&](int id, float value) { setParameterNotifyingHost(parameters[static_cast<size_t>(id)], value); });
}

void BrasswickAudioProcessorEditor::actionListenerCallback(const juce::String& message)
{
    // Saving is triggered by the name window. The two lock messages apply to all lockable
    // controls, not only the sender, and any other text is ignored.
    if (message == SetPresetNameWindow::savePresetMessage)
        presetBrowser.saveAs(presetNameWindow.getPresetName());
    else if (message == "lockAll")
        setAllRandomLocks(true);
    else if (message == "unLockAll")
        setAllRandomLocks(false);
}

void BrasswickAudioProcessorEditor::comboBoxChanged(juce::ComboBox* box)
{
    // Guards against a call during teardown, when the processor pointer is already null.
    if (box == &presetBox && processor != nullptr)
        presetBrowser.boxChanged();
}

// The processor does not know the editor's code; the editor supplies its factory.
juce::AudioProcessorEditor* BrasswickAudioProcessor::createEditor()
{
    // Ownership passes to the caller, which deletes the editor when its window closes.
    return new BrasswickAudioProcessorEditor(*this);
}
