/*
 * Sends each box request to one process-wide presenter if one is set, otherwise to JUCE's native
 * boxes. Both public calls build a Request and meet in present(), which picks the route at the
 * moment of the call, so changing the presenter leaves boxes already open as they are.
 */
#include "MessageBoxes.h"

namespace
{
MessageBoxes::Presenter& currentPresenter()
{
    // Starts empty, which makes native boxes the default; returned by reference so that
    // setPresenter can assign to it.
    static MessageBoxes::Presenter presenter;
    return presenter;
}

void showNativeBox(const MessageBoxes::Request& request, std::function<void(bool ok)> onAnswer)
{
    if (request.withCancel)
    {
        // JUCE gives 1 for OK and 0 for Cancel or Escape.
        juce::NativeMessageBox::showOkCancelBox(
            request.icon, request.title, request.message, nullptr,
            juce::ModalCallbackFunction::create([answer = std::move(onAnswer)](int result)
                                                { answer(result == 1); }));
        return;
    }
    juce::NativeMessageBox::showMessageBoxAsync(
        request.icon, request.title, request.message, nullptr,
        juce::ModalCallbackFunction::create([answer = std::move(onAnswer)](int) { answer(true); }));
}
} // namespace

void MessageBoxes::askOkCancel(juce::MessageBoxIconType icon, const juce::String& title,
                               const juce::String& message, std::function<void(bool ok)> onAnswer)
{
    present({true, icon, title, message}, std::move(onAnswer));
}

void MessageBoxes::showMessage(juce::MessageBoxIconType icon, const juce::String& title,
                               const juce::String& message)
{
    // The callback does nothing but must be callable: the native box invokes it unconditionally,
    // and an empty std::function would throw.
    present({false, icon, title, message}, [](bool) {});
}

void MessageBoxes::setPresenter(Presenter newPresenter)
{
    currentPresenter() = std::move(newPresenter);
}

void MessageBoxes::present(const Request& request, std::function<void(bool ok)> onAnswer)
{
    if (auto& presenter = currentPresenter())
        presenter(request, std::move(onAnswer));
    else
        showNativeBox(request, std::move(onAnswer));
}
