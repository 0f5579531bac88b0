/*
 * Processes audio on one thread for three seconds while two others write parameters and read
 * meters on the same processor. The threads share the processor and three atomics: a stop flag
 * ends the loops, and the audio thread reports through a finite flag and a block counter. Results
 * are checked after all threads have joined.
 */
#include <BrasswickAudioProcessor.h>

#include "support/Measure.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

// One thread processes while two others automate every parameter and flip Valve Mode: run
// under ThreadSanitizer this shows the hand-overs are free of data races.
TEST(Stress, ConcurrentAutomationWhileProcessing)
{
    BrasswickAudioProcessor p;
    p.prepareToPlay(48000.0, 512);

    std::atomic<bool> stop{false};
    std::atomic<bool> allFinite{true};
    std::atomic<int> blocksProcessed{0};

    std::thread audio(
        [&]
        {
            const auto noise = TestSignals::noise(11, 512, 0.8f);
            juce::AudioBuffer<float> block(2, 512);
            std::mt19937 lengths(5);
            while (!stop.load())
            {
                // Gives lengths from 0 to 512, empty blocks included; 512 is both the prepared
                // maximum and the length of the noise.
                const int n = static_cast<int>(lengths() % 513);
                block.setSize(2, n, false, false, true);
                for (int c = 0; c < 2; ++c)
                    block.copyFrom(c, 0, noise.data(), n);
                Render::processBlockLikeHost(p, block);
                if (!Measure::allFinite(block))
                    allFinite = false;
                ++blocksProcessed;
            }
        });

    const auto automate = [&](unsigned seed)
    {
        // Each thread owns its generator, because std::mt19937 must not be shared without a lock.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        auto& parameters = p.getParameters();
        while (!stop.load())
        {
            const auto index = static_cast<int>(random() % static_cast<unsigned>(parameters.size()));
            parameters[index]->setValueNotifyingHost(value(random));
            if (random() % 8 == 0)
                p.valveModeParam->setValueNotifyingHost(value(random) < 0.5f ? 0.0f : 1.0f);
            // The message thread reads the meters and page without the lock.
            (void)p.getOutputLevelMeter().getLevelDb(0);
            (void)p.getDspBypass();
        }
    };
    std::thread first(automate, 1u);
    std::thread second(automate, 2u);

    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    // The threads hold references to locals of this test, so all must be joined before it returns.
    audio.join();
    first.join();
    second.join();

    EXPECT_TRUE(allFinite.load());
    // Guards against a pass in which hardly anything was processed.
    EXPECT_GT(blocksProcessed.load(), 10);
    EXPECT_FALSE(p.isSuspended());
}
