/*
 * Runs the randomizer against a real processor and checks which parameters change, what the host
 * hears and how far the random generator moves. The fixture's randomize() passes a lock lookup and
 * a setter to Randomizer::randomize, and the setter writes through setValueNotifyingHost, so each
 * value reaches the processor and the recording listener together. Known values hold only when the
 * generator is seeded just before the call. Lock order and parameter order differ, so indices of
 * one kind cannot serve as the other.
 */
#include <BrasswickAudioProcessor.h>
#include <Randomizer.h>
#include <support/TemporaryHome.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// Every value the host hears of, and every gesture.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        values.emplace_back(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end share one counter, so a complete gesture adds two and zero means neither was
    // sent.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<std::pair<int, float>> values;
    int gestures = 0;
};

class RandomizerTest : public testing::Test
{
protected:
    RandomizerTest() { processor.addListener(&host); }
    // host is declared after processor and destroyed before it, so it has to be unregistered here
    // while both still exist.
    ~RandomizerTest() override { processor.removeListener(&host); }

    // locks is indexed by lock, not by parameter. Passing {} leaves every entry false, which means
    // nothing is locked.
    void randomize(const std::array<bool, Randomizer::numLocks>& locks)
    {
        Randomizer::randomize(
            random, [&](int lock) { return locks[static_cast<size_t>(lock)]; },
            [&](int id, float value) { processor.getParameters()[id]->setValueNotifyingHost(value); });
    }

    float value(int id) { return processor.getParameters()[id]->getValue(); }

    TemporaryHome home;
    BrasswickAudioProcessor processor;
    HostRecorder host;
    juce::Random random;
};

// Seed 113 through JUCE 7.0.5's own generator.
const std::map<int, float> seed113{{0, 0.01f}, {1, 0.60f}, {2, 1.0f}, {3, 0.0f},
                                   {4, 0.88f}, {5, 0.65f}, {6, 0.92f}};
} // namespace

TEST(RandomizerTable, LockIndicesAndParameterIdsMatchBothWays)
{
    // Locks 2 to 4 belong to parameters 4 to 6, and locks 5 and 6 to parameters 2 and 3. Lock 5
    // gives parameter 2, and parameter 2 gives lock 5 back.
    const int expected[] = {0, 1, 4, 5, 6, 2, 3};
    for (int lock = 0; lock < Randomizer::numLocks; ++lock)
    {
        EXPECT_EQ(Randomizer::parameterIdForLock(lock), expected[lock]);
        EXPECT_EQ(Randomizer::lockIndexForParameter(expected[lock]), lock);
    }
    for (int id : {7, 8, 9, -1, 10})
        EXPECT_EQ(Randomizer::lockIndexForParameter(id), -1) << id;
    EXPECT_EQ(Randomizer::parameterIdForLock(7), -1);
}

TEST_F(RandomizerTest, Seed113WithNothingLockedSetsTheKnownValuesAndTheGeneratorMovesOnBySevenDraws)
{
    random.setSeed(113);
    randomize({});

    for (const auto& [id, expected] : seed113)
        EXPECT_FLOAT_EQ(value(id), expected) << "parameter " << id;
    // This draw reads the generator's position: 25 is what this seed gives after seven draws.
    EXPECT_EQ(random.nextInt(100), 25);

    // Each value reached the host once, in id order, with no gesture around it.
    ASSERT_EQ(host.values.size(), 7u);
    for (int id = 0; id < 7; ++id)
        EXPECT_EQ(host.values[static_cast<size_t>(id)].first, id);
    EXPECT_EQ(host.gestures, 0);
}

TEST_F(RandomizerTest, LockedControlsKeepTheirValuesAndTheOthersGetTheSameDraws)
{
    // Bias (lock 1), Treble (lock 3) and Valve Mode (lock 6) locked.
    processor.getParameters()[3]->setValueNotifyingHost(1.0f);
    // Drops the entry made by the setup write above, so the count of 4 below covers randomize
    // alone.
    host.values.clear();
    random.setSeed(113);
    // These locks map to parameters 1, 5 and 3. Parameters 1 and 5 therefore keep their starting
    // 0.0 and 0.75 instead of the drawn 0.60 and 0.65, and 3 keeps the 1.0 set above.
    randomize({false, true, false, true, false, false, true});

    EXPECT_FLOAT_EQ(value(0), 0.01f);
    EXPECT_FLOAT_EQ(value(1), 0.0f);
    EXPECT_FLOAT_EQ(value(2), 1.0f);
    EXPECT_FLOAT_EQ(value(3), 1.0f);
    EXPECT_FLOAT_EQ(value(4), 0.88f);
    EXPECT_FLOAT_EQ(value(5), 0.75f);
    EXPECT_FLOAT_EQ(value(6), 0.92f);
    EXPECT_EQ(host.values.size(), 4u);
    // Still 25 with three controls locked: a locked control uses up its draw, so locking one does
    // not shift the values of the others.
    EXPECT_EQ(random.nextInt(100), 25);
}

TEST_F(RandomizerTest, AllLockedChangesNothingTellsTheHostNothingAndStillAdvances)
{
    std::vector<float> before;
    for (int id = 0; id < 10; ++id)
        before.push_back(value(id));

    random.setSeed(113);
    std::array<bool, Randomizer::numLocks> all{};
    all.fill(true);
    randomize(all);

    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(value(id), before[static_cast<size_t>(id)]) << id;
    EXPECT_TRUE(host.values.empty());
    EXPECT_EQ(random.nextInt(100), 25);
}

TEST_F(RandomizerTest, GainsAndDspBypassAreNeverTouchedAndKnobsNeverReachOne)
{
    processor.getParameters()[7]->setValueNotifyingHost(1.0f);
    processor.getParameters()[8]->setValueNotifyingHost(0.3f);
    processor.getParameters()[9]->setValueNotifyingHost(0.4f);
    random.setSeed(1);
    for (int round = 0; round < 500; ++round)
    {
        // draws is indexed by parameter id. The randomize call below draws afresh from the same
        // generator, so it applies a different set from the one checked here.
        const auto draws = Randomizer::draw(random);
        for (int id : {0, 1, 4, 5, 6})
        {
            EXPECT_LE(draws[static_cast<size_t>(id)], 0.99f);
            EXPECT_GE(draws[static_cast<size_t>(id)], 0.0f);
        }
        for (int id : {2, 3})
            EXPECT_TRUE(draws[static_cast<size_t>(id)] == 0.0f || draws[static_cast<size_t>(id)] == 1.0f);
        randomize({});
    }
    EXPECT_EQ(value(7), 1.0f);
    EXPECT_FLOAT_EQ(value(8), 0.3f);
    EXPECT_FLOAT_EQ(value(9), 0.4f);
}
