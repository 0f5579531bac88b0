/*
 * Checks that neither bad samples nor earlier playback leave traces in the processor, and that the
 * host's bypass call passes the input through. Most tests render the same probe through two
 * instances that differ in one respect, such as a NaN replaced by zero or a different playing
 * history, and demand identical samples. The history tests render twice on one instance, relying
 * on the second Render::render to prepare it again at the given rate and block length. Parameters
 * are set before the render they apply to.
 */
#include <BrasswickAudioProcessor.h>

#include "support/Measure.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Valve stage on, away from every default, triode.
void setPlayingSettings(BrasswickAudioProcessor& p)
{
    // The value 1 switches the valve stage in and 0 takes it out, the reverse of what the
    // parameter's name suggests.
    p.valveBypassParam->setValue(1.0f);
    p.valveModeParam->setValue(1.0f);
    p.valveDriveParam->setValue(0.6f);
    p.valveBiasParam->setValue(0.3f);
    p.harmonicsParam->setValue(0.5f);
    p.bassParam->setValue(0.6f);
    p.trebleParam->setValue(0.4f);
    p.inputGainParam->setValue(0.9f);
}

// Compares exactly, without tolerance, over the channels of expected, so actual needs at least as
// many. The first mismatch is fatal only to this helper: the assertion returns from here and the
// calling test carries on. The what text tells the calls apart in the message.
void expectSameSamples(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                       const char* what)
{
    ASSERT_EQ(actual.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ(actual.getSample(c, i), expected.getSample(c, i))
                << what << ", channel " << c << ", sample " << i;
}

// Long enough for every ramp, glide and crossfade to reach its target.
constexpr int settleLength = 24000;
} // namespace

// A NaN sample would pass both clippers and stay in the recursive filters for good.
TEST(Robustness, NaNInputSampleIsTreatedAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const int length = 20000;
    const auto sine = TestSignals::sine(440.0, 44100.0, length, 0.5f);
    auto withNaN = TestSignals::dualMono(sine);
    auto withZero = TestSignals::dualMono(sine);
    // Puts one bad sample in each channel at different times, so that the other channel is clean
    // at that moment. With blocks of 256, sample 5000 is at offset 136 of its block and sample
    // 7003 at offset 91; both come well after the mute and fade end at sample 1024.
    for (const auto& [channel, at] : {std::pair{0, 5000}, std::pair{1, 7003}})
    {
        withNaN.setSample(channel, at, nan);
        withZero.setSample(channel, at, 0.0f);
    }

    for (const bool valveOn : {false, true})
    {
        BrasswickAudioProcessor a;
        BrasswickAudioProcessor b;
        for (auto* p : {&a, &b})
        {
            setPlayingSettings(*p);
            // Has to follow setPlayingSettings, which switches the valve stage on.
            p->valveBypassParam->setValue(valveOn ? 1.0f : 0.0f);
        }
        const auto out = Render::render(a, withNaN, 44100.0, 256);
        const auto reference = Render::render(b, withZero, 44100.0, 256);
        // Counts instead of asserting per sample, so that a NaN spreading through the output gives
        // one failure with its extent rather than thousands of messages.
        int nonFinite = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                nonFinite += std::isfinite(out.getSample(c, i)) ? 0 : 1;
        EXPECT_EQ(nonFinite, 0) << "valve " << valveOn;
        // Looks inside the engine as well, since finite output alone does not prove that its
        // stored state is finite.
        EXPECT_TRUE(a.getValveEngine().hasFiniteState()) << "valve " << valveOn;
        expectSameSamples(out, reference, valveOn ? "valve on" : "valve off");
    }
}

// The framework's default bypass clears the outputs above the input count.
TEST(Robustness, HostBypassPassesTheInputToEveryOutput)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    for (const auto& [in, out] : {std::pair{mono, mono}, std::pair{mono, stereo}, std::pair{stereo, stereo}})
    {
        BrasswickAudioProcessor p;
        Layout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        ASSERT_TRUE(p.setBusesLayout(layout));
        p.prepareToPlay(44100.0, 512);

        const int numIn = in.size();
        // The buffer is shared by input and output, so it needs the larger of the two counts: two
        // channels for mono in and stereo out.
        const int numChannels = std::max(numIn, out.size());
        const auto left = TestSignals::sine(440.0, 44100.0, 512, 0.5f);
        const auto right = TestSignals::noise(5, 512, 0.5f);
        juce::AudioBuffer<float> buffer(numChannels, 512);
        // Leaves channel 1 silent in the mono-in, stereo-out case, so it can match the left signal
        // only if the bypass copies it there.
        buffer.clear();
        buffer.copyFrom(0, 0, left.data(), 512);
        if (numIn == 2)
            buffer.copyFrom(1, 0, right.data(), 512);

        juce::MidiBuffer midi;
        // Called right after the prepare and compared from sample 0 on: the bypass path has
        // neither the start-up mute nor the fade.
        p.processBlockBypassed(buffer, midi);
        for (int c = 0; c < numChannels; ++c)
        {
            // Channel 1 has a signal of its own only with stereo input; with mono input both
            // outputs must carry the left one.
            const auto& expected = c == 1 && numIn == 2 ? right : left;
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(buffer.getSample(c, i), expected[static_cast<size_t>(i)])
                    << "layout " << numIn << " in, " << out.size() << " out, channel " << c << ", sample "
                    << i;
        }
    }
}

// After a prepare, the same settings (with every ramp at its target) and the same input give
// the same output, whatever played before and at whichever rate and block length.
TEST(Robustness, APrepareForgetsWhatPlayedBefore)
{
    const auto loud = TestSignals::stereo(TestSignals::noise(41, settleLength, 0.9f),
                                          TestSignals::noise(42, settleLength, 0.9f));
    const auto quiet = TestSignals::dualMono(TestSignals::sine(220.0, 44100.0, settleLength, 0.5f));

    // Other settings and a loud signal first, then the playing settings until they settle.
    const auto playedLoud = [&](double rate, int blockLength)
    {
        // Held by pointer because a juce::AudioProcessor can be neither copied nor moved out of
        // the lambda.
        auto p = std::make_unique<BrasswickAudioProcessor>();
        p->valveBypassParam->setValue(1.0f);
        p->valveDriveParam->setValue(1.0f);
        p->valveBiasParam->setValue(0.9f);
        p->harmonicsParam->setValue(1.0f);
        p->trebleParam->setValue(0.1f);
        Render::render(*p, loud, rate, blockLength);
        // The second loud render lets the ramps travel from the strong settings to the playing
        // ones. Without it the two instances would enter the probe with ramps at different points,
        // and equality could not be expected.
        setPlayingSettings(*p);
        Render::render(*p, loud, rate, blockLength);
        return p;
    };
    const auto playedQuiet = [&](double rate, int blockLength)
    {
        auto p = std::make_unique<BrasswickAudioProcessor>();
        setPlayingSettings(*p);
        Render::render(*p, quiet, rate, blockLength);
        return p;
    };

    const auto probe =
        TestSignals::stereo(TestSignals::noise(43, 6000, 0.6f), TestSignals::noise(44, 6000, 0.3f));
    struct Case
    {
        double rate;
        int blockLength;
    };
    // The first case repeats the rate and block length that a already ran at, while b has to
    // change both. The other two cases are new to both instances, one going up in rate and one
    // going down.
    for (const auto& next : {Case{48000.0, 256}, Case{96000.0, 100}, Case{22050.0, 1024}})
    {
        const auto a = playedLoud(48000.0, 256);
        const auto b = playedQuiet(44100.0, 64);
        const auto outA = Render::render(*a, probe, next.rate, next.blockLength);
        const auto outB = Render::render(*b, probe, next.rate, next.blockLength);
        // Infinities of the same sign compare equal, so equality alone would not rule out a shared
        // blow-up.
        ASSERT_TRUE(Measure::allFinite(outA));
        SCOPED_TRACE(::testing::Message() << "rate " << next.rate << ", block " << next.blockLength);
        expectSameSamples(outA, outB, "after a prepare");
    }
}

// Nothing of an earlier signal leaks into the next render, at the same or at a new rate.
TEST(Robustness, SilenceAfterAPrepareIsSilence)
{
    const auto sine = TestSignals::dualMono(TestSignals::sine(220.0, 44100.0, settleLength, 0.5f));
    // At 512 samples per block the mute and fade cover the first 2048 samples, which leaves 2362
    // samples where a leftover tail could be heard.
    const auto silence = TestSignals::dualMono(TestSignals::constant(0.0f, 4410));
    for (const bool valveOn : {false, true})
        for (const double rate : {44100.0, 96000.0})
        {
            BrasswickAudioProcessor p;
            setPlayingSettings(p);
            p.valveBypassParam->setValue(valveOn ? 1.0f : 0.0f);
            Render::render(p, sine, 44100.0, 512);
            const auto out = Render::render(p, silence, rate, 512);
            EXPECT_EQ(std::max(Measure::peak(out, 0, 0, 4410), Measure::peak(out, 1, 0, 4410)), 0.0f)
                << "valve " << valveOn << ", rate " << rate;
        }
}

// A second prepare at a new rate and block length reaches the engines, the meters and the
// enhancer's dynamics: the result equals that of an instance that only ever ran at the new
// rate, and differs from what the old rate gives.
TEST(Robustness, ASecondPrepareAtANewRateReachesEveryStage)
{
    const auto warmUp = TestSignals::dualMono(TestSignals::noise(51, settleLength, 0.5f));
    const auto probe =
        TestSignals::stereo(TestSignals::noise(52, 8000, 0.7f), TestSignals::noise(53, 8000, 0.2f));
    // Renders a warm-up and then the probe on the same instance. The instance is returned with the
    // output so that its meters and dynamics can be read afterwards, in the state the probe left
    // them.
    const auto run = [&](double firstRate, int firstBlock, double secondRate, int secondBlock)
    {
        auto p = std::make_unique<BrasswickAudioProcessor>();
        setPlayingSettings(*p);
        Render::render(*p, warmUp, firstRate, firstBlock);
        auto out = Render::render(*p, probe, secondRate, secondBlock);
        return std::pair{std::move(p), std::move(out)};
    };

    // The moved instance changes rate between its renders. It must match the one that ran at 96
    // kHz throughout and differ from the one that stayed at 44.1 kHz. All three use the same block
    // length for the probe, so the mute covers the same samples in each.
    const auto [moved, movedOut] = run(44100.0, 64, 96000.0, 333);
    const auto [onlyNew, onlyNewOut] = run(96000.0, 333, 96000.0, 333);
    const auto [stayed, stayedOut] = run(44100.0, 64, 44100.0, 333);

    expectSameSamples(movedOut, onlyNewOut, "moved to 96 kHz against only 96 kHz");
    // Rules out that the two renders agree merely because both are silent.
    EXPECT_GT(Measure::peak(movedOut, 0, 0, 8000), 0.1f);
    bool differs = false;
    for (int i = 0; i < 8000 && !differs; ++i)
        differs = movedOut.getSample(0, i) != stayedOut.getSample(0, i);
    EXPECT_TRUE(differs);

    const auto metersOf = [](const BrasswickAudioProcessor& p)
    {
        const auto& out = p.getOutputLevelMeter();
        const auto& valve = p.getValveLevelMeter();
        // Gathers the coefficients so that one comparison covers them all: equality needs all four
        // to match, inequality just one that differs.
        return std::array<float, 4>{out.getAttackCoefficient(), out.getReleaseCoefficient(),
                                    valve.getAttackCoefficient(), valve.getReleaseCoefficient()};
    };
    EXPECT_EQ(metersOf(*moved), metersOf(*onlyNew));
    EXPECT_NE(metersOf(*moved), metersOf(*stayed));

    const auto& dynamics = moved->getValveEngine().circuit.getEnhancer().getDynamics();
    const auto& freshDynamics = onlyNew->getValveEngine().circuit.getEnhancer().getDynamics();
    const auto& oldDynamics = stayed->getValveEngine().circuit.getEnhancer().getDynamics();
    // The hold length shows which rate the dynamics were prepared for. The envelope, peak and gain
    // below are running state, equal only if both instances also went through the probe in step.
    EXPECT_EQ(dynamics.getHoldLength(), freshDynamics.getHoldLength());
    EXPECT_NE(dynamics.getHoldLength(), oldDynamics.getHoldLength());
    EXPECT_EQ(dynamics.getEnvelopeLeft(), freshDynamics.getEnvelopeLeft());
    EXPECT_EQ(dynamics.getPeakRight(), freshDynamics.getPeakRight());
    EXPECT_EQ(dynamics.getGainRight(), freshDynamics.getGainRight());
}
