// Shows the plug-in's window alone, without a title bar, at the screen's top-left corner, for
// scripts/screenshot.sh: brasswick_editor_host <page 1 or 2> <ready file>. Once the window
// has been painted and the meters have ticked, it writes the ready file and keeps the window
// up until it is stopped.
#include <BrasswickAudioProcessor.h>
#include <support/LenientXErrors.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace
{
class ReadyWhenShown : public juce::Timer
{
public:
    ReadyWhenShown(juce::Component& windowToWatch, juce::File fileToWrite)
        : window(windowToWatch), readyFile(std::move(fileToWrite))
    {
        startTimer(100);
    }

    void timerCallback() override
    {
        // A few ticks after it shows, so that the first paint and the meters' first tick are in.
        if (window.isShowing() && ++ticksShown == 10)
        {
            readyFile.replaceWithText("shown\n");
            stopTimer();
        }
    }

private:
    juce::Component& window;
    juce::File readyFile;
    int ticksShown = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: brasswick_editor_host <page> <ready file>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI gui;

    auto processor = std::make_unique<BrasswickAudioProcessor>();
    processor->setActivePage(juce::String(argv[1]).getIntValue());
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
    // A bare X server has no window manager to answer some of JUCE's requests.
    juce::Desktop::getInstance().getDisplays();
    LenientXErrors::install();
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0); // no title bar, no shadow
    editor->setVisible(true);

    const ReadyWhenShown ready(*editor, juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    juce::MessageManager::getInstance()->runDispatchLoop();

    editor.reset();
    return 0;
}
