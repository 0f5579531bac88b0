#include <gtest/gtest.h>

#include "ValveCircuit.h"
#include "support/Measure.h"
#include "support/TestSignals.h"

#include <cmath>
#include <complex>
#include <vector>

// For small signals the circuit is linear: the dynamics sit below their threshold (their gain is
// the make-up gain) and the curve and the shaping polynomial act through their slopes at 0. Its
// response is then a product of known stages, predicted here from the circuit's constants alone.
namespace
{
using Complex = std::complex<double>;

struct Program
{
    int number;
    int drive;          // parameter 3
    int bias;           // parameter 10
    float lowPassHz;    // parameter 6
    float highPassHz;   // parameter 7
    int enhancerAmount; // parameter 12, per cent
};

constexpr Program triode{5, 80, 112, 5020.0f, 55.0f, 50};
constexpr Program pentode{6, 60, 112, 14020.0f, 42.0f, 25};

constexpr float enhancerBaseHighPassHz = 20.0f;
constexpr float enhancerLowPassHz = 20000.0f;
constexpr float enhancerBaseMix = 1.0f;
constexpr double dynamicsMakeupDb = -3.0;
constexpr float dcBlockerHz = 40.0f; // the blocker's pole is 1 - 40 / rate
constexpr float harmonicAmplitudes[10] = {1, 0, -1, 0, 1, 0, -1, 0, 1, 0};

// A second-order low-pass or high-pass with q 1, designed by the bilinear transform with its
// coefficients in single precision; cut-offs above (rate / 2 - 500) pass (low-pass) or mute.
Complex biquad(bool highPass, float cutoffHz, float sampleRate, double frequency)
{
    const double limit = static_cast<double>(static_cast<unsigned>(sampleRate) / 2u) - 500.0;
    if (static_cast<double>(cutoffHz) > limit)
        return highPass ? 0.0 : 1.0;

    const float w = cutoffHz * 6.283185f / sampleRate;
    const float c = std::cos(w);
    const float alpha = std::sin(w) / 2.0f;
    const float d = 1.0f + alpha;
    const float b0 = (highPass ? (1.0f + c) * 0.5f : (1.0f - c) * 0.5f) / d;
    const float b1 = (highPass ? -(1.0f + c) : (1.0f - c)) / d;
    const float a1 = -2.0f * c / d;
    const float a2 = (1.0f - alpha) / d;

    const Complex z1 = std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    return (Complex(b0) + Complex(b1) * z1 + Complex(b0) * z1 * z1) /
           (Complex(1.0) + Complex(a1) * z1 + Complex(a2) * z1 * z1);
}

// Slope at 0 of the shaping polynomial sum a_k T_k(x), with the amplitudes scaled to a total of 1:
// T_k'(0) = k sin(k pi / 2).
double shapingSlope()
{
    double sum = 0.0;
    for (const float a : harmonicAmplitudes)
        sum += std::fabs(a);
    const double scale = sum > 1.0 ? 1.0 / sum : 1.0;
    double slope = 0.0;
    for (int k = 1; k <= 10; ++k)
        slope += harmonicAmplitudes[k - 1] * scale * k * std::sin(k * juce::MathConstants<double>::halfPi);
    return slope;
}

// Slope at an input of 0 of the tube curve (x - Q) / (1 - exp(-dist (x - Q))).
double tubeSlopeAtRest(const Program& p)
{
    const double q = static_cast<double>(static_cast<float>(p.bias) / 127.0f - 1.0f);
    const double dist = static_cast<double>(static_cast<float>(p.drive) / 127.0f * 5.0f + 0.5f);
    const double u = -q;
    const double e = std::exp(-dist * u);
    return ((1.0 - e) - dist * u * e) / ((1.0 - e) * (1.0 - e));
}

Complex predictedResponse(const Program& p, float sampleRate, double frequency)
{
    const double inputGain = std::pow(4.0, (p.drive - 32) / 127.0);
    const double mix = 2.0 * (enhancerBaseMix + p.enhancerAmount * 0.01);
    const float enhancerHighPassHz =
        enhancerBaseHighPassHz + static_cast<float>((100 - p.enhancerAmount) * 5);
    const Complex enhancer = 1.0 + mix * shapingSlope() * std::pow(10.0, dynamicsMakeupDb / 20.0) *
                                       biquad(true, enhancerHighPassHz, sampleRate, frequency) *
                                       biquad(false, enhancerLowPassHz, sampleRate, frequency);

    const double pole = static_cast<double>(1.0f - dcBlockerHz / sampleRate);
    const Complex z1 = std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    const Complex dcBlocker = (1.0 - z1) / (1.0 - pole * z1);

    return inputGain * enhancer * tubeSlopeAtRest(p) * dcBlocker *
           biquad(false, p.lowPassHz, sampleRate, frequency) *
           biquad(true, p.highPassHz, sampleRate, frequency);
}

struct Measured
{
    Complex left, right;
};

Measured measuredResponse(const Program& p, double sampleRate, double frequency)
{
    constexpr int blockLength = 512;
    constexpr float amplitude = 1.0e-3f; // the curve sees at most about 0.02
    ValveCircuit circuit;
    circuit.setProgram(p.number);
    circuit.activate();
    circuit.setSampleRate(sampleRate);
    circuit.setBlockSize(blockLength);
    circuit.setNumSamples(blockLength);
    circuit.prepare();

    const int settle = static_cast<int>(0.3 * sampleRate);
    // Whole periods, about a quarter of a second.
    const int periods = static_cast<int>(std::ceil(0.25 * frequency));
    const int window = static_cast<int>(std::lround(periods * sampleRate / frequency));
    const auto input =
        TestSignals::dualMono(TestSignals::sine(frequency, sampleRate, settle + window, amplitude));
    juce::AudioBuffer<float> output(input);
    for (int start = 0; start < output.getNumSamples(); start += blockLength)
    {
        const int n = std::min(blockLength, output.getNumSamples() - start);
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start, n);
        circuit.process(block);
    }

    const Complex in = Measure::tonePhasor(input, 0, settle, window, frequency, sampleRate);
    return {Measure::tonePhasor(output, 0, settle, window, frequency, sampleRate) / in,
            Measure::tonePhasor(output, 1, settle, window, frequency, sampleRate) / in};
}
} // namespace

TEST(ValveCircuitResponse, SmallSignalResponseMatchesThePredictionAtEveryRate)
{
    // Low frequencies test the output high-pass and the DC blocker, the middle the enhancer's
    // high-pass, the top the output and enhancer low-passes.
    const double frequencies[] = {25.0, 60.0, 250.0, 1000.0, 4500.0, 9000.0, 15000.0, 30000.0};
    constexpr double amplitudeTolerance = 0.002; // relative
    constexpr double phaseTolerance = 0.002;     // radians

    for (const Program& p : {triode, pentode})
        for (const double rate : {22050.0, 48000.0, 96000.0, 192000.0})
            for (const double f : frequencies)
            {
                if (f > 0.42 * rate)
                    continue;
                const Complex expected = predictedResponse(p, static_cast<float>(rate), f);
                const Measured got = measuredResponse(p, rate, f);
                for (const Complex& h : {got.left, got.right})
                {
                    const bool right = &h == &got.right;
                    SCOPED_TRACE(testing::Message() << "program " << p.number << ", " << rate << " Hz, " << f
                                                    << " Hz, " << (right ? "right" : "left"));
                    EXPECT_NEAR(std::abs(h) / std::abs(expected), 1.0, amplitudeTolerance)
                        << "measured " << std::abs(h) << ", predicted " << std::abs(expected);
                    EXPECT_NEAR(std::arg(h / expected), 0.0, phaseTolerance);
                }
            }
}
