// Shows the plug-in's window alone, without a title bar, at the screen's top-left corner, for
// scripts/screenshot.sh: brasswick_editor_host <page 1 or 2> <ready file> [state file]. Once
// the window has been painted and the meters have ticked, it writes the ready file and keeps
// the window up until it is stopped. With a state file, it writes the processor's state and
// the preset box's text there every 100 ms, for scripts that drive the window from outside.
#include <BrasswickAudioProcessor.h>
#include <WebLinks.h>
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

class StateWriter : public juce::Timer
{
public:
    StateWriter(BrasswickAudioProcessor& processorToWatch, juce::Component& editorToWatch,
                juce::File fileToWrite)
        : processor(processorToWatch), editor(editorToWatch), stateFile(std::move(fileToWrite))
    {
        startTimer(100);
    }

    void timerCallback() override
    {
        juce::StringArray lines;
        lines.add("preset=" + processor.getPresetName());
        for (auto* child : editor.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                lines.add("box=" + box->getText());
        lines.add("page=" + juce::String(processor.getActivePage()));
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            lines.add("p" + juce::String(i) + "=" + juce::String(parameters[i]->getValue()));
        for (int i = 0; i < BrasswickAudioProcessor::numRandomLocks; ++i)
            lines.add("lock" + juce::String(i) + "=" + (processor.getRandomLock(i) ? "1" : "0"));

        // Written aside and moved into place, so that a reader never sees half of it.
        const auto part = stateFile.getSiblingFile(stateFile.getFileName() + ".part");
        if (part.replaceWithText(lines.joinIntoString("\n") + "\n", false, false, "\n"))
            part.moveFileTo(stateFile);
    }

private:
    BrasswickAudioProcessor& processor;
    juce::Component& editor;
    juce::File stateFile;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: brasswick_editor_host <page> <ready file> [state file]\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI gui;
    // A window driven by scripts never starts a browser: the links it would open are printed.
    WebLinks::setOpener(
        [](const juce::URL& url)
        {
            std::printf("link: %s\n", url.toString(false).toRawUTF8());
            return true;
        });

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
    std::unique_ptr<StateWriter> state;
    if (argc > 3)
        state = std::make_unique<StateWriter>(*processor, *editor,
                                              juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]));
    juce::MessageManager::getInstance()->runDispatchLoop();

    editor.reset();
    return 0;
}
