#include <BrasswickAudioProcessor.h>

#include "support/Measure.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout makeLayout(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

} // namespace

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
    EXPECT_EQ(p.getProgramName(0), "Default");
}

// The LV2 wrapper passes a value to the host only when its listener hears of it; the other
// wrappers ask for values themselves and are told nothing extra.
TEST(ProcessorFrame, AnnouncesEveryValueToTheLv2WrapperAfterPrepareAndRestore)
{
    struct Heard : juce::AudioProcessorListener
    {
        std::map<int, float> values;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            values[index] = value;
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // A state that sets Bass and, with Treble's attribute misspelt, leaves Treble alone.
    juce::MemoryBlock state;
    {
        BrasswickAudioProcessor source;
        source.bassParam->setValue(0.6f);
        source.getStateInformation(state);
        std::string bytes(static_cast<const char*>(state.getData()), state.getSize());
        const auto at = bytes.find(" Treble=");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 1] = 't';
        state.replaceAll(bytes.data(), bytes.size());
    }

    for (const auto wrapper : {juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3})
    {
        SCOPED_TRACE(juce::AudioProcessor::getWrapperTypeDescription(wrapper));
        // As the format wrappers create the processor.
        juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
        BrasswickAudioProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ(p.wrapperType, wrapper);

        Heard heard;
        p.addListener(&heard);
        p.prepareToPlay(48000.0, 256);
        const size_t expected = wrapper == juce::AudioProcessor::wrapperType_LV2 ? 10 : 0;
        EXPECT_EQ(heard.values.size(), expected);
        if (expected > 0)
        {
            EXPECT_EQ(heard.values[4], 0.25f);
            EXPECT_EQ(heard.values[8], 1.0f);
        }

        heard.values.clear();
        p.trebleParam->setValue(0.1f); // not in the state, so the restore leaves it
        p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        // Every host hears what the restore sets; LV2 also hears the value it left.
        EXPECT_EQ(heard.values.size(), expected > 0 ? 10u : 9u);
        EXPECT_EQ(heard.values[4], 0.6f);
        EXPECT_EQ(heard.values.count(5), expected > 0 ? 1u : 0u);
        p.removeListener(&heard);
    }
}

TEST(ProcessorFrame, StartUpMuteThenFadeIn)
{
    for (const int n : {1, 64, 441})
    {
        BrasswickAudioProcessor p;
        p.dspBypassParam->setValue(1.0f); // the chain passes the signal unchanged
        p.prepareToPlay(44100.0, n);
        juce::AudioBuffer<float> block(2, n);
        for (int b = 0; b < 5; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(block.getWritePointer(c), 0.5f, n);
            Render::processBlockLikeHost(p, block);
            // The fade's gain grows by 1/n per sample in single precision, from 0.
            const float increment = 1.0f / static_cast<float>(n);
            float fadeGain = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                const float expected = b < 3 ? 0.0f : b == 3 ? 0.5f * fadeGain : 0.5f;
                ASSERT_EQ(block.getSample(0, i), expected) << "block " << b << " sample " << i;
                ASSERT_EQ(block.getSample(1, i), block.getSample(0, i));
                fadeGain += increment;
            }
            if (b == 3)
            {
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

        const int stepsBefore[] = {1, 130, 259, 388};
        int taken = 0;
        juce::AudioBuffer<float> block(2, n);
        for (int b = 0; b < 4; ++b)
        {
            float expected = 0.0f;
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

    for (auto member : {&BrasswickAudioProcessor::inputGainParam, &BrasswickAudioProcessor::outputGainParam})
    {
        BrasswickAudioProcessor halved;
        (halved.*member)->setValue(0.5f);
        const auto output = Render::render(halved, input, 44100.0, 512);
        for (int i = 20000; i < 44100; i += 97)
            ASSERT_NEAR(output.getSample(0, i), reference.getSample(0, i) * 0.4352753f, 1e-6f) << i;
    }
}

TEST(ProcessorFrame, SafetyClipperBoundsTheOutput)
{
    BrasswickAudioProcessor p;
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
    const int afterLongestMute = referenceBlockLength + 4 * 4096;
    const auto left = TestSignals::noise(21, length, 0.6f);
    const auto right = TestSignals::noise(22, length, 0.6f);

    const auto renderWith = [&](const Layout& layout, double rate, int blockLength)
    {
        BrasswickAudioProcessor p;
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
            blockLengths.assign(2 + length / blockLength, blockLength);
            blockLengths.front() = referenceBlockLength;
        }
        return Render::renderWithBlockLengths(p, input, rate, blockLengths);
    };

    for (const auto& layout : layouts)
        for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0})
        {
            const auto reference = renderWith(layout, rate, referenceBlockLength);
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

namespace
{
struct MeterLevels
{
    float outputLeft, outputRight, valveLeft, valveRight;
    bool operator==(const MeterLevels& o) const
    {
        return outputLeft == o.outputLeft && outputRight == o.outputRight && valveLeft == o.valveLeft &&
               valveRight == o.valveRight;
    }
};

MeterLevels metersAfterRender(BrasswickAudioProcessor& p, const juce::AudioBuffer<float>& input,
                              juce::AudioBuffer<float>* output = nullptr)
{
    const auto out = Render::render(p, input, 48000.0, 480);
    if (output != nullptr)
        *output = out;
    const auto& o = p.getOutputLevelMeter();
    const auto& v = p.getValveLevelMeter();
    return {o.getLevel(0), o.getLevel(1), v.getLevel(0), v.getLevel(1)};
}
} // namespace

// The meters read the chain after the tone section, before the final clip and the output gain.
TEST(ProcessorFrame, MetersTapTheChainAfterTheToneSectionBeforeTheOutputGain)
{
    constexpr int length = 48000;
    const auto input = TestSignals::stereo(TestSignals::sine(200.0, 48000.0, length, 0.3f),
                                           TestSignals::sine(200.0, 48000.0, length, 0.1f));
    BrasswickAudioProcessor plain;
    const MeterLevels reference = metersAfterRender(plain, input);
    EXPECT_NEAR(reference.outputRight / reference.outputLeft, 1.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(reference.valveRight / reference.valveLeft, 1.0f / 3.0f, 1e-3f);

    BrasswickAudioProcessor quieterOut;
    quieterOut.outputGainParam->setValue(0.5f);
    juce::AudioBuffer<float> output;
    EXPECT_TRUE(metersAfterRender(quieterOut, input, &output) == reference) << "output gain moved the meters";

    BrasswickAudioProcessor quieterIn;
    quieterIn.inputGainParam->setValue(0.5f);
    const MeterLevels in = metersAfterRender(quieterIn, input);
    EXPECT_NEAR(in.outputLeft / reference.outputLeft, 0.4352753f, 1e-3f);
    EXPECT_NEAR(in.valveLeft / reference.valveLeft, 0.4352753f, 1e-3f);

    BrasswickAudioProcessor moreBass;
    moreBass.bassParam->setValue(1.0f);
    const MeterLevels bass = metersAfterRender(moreBass, input);
    EXPECT_GT(bass.outputLeft / reference.outputLeft, 1.2f) << "the tone section did not reach the meters";
    EXPECT_GT(bass.valveRight / reference.valveRight, 1.2f);

    // A bass boost of 12 dB lifts a sine of 0.45 above the final clip: the meters still
    // scale with the input, so they read the signal before that clip.
    const auto loudSine = TestSignals::dualMono(TestSignals::sine(100.0, 48000.0, length, 0.45f));
    const auto halfSine = TestSignals::dualMono(TestSignals::sine(100.0, 48000.0, length, 0.225f));
    BrasswickAudioProcessor loud;
    loud.bassParam->setValue(1.0f);
    const MeterLevels high = metersAfterRender(loud, loudSine, &output);
    EXPECT_LE(Measure::peak(output, 0, 0, length), 1.5f);
    BrasswickAudioProcessor half;
    half.bassParam->setValue(1.0f);
    const MeterLevels low = metersAfterRender(half, halfSine, &output);
    EXPECT_GT(2.0f * Measure::peak(output, 0, length / 2, length / 2), 1.6f)
        << "the final clip is not reached";
    EXPECT_NEAR(high.outputLeft / low.outputLeft, 2.0f, 1e-3f);
    EXPECT_NEAR(high.valveRight / low.valveRight, 2.0f, 1e-3f);
}

// The safety clip at 1.5 comes after the input gain and before both engines: inputs beyond it
// give the same output whatever their size, and a gain that brings them below it acts first.
TEST(ProcessorFrame, InputGainThenTheFirstClipBeforeTheEngines)
{
    constexpr int length = 24000;
    auto square = [](float amplitude)
    {
        std::vector<float> s(static_cast<size_t>(length));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (i / 120) % 2 == 0 ? amplitude : -amplitude;
        return TestSignals::dualMono(s);
    };

    for (const bool valveOn : {false, true})
    {
        SCOPED_TRACE(valveOn ? "valve stage on" : "valve stage off");
        auto make = [valveOn](float inputGain)
        {
            auto p = std::make_unique<BrasswickAudioProcessor>();
            p->valveBypassParam->setValue(valveOn ? 1.0f : 0.0f);
            p->valveDriveParam->setValue(1.0f);
            p->inputGainParam->setValue(inputGain);
            return p;
        };

        const auto atClip = Render::render(*make(1.0f), square(1.5f), 48000.0, 480);
        const auto beyond = Render::render(*make(1.0f), square(6.0f), 48000.0, 480);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(beyond.getSample(0, i), atClip.getSample(0, i)) << i;

        // 3.0 at the gain 0.4352753 stays below the clip; clipped first it would be 0.65.
        const auto gainedLoud = Render::render(*make(0.5f), square(3.0f), 48000.0, 480);
        const auto preGained = Render::render(*make(1.0f), square(3.0f * 0.4352753f), 48000.0, 480);
        for (int i = length / 2; i < length; ++i)
            ASSERT_NEAR(gainedLoud.getSample(0, i), preGained.getSample(0, i), 1e-3f) << i;
    }
}
