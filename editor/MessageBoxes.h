#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's message boxes, all asynchronous (JUCE 7 has no modal loops): an OK/Cancel
// confirmation and a one-button message. Tests replace the presenter, so no window opens and
// they answer OK or Cancel themselves.
class MessageBoxes
{
public:
    struct Request
    {
        bool withCancel = false; // OK/Cancel, or a single OK button
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title;
        juce::String message;
    };

    // Shows a request; calls back once, later, with true for OK (a message box always gives true).
    using Presenter = std::function<void(const Request&, std::function<void(bool ok)>)>;

    // The answer arrives on the message thread after this returns; whoever asks must check that
    // its owner still exists when it does.
    static void askOkCancel(juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& message, std::function<void(bool ok)> onAnswer);
    static void showMessage(juce::MessageBoxIconType icon, const juce::String& title,
                            const juce::String& message);

    // Replaces the presenter; an empty function restores JUCE's asynchronous native boxes.
    static void setPresenter(Presenter newPresenter);

private:
    static void present(const Request& request, std::function<void(bool ok)> onAnswer);
};
