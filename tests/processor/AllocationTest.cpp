/*
 * Checks that processing audio makes no heap allocation through operator new once the processor
 * has settled. The global new and delete operators are replaced for the whole test program, and
 * new counts a call only while the calling thread has armed the counter. Each case prepares a
 * processor, runs warm-up blocks uncounted, then arms the counter for 200 blocks and expects zero,
 * for stereo and for mono input.
 */
#include <BrasswickAudioProcessor.h>

#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// Counts heap allocations made by the thread that armed the counter, so that the audio
// path can be checked for allocations in steady state.
namespace
{
// Per thread, so allocations on other threads of the process stay out of the count.
thread_local bool countingArmed = false;
std::atomic<long> allocationCount{0};

void* countedAllocation(std::size_t size)
{
    if (countingArmed)
        ++allocationCount;
    // malloc(0) may return null, which operator new must not do, so a size of 0 asks for 1 byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    std::abort();
}

class AllocationCounter
{
public:
    AllocationCounter()
    {
        allocationCount = 0;
        countingArmed = true;
    }
    ~AllocationCounter() { countingArmed = false; }
    long count() const { return allocationCount.load(); }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
};
} // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
// The memory comes from malloc above, so the delete forms here have to end in free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

long allocationsWhileProcessing(BrasswickAudioProcessor& p, int prepared, bool changingLengths, bool automate)
{
    p.valveBypassParam->setValue(1.0f);
    p.valveDriveParam->setValue(0.7f);
    p.prepareToPlay(48000.0, prepared);

    const auto noise = TestSignals::noise(9, prepared, 0.5f);
    juce::AudioBuffer<float> block(2, prepared);
    std::mt19937 random(4);

    const auto runBlocks = [&](int count)
    {
        for (int b = 0; b < count; ++b)
        {
            // The modulus is prepared + 1, so lengths run from 0 to prepared inclusive: empty
            // blocks can occur, and the noise is not read past its end.
            const int n =
                changingLengths ? static_cast<int>(random() % static_cast<unsigned>(prepared + 1)) : prepared;
            // The last argument keeps the existing memory when the length changes, so the test
            // itself does not allocate while counting.
            block.setSize(2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                block.copyFrom(c, 0, noise.data(), n);
            // Every third block: for b = 0, 3, 6, 9 the drive becomes 0, 0.75, 0.5, 0.25 and the
            // valve mode 0, 1, 0, 1.
            if (automate && b % 3 == 0)
            {
                // Hosts deliver automation inside the audio callback.
                p.bassParam->setValue(static_cast<float>(b % 7) / 7.0f);
                p.harmonicsParam->setValue(static_cast<float>(b % 5) / 5.0f);
                p.valveDriveParam->setValue(static_cast<float>(b % 4) / 4.0f);
                p.valveModeParam->setValue(static_cast<float>(b % 2));
            }
            Render::processBlockLikeHost(p, block);
        }
    };

    runBlocks(20); // past the start-up mute
    const AllocationCounter counter;
    runBlocks(200);
    // The count is read before the counter's destructor disarms the thread.
    return counter.count();
}
} // namespace

TEST(Allocation, NoneOnTheAudioThreadInSteadyState)
{
    struct Case
    {
        int prepared;
        bool changingLengths;
        bool automate;
    };
    for (const auto& c :
         {Case{256, false, false}, Case{1024, true, false}, Case{512, true, true}, Case{1, false, true}})
    {
        BrasswickAudioProcessor stereo;
        EXPECT_EQ(allocationsWhileProcessing(stereo, c.prepared, c.changingLengths, c.automate), 0)
            << "stereo, prepared " << c.prepared << (c.changingLengths ? ", changing lengths" : "")
            << (c.automate ? ", automated" : "");

        BrasswickAudioProcessor mono;
        Layout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        ASSERT_TRUE(mono.setBusesLayout(layout));
        EXPECT_EQ(allocationsWhileProcessing(mono, c.prepared, c.changingLengths, c.automate), 0)
            << "mono in, prepared " << c.prepared << (c.changingLengths ? ", changing lengths" : "");
    }
}
