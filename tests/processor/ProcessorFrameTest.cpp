/*
 * Runs BrasswickAudioProcessor as a host would and checks its bus layouts, start-up mute, bypass,
 * gains, smoothing, output limit and independence from block length. Some tests call prepareToPlay
 * and push single blocks through Render::processBlockLikeHost to look at state in between; others
 * hand a whole signal and a rate to Render::render or renderWithBlockLengths. The start-up mute
 * shapes many of the checks: three silent blocks and one fade-in block, counted in blocks rather
 * than samples. Comparisons between two renders therefore use the same block length on both sides
 * or skip the first four blocks. Bus layouts are set before the render.
 */
#include <BrasswickAudioProcessor.h>

#include "support/Measure.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with exactly one input bus and one output bus, the form in which
// checkBusesLayoutSupported and setBusesLayout are exercised below.
Layout makeLayout(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

} // namespace

// Mono input may feed mono or stereo output, but stereo is not folded down to mono. An instance on
// which no layout was set reports two channels each way, so the tests that feed stereo need no
// setBusesLayout call.
TEST(ProcessorFrame, LayoutsAndIdentity)
{
    BrasswickAudioProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(p.checkBusesLayoutSupported(makeLayout(mono, mono)));
    EXPECT_TRUE(p.checkBusesLayoutSupported(makeLayout(mono, stereo)));
    EXPECT_TRUE(p.checkBusesLayoutSupported(makeLayout(stereo, stereo)));
    EXPECT_FALSE(p.checkBusesLayoutSupported(makeLayout(stereo, mono)));
    EXPECT_EQ(p.getTotalNumInputChannels(), 2);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(p.getName(), "Brasswick");
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_EQ(p.getNumPrograms(), 1);
}

TEST(ProcessorFrame, StartUpMuteThenFadeIn)
{
    for (const int n : {1, 64, 441})
    {
        // A new instance for each block length, so that the mute count starts afresh.
        BrasswickAudioProcessor p;
        p.dspBypassParam->setValue(1.0f); // the chain passes the signal unchanged
        p.prepareToPlay(44100.0, n);
        juce::AudioBuffer<float> block(2, n);
        for (int b = 0; b < 5; ++b)
        {
            // The block is processed in place, so it has to be refilled with the constant before
            // each pass.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(block.getWritePointer(c), 0.5f, n);
            Render::processBlockLikeHost(p, block);
            // The fade's gain grows by 1/n per sample in single precision, from 0.
            const float increment = 1.0f / static_cast<float>(n);
            // Summed step by step instead of computed as i / n: 1/441 has no exact float value,
            // and ASSERT_EQ needs the same accumulated rounding as the processor's own fade.
            float fadeGain = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                // Blocks 0 to 2 are silent, block 3 fades in and block 4 is at full level. With n
                // = 64, sample 32 of block 3 is 0.5 * 32/64 = 0.25; with n = 1 the whole fade is a
                // single sample at gain 0.
                const float expected = b < 3 ? 0.0f : b == 3 ? 0.5f * fadeGain : 0.5f;
                ASSERT_EQ(block.getSample(0, i), expected) << "block " << b << " sample " << i;
                ASSERT_EQ(block.getSample(1, i), block.getSample(0, i));
                fadeGain += increment;
            }
            if (b == 3)
            {
                // Checks the end of the fade against the closed form, independent of the running
                // sum: for n = 64 the last sample is 0.5 * 63/64 = 0.4921875, one step short of
                // full level.
                EXPECT_NEAR(block.getSample(0, n - 1),
                            0.5f * static_cast<float>(n - 1) / static_cast<float>(n), 1e-5f);
            }
        }
    }
}

TEST(ProcessorFrame, DspBypassIsBitExactApartFromTheMute)
{
    BrasswickAudioProcessor p;
    p.dspBypassParam->setValue(1.0f);
    p.valveBypassParam->setValue(1.0f);
    p.valveDriveParam->setValue(0.8f);
    const auto input =
        TestSignals::stereo(TestSignals::noise(1, 4000, 0.9f), TestSignals::noise(2, 4000, 0.9f));
    // Blocks of 100 samples put the mute at samples 0 to 299 and the fade at 300 to 399, so from
    // sample 400 on the input must come back unchanged. The strong drive set above would show if
    // the valve stage still touched the signal.
    const auto output = Render::render(p, input, 48000.0, 100);
    for (int c = 0; c < 2; ++c)
        for (int i = 400; i < 4000; ++i)
            ASSERT_EQ(output.getSample(c, i), input.getSample(c, i));
}

TEST(ProcessorFrame, MonoEqualsStereoBitExactly)
{
    const auto signal = TestSignals::noise(7, 6000, 0.7f);
    const auto configure = [](BrasswickAudioProcessor& p)
    {
        p.valveBypassParam->setValue(1.0f);
        p.valveDriveParam->setValue(0.6f);
        p.bassParam->setValue(0.9f);
    };

    BrasswickAudioProcessor stereo;
    configure(stereo);
    // Both channels carry the same signal, so this render can serve as the reference for either
    // output channel of the mono-input layouts.
    const auto stereoOut = Render::render(stereo, TestSignals::dualMono(signal), 44100.0, 256);

    BrasswickAudioProcessor monoMono;
    ASSERT_TRUE(
        monoMono.setBusesLayout(makeLayout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    configure(monoMono);
    const auto monoOut = Render::render(monoMono, TestSignals::toBuffer({signal}), 44100.0, 256);

    BrasswickAudioProcessor monoStereo;
    ASSERT_TRUE(monoStereo.setBusesLayout(
        makeLayout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    configure(monoStereo);
    const auto monoStereoOut = Render::render(monoStereo, TestSignals::toBuffer({signal}), 44100.0, 256);

    // The channel counts are asserted first because the loop reads channel 1 of the mono-in,
    // stereo-out render.
    ASSERT_EQ(monoOut.getNumChannels(), 1);
    ASSERT_EQ(monoStereoOut.getNumChannels(), 2);
    for (int i = 0; i < 6000; ++i)
    {
        ASSERT_EQ(monoOut.getSample(0, i), stereoOut.getSample(0, i)) << i;
        ASSERT_EQ(monoStereoOut.getSample(0, i), stereoOut.getSample(0, i)) << i;
        ASSERT_EQ(monoStereoOut.getSample(1, i), stereoOut.getSample(1, i)) << i;
    }
}

TEST(ProcessorFrame, SmootherRampLengthFollowsTheRate)
{
    struct Case
    {
        double rate;
        int steps;
    };
    // A rate of zero or below gives the ramp of 44100 Hz: 44100 * 0.01 s = 441 steps. For 22050 Hz
    // the product is 220.5, and the expected 220 shows that the fraction is cut off.
    for (const auto& c :
         {Case{0.0, 441}, Case{-5.0, 441}, Case{48000.0, 480}, Case{96000.0, 960}, Case{22050.0, 220}})
    {
        BrasswickAudioProcessor p;
        p.prepareToPlay(c.rate, 128);
        EXPECT_EQ(p.getDriveSmoother().getStepsToTarget(), c.steps) << c.rate;
        EXPECT_EQ(p.getInputGainSmoother().getStepsToTarget(), c.steps) << c.rate;
        EXPECT_FALSE(p.isSuspended());
    }
}

TEST(ProcessorFrame, DriveReachesTheEngineInFiveBlocksWhateverTheBlockLength)
{
    for (const int n : {0, 1, 32, 1024})
    {
        BrasswickAudioProcessor p;
        p.prepareToPlay(44100.0, n);
        p.valveDriveParam->setValue(1.0f);

        LinearSmoother reference(0.0f);
        reference.reset(44100.0, 0.01);
        reference.setValue(1.0f);

        // Each block hands one smoother value to the engine and then moves on by 128 steps,
        // whatever n is, so block b (from 0) sees value number 1 + 129 * b. The fourth block gets
        // value 388 of a 441-step ramp, still below the target. The fifth would get value 517,
        // past the end of the ramp, hence exactly 1.
        const int stepsBefore[] = {1, 130, 259, 388};
        int taken = 0;
        juce::AudioBuffer<float> block(2, n);
        for (int b = 0; b < 4; ++b)
        {
            float expected = 0.0f;
            // Advances by one value per block: after the first block taken is 129, and the second
            // one needs value 130.
            while (taken < stepsBefore[b])
            {
                expected = reference.getNextValue();
                ++taken;
            }
            block.clear();
            Render::processBlockLikeHost(p, block);
            EXPECT_EQ(p.getValveEngine().getDrive(), expected) << "block " << b + 1 << " n " << n;
            EXPECT_LT(expected, 1.0f);
            for (int extra = 0; extra < 128; ++extra, ++taken)
                reference.getNextValue();
        }
        block.clear();
        Render::processBlockLikeHost(p, block);
        EXPECT_EQ(p.getValveEngine().getDrive(), 1.0f) << "n " << n;
    }
}

TEST(ProcessorFrame, ZeroLengthBlockCountsForTheMute)
{
    BrasswickAudioProcessor p;
    p.prepareToPlay(44100.0, 64);
    // The counter stands at -2 after a prepare and moves up by one per block, even when the block
    // holds no samples.
    EXPECT_EQ(p.getMuteCounter(), -2);
    juce::AudioBuffer<float> empty(2, 0);
    Render::processBlockLikeHost(p, empty);
    EXPECT_EQ(p.getMuteCounter(), -1);
}

TEST(ProcessorFrame, InputAndOutputGainScaleTheSignal)
{
    const auto input = TestSignals::dualMono(TestSignals::sine(1000.0, 44100.0, 44100, 0.1f));
    BrasswickAudioProcessor unity;
    const auto reference = Render::render(unity, input, 44100.0, 512);

    // One gain at a time is set to the normalised value 0.5 while the other keeps its default;
    // both must scale the reference by the same factor. The input peaks at only 0.1 to stay away
    // from the 1.5 output limit.
    for (auto member : {&BrasswickAudioProcessor::inputGainParam, &BrasswickAudioProcessor::outputGainParam})
    {
        BrasswickAudioProcessor halved;
        (halved.*member)->setValue(0.5f);
        const auto output = Render::render(halved, input, 44100.0, 512);
        // Starts long after the mute and fade end at 4 * 512 = 2048 samples.
        for (int i = 20000; i < 44100; i += 97)
            ASSERT_NEAR(output.getSample(0, i), reference.getSample(0, i) * 0.4352753f, 1e-6f) << i;
    }
}

TEST(ProcessorFrame, SafetyClipperBoundsTheOutput)
{
    BrasswickAudioProcessor p;
    // The input is twice the limit, so the settled output must sit at 1.5, while the peak check
    // also covers the way there.
    const auto input = TestSignals::dualMono(TestSignals::constant(3.0f, 20000));
    const auto output = Render::render(p, input, 44100.0, 256);
    EXPECT_LE(Measure::peak(output, 0, 0, 20000), 1.5f);
    EXPECT_NEAR(output.getSample(0, 19999), 1.5f, 1e-3f);
}

TEST(ProcessorFrame, OutputStaysFiniteAndBoundedForWildInput)
{
    BrasswickAudioProcessor p;
    p.valveBypassParam->setValue(1.0f);
    p.valveDriveParam->setValue(1.0f);
    p.harmonicsParam->setValue(1.0f);
    p.bassParam->setValue(1.0f);
    p.trebleParam->setValue(1.0f);
    auto input = TestSignals::dualMono(TestSignals::noise(3, 48000, 1e6f));
    // With these block lengths sample 100 falls in the third block (samples 8 to 519), which is
    // still muted. What the checks can catch is therefore an infinity that lingers in the
    // processor's state and spoils later blocks.
    input.setSample(0, 100, std::numeric_limits<float>::infinity());
    const auto output = Render::renderWithBlockLengths(p, input, 48000.0, {1, 7, 512, 4096, 33});
    EXPECT_TRUE(Measure::allFinite(output));
    EXPECT_LE(Measure::peak(output, 0, 200, 40000), 1.5f);
}

// With the controls still, everything but the mute (which counts blocks) runs per sample, so
// the output must not depend on how the host cuts the stream into blocks. Below about 41 kHz
// the enhancer's low-pass fades in over the first block, whose length shapes that fade and
// what the recursive stages after it remember: there every render starts with the
// reference's block length.
TEST(ProcessorFrame, OutputIsIndependentOfTheBlockLengthAcrossRatesAndLayouts)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const Layout layouts[] = {makeLayout(mono, mono), makeLayout(mono, stereo), makeLayout(stereo, stereo)};
    const int length = 24000;
    const int referenceBlockLength = 64;
    // Four blocks of mute and fade take at most 4 * 4096 = 16384 samples; the extra 64 allow for
    // the shorter first block used at low rates. The comparison starts at 16448 and covers the
    // remaining 7552 samples.
    const int afterLongestMute = referenceBlockLength + 4 * 4096;
    const auto left = TestSignals::noise(21, length, 0.6f);
    const auto right = TestSignals::noise(22, length, 0.6f);

    const auto renderWith = [&](const Layout& layout, double rate, int blockLength)
    {
        BrasswickAudioProcessor p;
        // EXPECT and not ASSERT, because a fatal assertion returns void and this lambda returns a
        // buffer.
        EXPECT_TRUE(p.setBusesLayout(layout));
        p.valveBypassParam->setValue(1.0f);
        p.valveDriveParam->setValue(0.7f);
        p.valveBiasParam->setValue(0.4f);
        p.harmonicsParam->setValue(0.6f);
        const auto input = layout.getMainInputChannelSet() == mono ? TestSignals::toBuffer({left})
                                                                   : TestSignals::stereo(left, right);
        std::vector<int> blockLengths{blockLength};
        if (rate < 41000.0)
        {
            // Enough entries to span the whole signal, so that the reference length is used for
            // the first block alone. For 441 there are 2 + 24000 / 441 = 56 entries, and 64 + 55 *
            // 441 = 24319 covers the 24000 samples.
            blockLengths.assign(2 + length / blockLength, blockLength);
            blockLengths.front() = referenceBlockLength;
        }
        return Render::renderWithBlockLengths(p, input, rate, blockLengths);
    };

    for (const auto& layout : layouts)
        for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0})
        {
            const auto reference = renderWith(layout, rate, referenceBlockLength);
            // Two infinite samples would compare equal below, so the reference has to be finite
            // for the comparison to mean anything.
            ASSERT_TRUE(Measure::allFinite(reference));
            for (const int blockLength : {1, 7, 441, 4096})
            {
                const auto out = renderWith(layout, rate, blockLength);
                for (int c = 0; c < out.getNumChannels(); ++c)
                    for (int i = afterLongestMute; i < length; ++i)
                        ASSERT_EQ(out.getSample(c, i), reference.getSample(c, i))
                            << "rate " << rate << ", block " << blockLength << ", channels in "
                            << layout.getMainInputChannels() << " out " << layout.getMainOutputChannels()
                            << ", channel " << c << ", sample " << i;
            }
        }
}
