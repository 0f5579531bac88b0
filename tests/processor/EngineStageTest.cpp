/*
 * Renders test sines through the whole processor and measures what its controls do to the sound.
 * Most tests fill in a Settings value, render one second of tone through a fresh processor and
 * compare tone amplitudes in the second half, which leaves the first half for settling. The last
 * two tests change the valve mode or reload a state between blocks of a running render and look
 * for steps or thumps in the output.
 */
#include <BrasswickAudioProcessor.h>

#include "support/Measure.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
constexpr int length = 44100;
constexpr int settledStart = 22050; // whole periods of 1 kHz from here to the end
constexpr float minus12dBFS = 0.25118864f;

// The defaults are the neutral point of the tests: valve stage on without drive, both gains at
// full, bass at 0.25 and treble at 0.75. A test changes the fields it is about.
struct Settings
{
    float drive = 0.0f;
    float valveMode = 0.0f;
    bool valveOn = true;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float bass = 0.25f;
    float treble = 0.75f;
    bool dspBypass = false;
};

// Each call builds a new processor, so no state carries over from one render to the next. Both
// channels get the same sine at -12 dBFS.
juce::AudioBuffer<float> renderSine(const Settings& s, double frequency = 1000.0)
{
    BrasswickAudioProcessor p;
    p.valveDriveParam->setValue(s.drive);
    p.valveModeParam->setValue(s.valveMode);
    p.valveBypassParam->setValue(s.valveOn ? 1.0f : 0.0f);
    p.inputGainParam->setValue(s.inputGain);
    p.outputGainParam->setValue(s.outputGain);
    p.bassParam->setValue(s.bass);
    p.trebleParam->setValue(s.treble);
    p.dspBypassParam->setValue(s.dspBypass ? 1.0f : 0.0f);
    const auto input = TestSignals::dualMono(TestSignals::sine(frequency, rate, length, minus12dBFS));
    return Render::render(p, input, rate, blockSize);
}

// k = 1 is the fundamental itself; k = 3 with the default fundamental measures 3000 Hz.
double harmonic(const juce::AudioBuffer<float>& out, int k, double fundamental = 1000.0)
{
    return Measure::toneAmplitude(out, 0, settledStart, length - settledStart, fundamental * k, rate);
}

// The window lasts half a second, so 200 Hz (100 periods) and 9 kHz (4500 periods) are also
// measured over whole periods.
double level(const juce::AudioBuffer<float>& out, double frequency)
{
    return Measure::toneAmplitude(out, 0, settledStart, length - settledStart, frequency, rate);
}

// The largest sample-to-sample step over a range of a render.
float largestStep(const juce::AudioBuffer<float>& out, int start, int end)
{
    float largest = 0.0f;
    // The first pair compared is start and start + 1, so a step into the range from before it is
    // not counted.
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = start + 1; i < end; ++i)
            largest = std::max(largest, std::abs(out.getSample(c, i) - out.getSample(c, i - 1)));
    return largest;
}
} // namespace

TEST(EngineStage, HarmonicsGrowWithDrive)
{
    // Starts below zero so that the first drive passes with any ratio. After that each ratio must
    // beat the last by 20 percent: 0.010 has to be followed by more than 0.012.
    double previousDistortion = -1.0;
    for (const float drive : {0.0f, 0.5f, 1.0f})
    {
        Settings s;
        s.drive = drive;
        const auto out = renderSine(s);
        ASSERT_TRUE(Measure::allFinite(out));
        const double distortion = harmonic(out, 2) + harmonic(out, 3) + harmonic(out, 5);
        const double relative = distortion / harmonic(out, 1);
        EXPECT_GT(relative, previousDistortion * 1.2) << "drive " << drive;
        previousDistortion = relative;
    }
}

TEST(EngineStage, TriodeAndPentodeHaveDifferentHarmonicBalance)
{
    Settings pentode;
    pentode.drive = 0.7f;
    Settings triode = pentode;
    triode.valveMode = 1.0f;
    const auto a = renderSine(pentode);
    const auto b = renderSine(triode);
    // The ratio of second to third harmonic does not depend on output level, so a mere loudness
    // difference between the modes cannot pass.
    const double balanceA = harmonic(a, 2) / harmonic(a, 3);
    const double balanceB = harmonic(b, 2) / harmonic(b, 3);
    EXPECT_GT(std::abs(Measure::toDb(balanceA) - Measure::toDb(balanceB)), 1.0)
        << "pentode H2/H3 " << balanceA << ", triode " << balanceB;
}

TEST(EngineStage, ValveStageOffAndDspBypassSkipWhatTheyShould)
{
    Settings off;
    off.valveOn = false;
    off.drive = 1.0f;
    const auto toneOnly = renderSine(off);
    // The tone stage is linear: without the valve stage no harmonics appear.
    EXPECT_LT(harmonic(toneOnly, 3) / harmonic(toneOnly, 1), 1e-4);

    Settings bypass = off;
    // The copy keeps full drive and the valve stage is switched on again, so exact equality with
    // the input shows that the bypass skips the valve stage too.
    bypass.dspBypass = true;
    bypass.valveOn = true;
    const auto bypassed = renderSine(bypass);
    const auto input = TestSignals::sine(1000.0, rate, length, minus12dBFS);
    for (int i = settledStart; i < length; ++i)
        ASSERT_EQ(bypassed.getSample(0, i), input[static_cast<size_t>(i)]);
}

TEST(EngineStage, GainAndToneControlsMoveTheLevelTheExpectedWay)
{
    const Settings neutral;
    const auto reference = renderSine(neutral);

    Settings lowerInput;
    lowerInput.inputGain = 0.5f;
    EXPECT_LT(Measure::toDb(level(renderSine(lowerInput), 1000.0) / level(reference, 1000.0)), -3.0);

    Settings lowerOutput;
    lowerOutput.outputGain = 0.5f;
    // Half travel is not half amplitude: 0.5 on the control gives a factor of about 0.435, roughly
    // -7.2 dB.
    EXPECT_NEAR(level(renderSine(lowerOutput), 1000.0) / level(reference, 1000.0), 0.4352753, 1e-3);

    Settings moreBass;
    moreBass.bass = 1.0f;
    Settings lessBass;
    lessBass.bass = 0.0f;
    EXPECT_GT(
        Measure::toDb(level(renderSine(moreBass, 200.0), 200.0) / level(renderSine(lessBass, 200.0), 200.0)),
        3.0);

    Settings moreTreble;
    moreTreble.treble = 1.0f;
    Settings lessTreble;
    lessTreble.treble = 0.0f;
    EXPECT_GT(Measure::toDb(level(renderSine(moreTreble, 9000.0), 9000.0) /
                            level(renderSine(lessTreble, 9000.0), 9000.0)),
              3.0);
}

// A Valve Mode switch and a state reload in the middle of a stream keep the output finite
// and free of steps much larger than the signal's own. (A prepare is a fresh start instead.)
TEST(EngineStage, MidStreamChangesStayFiniteAndContinuous)
{
    enum class Event
    {
        valveModeSwitch,
        reload
    };
    for (const auto event : {Event::valveModeSwitch, Event::reload})
    {
        BrasswickAudioProcessor p;
        p.valveBypassParam->setValue(1.0f);
        p.valveDriveParam->setValue(0.6f);
        p.valveBiasParam->setValue(0.3f);
        juce::MemoryBlock savedState;
        // Saved after the settings above, so the reload brings back the same values and a step can
        // only come from the reloading itself.
        p.getStateInformation(savedState);

        // 86 * 256 = 22016. The callback is given the first sample of a block, so a number between
        // boundaries, such as 22050, would never trigger the event.
        const int eventAt = 22016; // a block boundary
        const auto input = TestSignals::dualMono(TestSignals::sine(220.0, rate, length, minus12dBFS));
        const auto out = Render::render(p, input, rate, blockSize,
                                        [&](int firstSample)
                                        {
                                            if (firstSample != eventAt)
                                                return;
                                            if (event == Event::valveModeSwitch)
                                                p.valveModeParam->setValueNotifyingHost(1.0f);
                                            else
                                                p.setStateInformation(savedState.getData(),
                                                                      static_cast<int>(savedState.getSize()));
                                        });

        ASSERT_TRUE(Measure::allFinite(out));
        // The signal may change its shape at the event (a new valve program), so the steps
        // around it are held to the larger of the steady steps before and after it.
        const float steady =
            std::max(largestStep(out, 11025, eventAt), largestStep(out, eventAt + 8192, length));
        // Covers 64 samples before the event to 8192 after it, about 186 ms, which is where the
        // later steady range begins.
        const float around = largestStep(out, eventAt - 64, eventAt + 8192);
        EXPECT_LT(around, steady * 1.5f) << "event " << static_cast<int>(event) << ": steady step " << steady
                                         << ", around the event " << around;
        // A silent output would have small steps too, so the last 0.1 s must still carry a signal.
        EXPECT_GT(Measure::rms(out, 0, length - 4410, 4410), 0.01f);
    }
}

// Switching Valve Mode on silence at full drive must not thump: the new program's curve is
// offset at silence, and a restarted DC blocker would pass that offset.
TEST(EngineStage, ValveModeSwitchOnSilenceStaysQuiet)
{
    for (const float bias : {0.0f, 1.0f})
    {
        BrasswickAudioProcessor p;
        p.valveBypassParam->setValue(1.0f);
        p.valveDriveParam->setValue(1.0f);
        p.valveBiasParam->setValue(bias);
        const int eventAt = 22016;
        const juce::AudioBuffer<float> silence(2, length);
        auto input = silence;
        // A new AudioBuffer has undefined contents, so the copy is cleared before use.
        input.clear();
        const auto out = Render::render(p, input, rate, blockSize,
                                        [&](int firstSample)
                                        {
                                            if (firstSample == eventAt)
                                                p.valveModeParam->setValueNotifyingHost(1.0f);
                                        });
        // The window opens with the very block of the switch, so an offset that decays later still
        // counts. The limit 0.01 is -40 dBFS.
        EXPECT_LT(Measure::peak(out, 0, eventAt, length - eventAt), 0.01f) << "bias " << bias;
    }
}
