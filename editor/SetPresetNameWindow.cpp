/*
 * Draws a panel with a text field and two buttons over a backdrop and reports the name typed.
 * resized computes the panel's origin, and layoutPanel places the children from it. Save and
 * Return both end in acceptName, which stores the text before it broadcasts, so a listener can
 * fetch it with getPresetName. Accepting a name does not hide the window here.
 */
#include "SetPresetNameWindow.h"

#include "PanelStyle.h"

namespace
{
const juce::Colour controlColour(0xFFD2D3D4);
} // namespace

SetPresetNameWindow::SetPresetNameWindow() : nameEditor(juce::String(), 0)
{
    panelWidth = 230;
    panelHeight = 108;
    setLookAndFeel(&ownLookAndFeel);
    // No size is known yet, so this first layout uses the initial origin (1, 1); resized moves
    // everything later.
    layoutPanel();
    repaint();
    setAlwaysOnTop(true);
}

// ownLookAndFeel is declared after the child widgets and so destroyed before them, while they
// still inherit it; the pointer must be cleared first.
SetPresetNameWindow::~SetPresetNameWindow()
{
    // JUCE asserts when a look-and-feel dies while a component still uses it.
    setLookAndFeel(nullptr);
}

void SetPresetNameWindow::setPresetName(const juce::String& name)
{
    nameEditor.setText(name, true);
}

void SetPresetNameWindow::acceptName()
{
    acceptedName = nameEditor.getText();
    // Return gets here even while Save is disabled, so an empty text has to be refused here as
    // well. It has then already replaced the previous accepted name.
    if (acceptedName.isNotEmpty())
        sendActionMessage(savePresetMessage);
}

void SetPresetNameWindow::layoutPanel()
{
    const int x = panelX;
    const int y = panelY;

    auto show = [this](juce::Component& child) { PanelStyle::showChild(*this, child); };

    // The blocker covers the panel and takes the presses that miss the other children; without it
    // they would reach mouseDown and hide the window.
    show(panelBlocker);
    panelBlocker.setBounds(x, y, 230, 108);

    show(promptLabel);
    promptLabel.setBounds(x + 12, y + 12, 172, 22);
    promptLabel.setColour(juce::Label::textColourId, controlColour);
    promptLabel.setFont(PanelStyle::font("Bold", 16.0f));
    promptLabel.setText("Set a name for this preset:", juce::dontSendNotification);

    show(nameEditor);
    nameEditor.setBounds(x + 15, y + 38, 200, 24);
    nameEditor.setFont(PanelStyle::font("Regular", 15.0f));
    nameEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF46494C));
    nameEditor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
    nameEditor.setColour(juce::TextEditor::textColourId, juce::Colour(0xFFD9DDE4));
    nameEditor.setColour(juce::TextEditor::highlightColourId, juce::Colour(0xFFA0A7AC));
    nameEditor.setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xFF55585A));
    nameEditor.setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    nameEditor.setColour(juce::CaretComponent::caretColourId, juce::Colour(0xFFA0A7AC));
    // layoutPanel runs at every resize, so the old registration is dropped before it is made
    // again.
    nameEditor.removeListener(this);
    nameEditor.addListener(this);

    struct ButtonSetup
    {
        juce::TextButton& button;
        juce::Rectangle<int> bounds;
        const char* text;
    };
    const ButtonSetup buttons[] = {
        {cancelButton, {x + 14, y + 72, 82, 22}, "Cancel"},
        {saveButton, {x + 135, y + 72, 82, 22}, "Save"},
    };
    for (const auto& setup : buttons)
    {
        show(setup.button);
        setup.button.setBounds(setup.bounds);
        setup.button.removeListener(this);
        setup.button.addListener(this);
        setup.button.setColour(juce::TextButton::buttonColourId, controlColour);
        setup.button.setButtonText(setup.text);
    }
}

void SetPresetNameWindow::updateSaveButton()
{
    saveButton.setEnabled(nameEditor.getText().isNotEmpty());
}

void SetPresetNameWindow::mouseDown(const juce::MouseEvent&)
{
    setVisible(false);
}

void SetPresetNameWindow::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
        setVisible(false);
    else if (button == &saveButton)
        acceptName();
}

void SetPresetNameWindow::textEditorTextChanged(juce::TextEditor&)
{
    updateSaveButton();
}

void SetPresetNameWindow::textEditorReturnKeyPressed(juce::TextEditor&)
{
    acceptName();
}

void SetPresetNameWindow::resized()
{
    const auto origin = PanelStyle::centredOrigin(getLocalBounds(), panelWidth, panelHeight);
    panelX = origin.x;
    panelY = origin.y;
    layoutPanel();
}

void SetPresetNameWindow::paint(juce::Graphics& g)
{
    PanelStyle::paintBackdrop(g, getPanelBounds());
    // Shown again with an unchanged text, no change notification follows.
    updateSaveButton();
}
