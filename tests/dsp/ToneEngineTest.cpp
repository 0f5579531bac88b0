/*
 * Checks ToneEngine, three shelving filters in series whose output is blended with the dry input,
 * from control mapping through to the finished samples. Controls set target parameters that the
 * shelves approach during process calls, so the tests tell the engine's targets apart from the
 * values a shelf has in force. A separate chain built from the same targets, fed with repeatable
 * noise, gives the expected samples for exact comparison. prepare sets the rate, sizes the
 * internal buffer, ends running glides and clears the filters, so what follows it does not depend
 * on earlier signal.
 */
#include "ToneEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
const float nanValue = std::numeric_limits<float>::quiet_NaN();

// A linear congruential generator that relies on unsigned wrap-around. The top 24 bits scale to 0
// up to just under 2; less 1 and halved, samples lie in [-0.5, 0.5). The fixed seed makes runs
// repeatable.
struct Noise
{
    std::uint32_t state = 987654321u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<double>(state >> 8) / 8388608.0 - 1.0) * 0.5f;
    }
};

// Advances the caller's generator, so successive blocks continue one sequence. Left is filled
// before right, which gives the channels different samples.
juce::AudioSampleBuffer noiseBlock(Noise& noise, int n)
{
    juce::AudioSampleBuffer b(2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample(c, i, noise.next());
    return b;
}

// The engine's three shelves built on their own from its parameter blocks.
struct ReferenceShelves
{
    // The glide length is the engine's own, so a parameter change takes both through the same
    // intermediate values.
    ToneEngine::LowMidShelf low{ToneEngine::transitionSamples};
    ToneEngine::LowMidShelf mid{ToneEngine::transitionSamples};
    ToneEngine::HighShelf high{ToneEngine::transitionSamples};

    // Takes the engine's targets, not the values in force. The first call on a new shelf applies
    // at once; a later change starts a glide.
    void setParams(const ToneEngine& e)
    {
        low.setParams(e.getLowParams());
        mid.setParams(e.getMidParams());
        high.setParams(e.getHighParams());
    }
    // The shelves run one after another in place, so a caller that needs the dry input must keep a
    // copy.
    void process(juce::AudioSampleBuffer& b)
    {
        float* const* ch = b.getArrayOfWritePointers();
        low.process(b.getNumSamples(), ch);
        mid.process(b.getNumSamples(), ch);
        high.process(b.getNumSamples(), ch);
    }
};

TEST(ToneEngine, ConstructionPutsTheInitialShelvesInForce)
{
    ToneEngine e;
    struct Expected
    {
        const Dsp::Params& params;
        const Dsp::Filter* filter;
        double centre, bandwidth, gain;
    };
    const Expected blocks[] = {{e.getLowParams(), e.getLowShelf(), 130.0, 242.0, 1.0},
                               {e.getMidParams(), e.getMidShelf(), 1042.0, 1042.0, 1.0},
                               {e.getHighParams(), e.getHighShelf(), 7542.0, 9942.0, 1.0}};
    for (const auto& b : blocks)
    {
        EXPECT_EQ(b.params[Dsp::paramSampleRate], 44100.0);
        EXPECT_EQ(b.params[Dsp::paramOrder], 1.0);
        EXPECT_EQ(b.params[Dsp::paramFrequency], b.centre);
        EXPECT_EQ(b.params[Dsp::paramBandwidthHz], b.bandwidth);
        EXPECT_EQ(b.params[Dsp::paramGainDb], b.gain);
        ASSERT_NE(b.filter, nullptr);
        // Equality means the shelf already stands at its target, with no glide from another
        // setting at start-up.
        EXPECT_TRUE(b.filter->getParams() == b.params) << b.centre;
    }
    EXPECT_EQ(e.getWetMix(), 0.5f);
    EXPECT_EQ(e.getOwnBuffer().getNumChannels(), 0);
    EXPECT_EQ(e.getOwnBuffer().getNumSamples(), 0);
}

TEST(ToneEngine, BassAndTrebleMapToOneToTwentyDecibels)
{
    // A NaN control maps to 0 (the mapper's rule), which is a 0 dB, flat shelf.
    const struct
    {
        float value;
        // Within the control's range the gain is 1 + 19 * value, so 0.25 gives 5.75; beyond it the
        // gain stops at 1 or 20.
        double gain;
    } cases[] = {{0.0f, 1.0},  {0.25f, 5.75}, {0.5f, 10.5},   {1.0f, 20.0},
                 {1.7f, 20.0}, {-3.0f, 1.0},  {nanValue, 0.0}};
    for (const auto& c : cases)
    {
        ToneEngine e;
        e.setBass(c.value);
        e.setTreble(c.value);
        EXPECT_DOUBLE_EQ(e.getLowParams()[Dsp::paramGainDb], c.gain) << c.value;
        EXPECT_DOUBLE_EQ(e.getHighParams()[Dsp::paramGainDb], c.gain) << c.value;
        EXPECT_EQ(e.getMidParams()[Dsp::paramGainDb], 1.0) << c.value;
        EXPECT_EQ(e.getLowParams()[Dsp::paramFrequency], 130.0) << c.value;
        EXPECT_EQ(e.getHighParams()[Dsp::paramFrequency], 7542.0) << c.value;
    }
}

TEST(ToneEngine, HarmonicsMovesTheOuterCentresRaisesTheMidAndTheWetMix)
{
    const struct
    {
        float value;
        // At 0.5 the centres move by half of 212 Hz and half of 4500 Hz, to 236 and 9792, the mid
        // gain is 1 + 4 * 0.5 = 3 and the wet mix 0.5 + 0.5 * 0.5 = 0.75.
        double lowCentre, highCentre, midGain;
        float wet;
    } cases[] = {{0.0f, 130.0, 7542.0, 1.0, 0.5f},  {0.5f, 236.0, 9792.0, 3.0, 0.75f},
                 {1.0f, 342.0, 12042.0, 5.0, 1.0f}, {1.7f, 342.0, 12042.0, 5.0, 1.0f},
                 {-0.2f, 130.0, 7542.0, 1.0, 0.5f}, {nanValue, 0.0, 0.0, 0.0, 0.0f}};
    for (const auto& c : cases)
    {
        ToneEngine e;
        // A bass setting other than 0 shows that Harmonics moves the low shelf's centre without
        // resetting its gain.
        e.setBass(0.3f);
        e.setHarmonics(c.value);
        EXPECT_DOUBLE_EQ(e.getLowParams()[Dsp::paramFrequency], c.lowCentre) << c.value;
        EXPECT_DOUBLE_EQ(e.getHighParams()[Dsp::paramFrequency], c.highCentre) << c.value;
        EXPECT_DOUBLE_EQ(e.getMidParams()[Dsp::paramGainDb], c.midGain) << c.value;
        EXPECT_EQ(e.getWetMix(), c.wet) << c.value;
        // What Harmonics leaves alone.
        EXPECT_EQ(e.getMidParams()[Dsp::paramFrequency], 1042.0) << c.value;
        EXPECT_EQ(e.getLowParams()[Dsp::paramBandwidthHz], 242.0);
        EXPECT_EQ(e.getMidParams()[Dsp::paramBandwidthHz], 1042.0);
        EXPECT_EQ(e.getHighParams()[Dsp::paramBandwidthHz], 9942.0);
        // Worked out in float and then widened, because the same sum in double would differ by
        // more than this comparison allows.
        EXPECT_DOUBLE_EQ(e.getLowParams()[Dsp::paramGainDb], static_cast<double>(1.0f + 19.0f * 0.3f));
        EXPECT_EQ(e.getHighParams()[Dsp::paramGainDb], 1.0);
    }
}

TEST(ToneEngine, HarmonicsZeroBlendsHalfFilteredHalfDry)
{
    ToneEngine e;
    e.prepare(44100.0, 512.0);
    e.setBass(0.25f);
    e.setTreble(0.75f);
    ReferenceShelves ref;
    ref.setParams(e);
    // Let the engine's glides to the new settings finish, the reference has none.
    juce::AudioSampleBuffer warmUp(2, 2048);
    warmUp.clear();
    e.process(warmUp);
    ASSERT_EQ(e.getLowShelf()->getRemainingGlideSamples(), 0);
    ASSERT_TRUE(e.getLowShelf()->getParams() == ref.low.getParams());
    ASSERT_TRUE(e.getHighShelf()->getParams() == ref.high.getParams());

    Noise noise;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioSampleBuffer io = noiseBlock(noise, 512);
        juce::AudioSampleBuffer filtered(io);
        const juce::AudioSampleBuffer dry(io);
        ref.process(filtered);
        e.process(io);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(io.getSample(c, i), 0.5f * filtered.getSample(c, i) + 0.5f * dry.getSample(c, i))
                    << block << " " << c << " " << i;
    }
}

TEST(ToneEngine, HarmonicsOneGivesTheFilteredSignalAloneAlsoDuringTheGlide)
{
    ToneEngine e;
    ReferenceShelves ref;
    ref.setParams(e);
    e.setHarmonics(1.0f);
    // The earlier setParams put the initial settings in force, so this one starts the glide that
    // the engine makes too. With this call alone the reference would jump straight to the end.
    ref.setParams(e);
    EXPECT_EQ(e.getWetMix(), 1.0f);

    Noise noise;
    // The 1024-sample glide ends inside the third block of 500.
    for (int block = 0; block < 6; ++block) // the glide and beyond
    {
        juce::AudioSampleBuffer io = noiseBlock(noise, 500);
        juce::AudioSampleBuffer filtered(io);
        ref.process(filtered);
        e.process(io);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 500; ++i)
                ASSERT_EQ(io.getSample(c, i), filtered.getSample(c, i)) << block << " " << c << " " << i;
    }
    EXPECT_DOUBLE_EQ(e.getLowShelf()->getParams()[Dsp::paramFrequency], 342.0);
    EXPECT_DOUBLE_EQ(e.getHighShelf()->getParams()[Dsp::paramFrequency], 12042.0);
    EXPECT_DOUBLE_EQ(e.getMidShelf()->getParams()[Dsp::paramGainDb], 5.0);
}

TEST(ToneEngine, ControlChangesGlideOver1024SamplesAndAPrepareEndsTheGlide)
{
    ToneEngine e;
    e.prepare(44100.0, 256.0);
    juce::AudioSampleBuffer io(2, 256);
    io.clear();

    e.setBass(1.0f);
    e.process(io);
    e.process(io);
    // 512 of 1024 samples is half of the way from 1 to 20: 1 + 19 * 0.5 = 10.5.
    EXPECT_DOUBLE_EQ(e.getLowShelf()->getParams()[Dsp::paramGainDb], 10.5);
    // A second change after 512 samples glides from the value reached.
    e.setBass(0.0f);
    e.process(io);
    // A quarter of the way from 10.5 down to 1, which is 8.125; the old target of 20 no longer
    // plays a part.
    EXPECT_DOUBLE_EQ(e.getLowShelf()->getParams()[Dsp::paramGainDb], 10.5 + (1.0 - 10.5) * 0.25);
    for (int i = 0; i < 3; ++i)
        e.process(io);
    // Four blocks of 256 complete the glide, and the target is then met exactly.
    EXPECT_EQ(e.getLowShelf()->getParams()[Dsp::paramGainDb], 1.0);

    // A prepare starts afresh: the new rate and a change still gliding are in force at once,
    // in all three shelves, so what follows does not depend on what came before.
    e.setBass(1.0f);
    e.process(io);
    // Guards the test itself: there must be a glide left for prepare to end.
    ASSERT_GT(e.getLowShelf()->getRemainingGlideSamples(), 0);
    e.prepare(48000.0, 256.0);
    for (const auto* params :
         {&e.getLowShelf()->getParams(), &e.getMidShelf()->getParams(), &e.getHighShelf()->getParams()})
        EXPECT_EQ((*params)[Dsp::paramSampleRate], 48000.0);
    EXPECT_EQ(e.getLowShelf()->getParams()[Dsp::paramGainDb], 20.0);
    EXPECT_EQ(e.getLowShelf()->getRemainingGlideSamples(), 0);
    EXPECT_EQ(e.getMidShelf()->getRemainingGlideSamples(), 0);
    EXPECT_EQ(e.getHighShelf()->getRemainingGlideSamples(), 0);
}

TEST(ToneEngine, OwnBufferFollowsTheBlockLengthWithoutReallocatingWithinThePreparedLength)
{
    ToneEngine e;
    e.prepare(44100.0, 512.0);
    ASSERT_EQ(e.getOwnBuffer().getNumChannels(), 2);
    ASSERT_EQ(e.getOwnBuffer().getNumSamples(), 512);
    const float* const prepared = e.getOwnBuffer().getReadPointer(0);

    Noise noise;
    // Going to 0 and then back to 512 shows that a shorter block does not give up the storage.
    for (int n : {256, 0, 512, 1, 300})
    {
        juce::AudioSampleBuffer io = noiseBlock(noise, n);
        e.process(io);
        EXPECT_EQ(e.getOwnBuffer().getNumSamples(), n);
        if (n > 0)
        {
            EXPECT_EQ(e.getOwnBuffer().getReadPointer(0), prepared) << n;
        }
    }

    // A longer block than prepared grows the buffer before the copy: the whole block is
    // filtered, as a reference run shows.
    ToneEngine other;
    other.prepare(44100.0, 2048.0);
    ToneEngine grown;
    // With room for 64 samples, the 2048-sample block forces the buffer to grow inside process.
    grown.prepare(44100.0, 64.0);
    juce::AudioSampleBuffer a = noiseBlock(noise, 2048);
    juce::AudioSampleBuffer b(a);
    other.process(a);
    grown.process(b);
    EXPECT_EQ(grown.getOwnBuffer().getNumSamples(), 2048);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << c << " " << i;
}

// Reads channels 0 and 1 whatever the buffer holds, so it needs a stereo buffer; one without
// samples counts as finite.
bool allFinite(const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite(b.getSample(c, i)))
                return false;
    return true;
}

TEST(ToneEngine, PrepareClearsANaNFromTheFilters)
{
    ToneEngine e;
    e.prepare(44100.0, 128.0);
    juce::AudioSampleBuffer io(2, 128);
    io.clear();
    io.setSample(0, 3, nanValue);
    e.process(io);
    Noise noise;
    io = noiseBlock(noise, 128);
    e.process(io);
    // The input is clean by now, so a non-finite output comes from filter state. Without this
    // check, the finite blocks after prepare would prove nothing.
    ASSERT_FALSE(allFinite(io)) << "the NaN should have stayed in the filters";

    e.prepare(44100.0, 128.0);
    for (int block = 0; block < 4; ++block)
    {
        io = noiseBlock(noise, 128);
        e.process(io);
        EXPECT_TRUE(allFinite(io)) << block;
    }
}

TEST(ToneEngine, NaNControlsGiveTheDrySignalAndStayFinite)
{
    // mapClamped turns a NaN into 0: 0 dB gains, centres at 0 Hz (edges clamped) and a wet
    // mix of 0, so the output is the input.
    ToneEngine e;
    e.prepare(44100.0, 256.0);
    e.setBass(nanValue);
    e.setTreble(nanValue);
    e.setHarmonics(nanValue);
    Noise noise;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioSampleBuffer io = noiseBlock(noise, 256);
        const juce::AudioSampleBuffer in(io);
        e.process(io);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(io.getSample(c, i), in.getSample(c, i));
    }
    // The filters themselves stay finite and stable with those parameters.
    e.setHarmonics(1.0f);
    e.setHarmonics(nanValue);
    e.setHarmonics(1.0f);
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioSampleBuffer io = noiseBlock(noise, 256);
        e.process(io);
        ASSERT_TRUE(allFinite(io)) << block;
        ASSERT_LT(io.getMagnitude(0, 256), 100.0f) << block;
    }
}

TEST(ToneEngine, StaysStableAtLowAndHighRatesWithTheControlsAtTheirEnds)
{
    // At 8000 Hz the high shelf's centre of 12042 Hz lies far above half the sample rate, so
    // stability is tested outside the usual range.
    for (double rate : {8000.0, 22050.0, 192000.0})
    {
        ToneEngine e;
        e.prepare(rate, 512.0);
        e.setBass(1.0f);
        e.setTreble(1.0f);
        e.setHarmonics(1.0f);
        Noise noise;
        // 20 dB is a factor of 10, which takes 0.5 noise to about 5. The limit of 50 is there to
        // catch runaway growth, not to measure the gain.
        float peak = 0.0f;
        for (int block = 0; block < 200; ++block)
        {
            juce::AudioSampleBuffer io = noiseBlock(noise, 512);
            e.process(io);
            ASSERT_TRUE(allFinite(io)) << rate;
            peak = std::max(peak, io.getMagnitude(0, 512));
        }
        // 20 dB at most on a 0.5 peak noise, with room for the shelves' overlap.
        EXPECT_LT(peak, 50.0f) << rate;
    }
}

TEST(ToneEngine, SilenceAfterSignalFallsToExactZeroWithoutSubnormals)
{
    ToneEngine e;
    e.prepare(96000.0, 512.0);
    e.setBass(1.0f);
    e.setTreble(1.0f);
    Noise noise;
    juce::AudioSampleBuffer io = noiseBlock(noise, 512);
    e.process(io);
    bool silent = false;
    // Allows 2000 * 512 samples, about 10.7 s at 96 kHz, and stops at the first block that is zero
    // throughout.
    for (int block = 0; block < 2000 && !silent; ++block)
    {
        // process leaves its output in io, so without clearing it the decaying tail would be fed
        // back as input.
        io.clear();
        e.process(io);
        silent = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                // Checked on the way down as well as at the end, since a decaying tail passes
                // through the subnormal range unless it is cut to zero first.
                ASSERT_NE(std::fpclassify(io.getSample(c, i)), FP_SUBNORMAL) << block;
                silent = silent && io.getSample(c, i) == 0.0f;
            }
    }
    EXPECT_TRUE(silent);
}
} // namespace
