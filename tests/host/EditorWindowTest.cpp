// The plug-in's own window through each format's host: opened on an X display, at its size,
// with audio processed and a parameter automated while it is open, then closed.
#include "Analysis.h"
#include "HostFixture.h"
#include "../support/LenientXErrors.h"

#include <cstdlib>

// JUCE's Linux message-queue step, declared only inside JUCE's own sources.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace BrasswickHost
{
namespace
{
bool displayIsSet()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

void runMessagesFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        juce::Thread::sleep(2);
    }
}

class EditorWindowTest : public testing::TestWithParam<Format>
{
};

INSTANTIATE_TEST_SUITE_P(Formats, EditorWindowTest, testing::ValuesIn(allFormats()), formatParamName);

TEST_P(EditorWindowTest, OpensAtItsSizeWhileProcessingAndCloses)
{
    if (!displayIsSet())
        GTEST_SKIP() << "DISPLAY is not set: the plug-in window needs an X display";

    constexpr double rate = 44100.0;
    constexpr int blockLength = 256;
    HostedPlugin plugin(GetParam(), rate, blockLength);
    BRASSWICK_REQUIRE_LOADED(plugin);
    ASSERT_TRUE(plugin.prepare(rate, blockLength));
    ASSERT_TRUE(plugin.get().hasEditor());

    // Neither copy of JUCE (the host's, the plug-in's) sets an X error handler outside a JUCE
    // application, and Xlib's own ends the program on the first failed request of a bare X
    // server: the host sets one once its display is open, before any window exists.
    juce::Desktop::getInstance().getDisplays();
    LenientXErrors::install();
    std::unique_ptr<juce::AudioProcessorEditor> window(plugin.get().createEditorIfNeeded());
    ASSERT_NE(window, nullptr);
    window->addToDesktop(0);
    window->setVisible(true);
    runMessagesFor(300);

    EXPECT_EQ(window->getWidth(), 470);
    EXPECT_EQ(window->getHeight(), 517);

    // Sound and automation while the window is open.
    juce::AudioBuffer<float> block(plugin.numChannels(), blockLength);
    float peak = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        fillSine(block, 0, blockLength, 440.0, rate, 0.5f, static_cast<std::int64_t>(i) * blockLength);
        plugin.setParameter(valveDrive, static_cast<float>(i % 100) / 100.0f);
        plugin.setParameter(valveBypass, i % 50 < 25 ? 1.0f : 0.0f);
        plugin.process(block);
        float worst = 0.0f;
        ASSERT_TRUE(allFiniteAndWithin(block, plugin.numChannels(), blockLength, 2.0f, worst)) << worst;
        peak = juce::jmax(peak, block.getMagnitude(0, blockLength));
        if (i % 10 == 0)
            runMessagesFor(5);
    }
    EXPECT_GT(peak, 0.1f);

    window.reset();
    runMessagesFor(100);
    EXPECT_EQ(plugin.get().getActiveEditor(), nullptr);

    // The instance keeps working after its window has gone.
    fillSine(block, 0, blockLength, 440.0, rate, 0.5f, 0);
    plugin.process(block);
    EXPECT_GT(block.getMagnitude(0, blockLength), 0.0f);
}
} // namespace
} // namespace BrasswickHost
