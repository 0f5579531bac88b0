// Opening and closing the window while the audio runs, closing it with menus open, and the
// process-wide look-and-feel with two plug-in instances.
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"

#include <support/Render.h>

#include <atomic>
#include <thread>

namespace EditorTest
{
namespace
{
class EditorLifetimeTest : public EditorFixture
{
};

TEST_F(EditorLifetimeTest, OpensAndClosesWhileAnotherThreadProcessesAndAutomates)
{
    processor.prepareToPlay(44100.0, 256);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, 256);
            juce::Random random(7);
            for (int i = 0; !stop.load(); ++i)
            {
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < block.getNumSamples(); ++s)
                        block.setSample(c, s, random.nextFloat() - 0.5f);
                // Automation as VST3 and LV2 hosts deliver it: inside the audio callback.
                processor.valveDriveParam->setValue(random.nextFloat());
                processor.bassParam->setValue(random.nextFloat());
                processor.valveBypassParam->setValue(i % 3 == 0 ? 1.0f : 0.0f);
                processor.dspBypassParam->setValue(i % 17 == 0 ? 1.0f : 0.0f);
                if (i % 25 == 0)
                    processor.valveModeParam->setValue(i % 50 == 0 ? 1.0f : 0.0f);
                Render::processBlockLikeHost(processor, block);
                blocks.fetch_add(1);
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        auto& window = open();
        EditorTestAccess ui(window);
        ui.tick();
        if (i % 20 == 0)
            GuiTest::pumpMessages(BrasswickAudioProcessorEditor::timerIntervalMs + 5);
        else
            GuiTest::pumpMessages(0);
        close();
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    GuiTest::pumpMessages(10);
}

TEST_F(EditorLifetimeTest, ClosingWithALockMenuOpenLeavesItsChoiceUnused)
{
    GuiTest::MenuRecorder menus;
    open();
    controls().driveKnob().showRandomLockMenu();
    ASSERT_EQ(menus.launches, 1);
    close();
    // The choice arrives after the knob has gone: nothing happens, nothing is locked.
    menus.choose(RandomLockable::lockItem);
    GuiTest::pumpMessages(5);
    EXPECT_FALSE(processor.getRandomLock(0));
}

TEST_F(EditorLifetimeTest, ClosingDismissesMenusThatAreShown)
{
    if (!GuiTest::hasDisplay())
        GTEST_SKIP() << "no display: real popup menus need one";

    open();
    editor->addToDesktop(0);
    editor->setVisible(true);
    GuiTest::pumpMessages(20);

    auto ui = controls();
    ui.valveModeButton().showRandomLockMenu();
    ui.logoButton().triggerClick();
    GuiTest::pumpMessages(20);
    close();
    GuiTest::pumpMessages(50);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FALSE(processor.getRandomLock(6));
}

TEST_F(EditorLifetimeTest, EachInstanceKeepsItsMenusDrawnWithItsOwnLook)
{
    BrasswickAudioProcessor otherProcessor;
    auto first = std::make_unique<BrasswickAudioProcessorEditor>(processor);
    auto second = std::make_unique<BrasswickAudioProcessorEditor>(otherProcessor);
    auto* firstLook = &EditorTestAccess(*first).lookAndFeel();
    auto* secondLook = &EditorTestAccess(*second).lookAndFeel();
    const auto defaultLook = [] { return &juce::LookAndFeel::getDefaultLookAndFeel(); };

    // The newest editor provides the default, which the lock menus and bubbles draw with.
    EXPECT_EQ(defaultLook(), secondLook);
    EXPECT_EQ(&EditorTestAccess(*second).driveKnob().getLookAndFeel(), secondLook);

    // Closing it hands the default back to the one still open.
    second.reset();
    EXPECT_EQ(defaultLook(), firstLook);
    EXPECT_EQ(&EditorTestAccess(*first).driveKnob().getLookAndFeel(), firstLook);

    // Closing the older one leaves the newer one's default alone.
    second = std::make_unique<BrasswickAudioProcessorEditor>(otherProcessor);
    secondLook = &EditorTestAccess(*second).lookAndFeel();
    first.reset();
    EXPECT_EQ(defaultLook(), secondLook);

    // With none open, no default points at a look-and-feel that has gone.
    second.reset();
    EXPECT_EQ(dynamic_cast<mLookAndFeel*>(defaultLook()), nullptr);
}
} // namespace
} // namespace EditorTest
