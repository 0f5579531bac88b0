#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The overlay in which the user names a preset: Save or Return hands a non-empty name to the
// editor with "SavePresetButtonClicked"; Cancel or a press on the dimmed area hides it.
class SetPresetNameWindow : public juce::Component,
                            public juce::Button::Listener,
                            public juce::TextEditor::Listener,
                            public juce::ActionBroadcaster
{
public:
    static constexpr const char* savePresetMessage = "SavePresetButtonClicked";

    SetPresetNameWindow();
    ~SetPresetNameWindow() override;

    // Puts a name into the field; the field reports the change later, on the message thread.
    void setPresetName(const juce::String& name);
    // The name taken by the last Save or Return.
    juce::String getPresetName() const { return acceptedName; }
    void acceptName();
    void layoutPanel();

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    juce::Rectangle<int> getPanelBounds() const noexcept { return {panelX, panelY, panelWidth, panelHeight}; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    const juce::Label& getPromptLabel() const noexcept { return promptLabel; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }

private:
    void updateSaveButton();

    juce::TextButton saveButton;
    juce::TextButton cancelButton;
    juce::Label promptLabel;
    juce::TextEditor nameEditor;
    juce::Component panelBlocker;
    juce::String acceptedName;
    juce::LookAndFeel_V3 ownLookAndFeel;
    int panelWidth = 230;
    int panelHeight = 108;
    int panelX = 1;
    int panelY = 1;
};
