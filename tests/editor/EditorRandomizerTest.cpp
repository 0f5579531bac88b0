/*
 * Checks the randomize button with a fixed seed, and the locks that keep a control out of it. A
 * lock is held twice, as a flag on the control and as a flag in the processor. A single change
 * reaches the processor at the editor's timer step, lock-all and unlock-all are checked after
 * messages are pumped, and a new editor takes its flags from the processor. The tests read both
 * sides to pin down when they agree.
 */
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"

#include <Randomizer.h>

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace
{
using EditorTest::ParameterRecorder;

class EditorRandomizerTest : public EditorTest::EditorFixture
{
protected:
    // The seven controls by lock index.
    std::array<RandomLockable*, Randomizer::numLocks> lockables()
    {
        // The accessor is a temporary, but the pointers lead to the editor's own members and stay
        // valid until the editor is closed.
        auto c = controls();
        return {&c.driveKnob(),     &c.biasKnob(),          &c.bassKnob(),       &c.trebleKnob(),
                &c.harmonicsKnob(), &c.valveBypassButton(), &c.valveModeButton()};
    }

    void randomize() { editor->buttonClicked(&controls().randomizeButton()); }
    // The normalised value, from 0 to 1, of the parameter at this index.
    float value(int id) { return processor.getParameters()[id]->getValue(); }
    bool processorLock(int index) { return processor.getRandomLock(index); }
};

// The keys are parameter indexes, not lock indexes: harmonics is parameter 6 but lock 4.
const std::map<int, float> seed113{{0, 0.01f}, {1, 0.60f}, {2, 1.0f}, {3, 0.0f},
                                   {4, 0.88f}, {5, 0.65f}, {6, 0.92f}};
} // namespace

TEST_F(EditorRandomizerTest, Seed113WithNothingLockedGivesTheKnownValuesWithoutGestures)
{
    open();
    // Attached after open(), so that nothing done while the editor is built gets recorded.
    ParameterRecorder host(processor);
    controls().random().setSeed(113);

    randomize();

    for (const auto& [id, expected] : seed113)
        EXPECT_FLOAT_EQ(value(id), expected) << "parameter " << id;
    // The next draw shows where the generator stands, so a change in how many numbers the
    // randomizer takes is noticed.
    EXPECT_EQ(controls().random().nextInt(100), 25);
    ASSERT_EQ(host.calls.size(), 7u);
    for (const auto& call : host.calls)
        EXPECT_EQ(call.kind, ParameterRecorder::Kind::value);

    // The controls follow with the processor's change message, not before.
    GuiTest::pumpMessages(100);
    EXPECT_DOUBLE_EQ(controls().driveKnob().getValue(), 0.01);
    EXPECT_TRUE(controls().valveBypassButton().getToggleState());
}

TEST_F(EditorRandomizerTest, LockedControlsKeepTheirValuesAndAllLockedChangesNothing)
{
    open();
    // Bias, Treble and Valve Mode locked; then all seven.
    for (int lock : {Randomizer::biasLock, Randomizer::trebleLock, Randomizer::valveModeLock})
        lockables()[static_cast<size_t>(lock)]->setRandomLock(true);
    controls().random().setSeed(113);
    randomize();

    // Compared with the unlocked run, parameters 1 and 5 keep 0.0 and 0.75 where the seed would
    // give 0.60 and 0.65. The unlocked ones get the same values as before, so a locked control
    // must still use up its random number.
    const std::map<int, float> expected{{0, 0.01f}, {1, 0.0f},  {2, 1.0f}, {3, 0.0f},
                                        {4, 0.88f}, {5, 0.75f}, {6, 0.92f}};
    for (const auto& [id, v] : expected)
        EXPECT_FLOAT_EQ(value(id), v) << "parameter " << id;

    for (auto* lockable : lockables())
        lockable->setRandomLock(true);
    std::vector<float> before;
    // Parameters 7 to 9 are not among the randomized ones and are compared as well.
    for (int id = 0; id < 10; ++id)
        before.push_back(value(id));
    ParameterRecorder host(processor);
    controls().random().setSeed(113);

    randomize();

    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(value(id), before[static_cast<size_t>(id)]) << id;
    // Writing the same value again would also count as a change here, since the recorder hears of
    // each notification.
    EXPECT_TRUE(host.calls.empty());
    // The same draw as with nothing locked: the locks do not alter how far the generator moves.
    EXPECT_EQ(controls().random().nextInt(100), 25);
}

TEST_F(EditorRandomizerTest, LockAllAndUnlockAllFromAnyOfTheSevenReachTheProcessorAtOnce)
{
    // Flags 7 to 9 belong to no control and keep what they were.
    processor.setRandomLock(7, true);
    processor.setRandomLock(9, true);
    open();

    // Each pass ends with unlock-all, so the next control starts with all seven unlocked.
    for (int from = 0; from < Randomizer::numLocks; ++from)
    {
        SCOPED_TRACE(from);
        for (const auto& [item, locked] :
             {std::pair{RandomLockable::lockAllItem, true}, std::pair{RandomLockable::unlockAllItem, false}})
        {
            lockables()[static_cast<size_t>(from)]->applyLockMenuResult(item);
            GuiTest::pumpMessages(30); // the action message arrives later

            for (int lock = 0; lock < Randomizer::numLocks; ++lock)
            {
                auto* lockable = lockables()[static_cast<size_t>(lock)];
                EXPECT_EQ(lockable->randomLocked, locked) << lock;
                EXPECT_EQ(processorLock(lock), locked) << lock;
                const auto lines = GuiTest::menuLines(lockable->getRandomLockMenu());
                // Stops before lines[1] is read from a menu that is too short.
                ASSERT_GE(lines.size(), 2u);
                // The second menu line offers the opposite of the present state: unlock when
                // locked, lock when unlocked.
                EXPECT_EQ(lines[1].id, locked ? RandomLockable::unlockItem : RandomLockable::lockItem);
            }
            // Flags 7 and 9 were set and 8 was not, so a write past the seven would show for
            // lock-all and for unlock-all.
            EXPECT_TRUE(processorLock(7));
            EXPECT_FALSE(processorLock(8));
            EXPECT_TRUE(processorLock(9));
        }
    }
}

TEST_F(EditorRandomizerTest, ALockCountsAtOnceForTheRandomizerAndReachesTheProcessorAtTheTick)
{
    open();
    controls().harmonicsKnob().applyLockMenuResult(RandomLockable::lockItem);
    EXPECT_FALSE(processorLock(Randomizer::harmonicsLock));

    controls().random().setSeed(113);
    randomize();
    // Harmonics keeps 0.0 where this seed would give 0.92, although the processor's flag is still
    // clear.
    EXPECT_FLOAT_EQ(value(6), 0.0f);
    EXPECT_FLOAT_EQ(value(0), 0.01f);

    // A state restored while the window is open is overwritten at the next tick.
    processor.setRandomLock(Randomizer::driveLock, true);
    controls().tick();
    EXPECT_TRUE(processorLock(Randomizer::harmonicsLock));
    EXPECT_FALSE(processorLock(Randomizer::driveLock));
}

TEST_F(EditorRandomizerTest, LocksSurviveAStateSaveAndAClosedAndReopenedEditor)
{
    processor.setRandomLock(8, true);
    open();
    controls().biasKnob().applyLockMenuResult(RandomLockable::lockItem);
    controls().valveModeButton().applyLockMenuResult(RandomLockable::lockItem);
    // Copies the two locks into the processor, from which both the saved state and the next editor
    // take them.
    controls().tick();
    close();

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    BrasswickAudioProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // The first processor outlived its editor, the second knows only the saved state; both must
    // give the same locks.
    for (auto* p : {&processor, &restored})
    {
        BrasswickAudioProcessorEditor reopened(*p);
        EditorTestAccess c(reopened);
        const std::array<bool, Randomizer::numLocks> expected{false, true, false, false, false, false, true};
        const std::array<RandomLockable*, Randomizer::numLocks> widgets{
            &c.driveKnob(),     &c.biasKnob(),          &c.bassKnob(),       &c.trebleKnob(),
            &c.harmonicsKnob(), &c.valveBypassButton(), &c.valveModeButton()};
        for (int lock = 0; lock < Randomizer::numLocks; ++lock)
            EXPECT_EQ(widgets[static_cast<size_t>(lock)]->randomLocked, expected[static_cast<size_t>(lock)])
                << lock;
        // This step writes the controls' flags back, so an editor that had opened with blank flags
        // would now clear the processor's locks.
        c.tick();
        EXPECT_TRUE(p->getRandomLock(8));
        EXPECT_TRUE(p->getRandomLock(1));
    }
}
