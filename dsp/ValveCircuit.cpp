/*
 * Runs stereo audio through a gain, an enhancer, a saturating curve, a DC blocker and a low-pass
 * and high-pass pair, in that order and in place. A program writes a whole row of integer
 * parameters through setParameter, which turns them into curve settings, cutoffs and enhancer
 * amounts. Some curve constants are derived only when a program is applied, so single parameter
 * changes afterwards leave them alone. process does nothing to the audio until activate has run,
 * and a new sample rate reaches the DC blocker only through prepare. The block loop has a vector
 * and a scalar form, which must keep the same stage order.
 */
#include "ValveCircuit.h"
#include "BlockLoops.h"
#include "FastMath.h"
#include "FastPaths.h"
#include "SampleCount.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
// The row is the program number minus 5 and the column is the parameter index: for triode, column
// 3 gives drive 80, columns 6 and 7 cutoffs 5020 and 55, column 10 bias 112.
constexpr int programTable[2][ValveCircuit::numParameters] = {
    // 5 "triode"
    {0, 44, 64, 80, 10, 0, 5020, 55, 1, 0, 112, 0, 50},
    // 6 "pentode"
    {0, 34, 64, 60, 30, 0, 14020, 42, 1, 0, 112, 0, 25},
};

constexpr float circuitHarmonics[ValveCircuit::numHarmonics] = {1.0f, 0.0f,  -1.0f, 0.0f, 1.0f,
                                                                0.0f, -1.0f, 0.0f,  1.0f, 0.0f};
} // namespace

void ValveCircuit::setSampleRate(double rate)
{
    sampleRate = static_cast<float>(rate);
    // The filters get the rate after rounding to float, the same value prepare uses for
    // dcCoefficient.
    const auto rateForFilters = static_cast<double>(sampleRate);
    lowPassLeft.setSampleRate(rateForFilters);
    lowPassRight.setSampleRate(rateForFilters);
    highPassLeft.setSampleRate(rateForFilters);
    highPassRight.setSampleRate(rateForFilters);
    enhancer.setSampleRate(rateForFilters);
}

void ValveCircuit::setBlockSize(int length)
{
    blockSize = length;
    lowPassLeft.setBlockSize(length);
    lowPassRight.setBlockSize(length);
    highPassLeft.setBlockSize(length);
    highPassRight.setBlockSize(length);
    enhancer.setBlockSize(length);
}

void ValveCircuit::setNumSamples(double count)
{
    lowPassLeft.setNumSamples(count);
    lowPassRight.setNumSamples(count);
    highPassLeft.setNumSamples(count);
    highPassRight.setNumSamples(count);
    enhancer.setNumSamples(count);
}

void ValveCircuit::activate() noexcept
{
    reset();
    // This flag, not prepare, is what opens process.
    prepared = true;
}

void ValveCircuit::prepare()
{
    // These cutoffs are only starting values; setProgram below replaces them with the program's
    // own.
    lowPassLeft.prepare(OrkelundDSP::AnalogFilter::lowPass, 22000.0f, 1.0f);
    lowPassRight.prepare(OrkelundDSP::AnalogFilter::lowPass, 22000.0f, 1.0f);
    highPassLeft.prepare(OrkelundDSP::AnalogFilter::highPass, 20.0f, 1.0f);
    highPassRight.prepare(OrkelundDSP::AnalogFilter::highPass, 20.0f, 1.0f);

    // The blocker's memory decays by a factor e in about sampleRate / 40 samples, so 25 ms at any
    // usual rate; at 44100 the coefficient is about 0.99909.
    dcCoefficient = 1.0f - 40.0f / sampleRate;

    for (int k = 0; k < numHarmonics; ++k)
        harmonics[static_cast<std::size_t>(k)] = circuitHarmonics[k];
    enhancer.prepare(harmonics.data(), 20.0f, 20000.0f, 1.0f);

    // Writes the whole row again, so levels set through setParameter since the last program are
    // lost and the caller must re-apply them.
    setProgram(program);
    updateTubeConstants();
    reset();
}

void ValveCircuit::setParameter(int index, int value)
{
    if (index < 0 || index >= numParameters)
        return;

    // Stored before the switch, so an index without a case below is still readable through
    // getParameter. The value itself is not range-checked.
    parameters[static_cast<std::size_t>(index)] = value;

    switch (index)
    {
    case clearIndex:
        if (value == 0)
            reset();
        break;
    // Levels 0 to 127 give 0.5 to 5.5; level 80 gives about 3.65. Only the curve's steepness moves
    // here: inputGain, zeroOffset and valueAtWorkPoint stay at the program's levels.
    case driveIndex: distortion = static_cast<float>(value) / 127.0f * 5.0f + 0.5f; break;
    case lowPassIndex:
        lowPassLeft.setFrequency(static_cast<float>(value));
        lowPassRight.setFrequency(static_cast<float>(value));
        break;
    case highPassIndex:
        highPassLeft.setFrequency(static_cast<float>(value));
        highPassRight.setFrequency(static_cast<float>(value));
        break;
    // Level 0 gives -1 and level 127 gives 0; the programs' 112 gives about -0.118.
    case biasIndex: workPoint = static_cast<float>(value) / 127.0f - 1.0f; break;
    case enhancerIndex:
        // More enhancement also lowers its high-pass: 50 sets 250 with mix 0.5, 25 sets 375 with
        // mix 0.25.
        enhancer.setHighPass(static_cast<float>((100 - value) * 5));
        enhancer.setMix(static_cast<float>(value) * 0.01f);
        break;
    default: break;
    }
}

int ValveCircuit::getParameter(int index) const noexcept
{
    if (index < 0 || index >= numParameters)
        return 0;
    return parameters[static_cast<std::size_t>(index)];
}

void ValveCircuit::setProgram(int programNumber)
{
    // An unknown number leaves the parameters, the filters and the current program as they were.
    if (programNumber != triodeProgram && programNumber != pentodeProgram)
        return;

    const auto& row = programTable[programNumber - triodeProgram];
    for (int index = 0; index < numParameters; ++index)
        setParameter(index, row[index]);

    // A live program switch must sound like the same program freshly prepared, so the tube
    // constants follow the program's own levels here too, before any drive or bias is re-applied.
    updateTubeConstants();

    program = programNumber;
    reset();
}

void ValveCircuit::reset() noexcept
{
    lowPassLeft.reset();
    lowPassRight.reset();
    highPassLeft.reset();
    highPassRight.reset();
    dcOutLeft = 0.0f;
    dcOutRight = 0.0f;
    dcInLeft = 0.0f;
    dcInRight = 0.0f;
    // Makes the next processed block seed the blocker's input memories again.
    dcBlockerPrimed = false;
}

void ValveCircuit::updateTubeConstants() noexcept
{
    // 1.442695 is about 1 / ln 2, so this is e^(workPoint * distortion). workPoint must not be 0,
    // or the division below has a zero divisor.
    const float e = std::pow(2.0f, workPoint * distortion * 1.442695f);
    // Cancels the curve's value at input 0. For triode, e is about 0.65 and the offset about
    // -0.337.
    zeroOffset = static_cast<float>(1.0 / static_cast<double>(1.0f - e)) * workPoint;
    // The limit of u / (1 - e^(-u * distortion)) as u goes to 0, used where the quotient would be
    // 0 / 0.
    valueAtWorkPoint = 1.0f / distortion;
    // Drive 32 is unity gain; drive 80 gives 4^(48/127), about 1.69.
    inputGain = std::pow(4.0f, static_cast<float>(parameters[driveIndex] - 32) / 127.0f);
}

// Far above the work point the result grows almost linearly with x; far below, the quotient goes
// to 0 and the result settles at zeroOffset.
float ValveCircuit::tubeCurve(float x) const noexcept
{
    float y;
    if (x == workPoint)
    {
        y = valueAtWorkPoint;
    }
    else
    {
        const float u = x - workPoint;
        const float e = FastMath::exp2(u * distortion * -1.442695f);
        const float d = 1.0f - e;
        y = d == 0.0f ? valueAtWorkPoint : u / d;
    }
    return y + zeroOffset;
}

Simd::F4 ValveCircuit::tubeCurve(Simd::F4 x) const noexcept
{
    return tubeCurve(curveSettings(), x);
}

Simd::F4 ValveCircuit::tubeCurve(const CurveSettings& curve, Simd::F4 x) noexcept
{
    using namespace Simd;
    const F4 workPointLanes = splat(curve.workPoint);
    const F4 u = x - workPointLanes;
    const F4 e = FastMath::exp2(u * splat(curve.distortion) * splat(-1.442695f));
    const F4 d = splat(1.0f) - e;
    // A lane at the work point computes 0 / 0 here; the select below replaces it.
    F4 y = u / d;
    // Rare: an input exactly at the work point, or one so close that the exponential is 1.
    const M4 atPoint = x == workPointLanes || d == splat(0.0f);
    if (any(atPoint))
        y = select(atPoint, splat(curve.valueAtWorkPoint), y);
    return y + splat(curve.zeroOffset);
}

namespace
{
float dcBlockerStep(float y, float& dcOut, float& dcIn, float coefficient) noexcept
{
    // A constant input cancels against dcIn, leaving only the decaying dcOut term. dcIn must still
    // hold the previous input at this point.
    float out = dcOut * coefficient + y - dcIn;
    // After a signal falls silent the pole's decay would otherwise stall on a subnormal
    // value (the curve gives exactly 0 there), which every later sample pays for.
    out = std::fabs(out) < std::numeric_limits<float>::min() ? 0.0f : out;
    dcIn = y;
    dcOut = out;
    return out;
}
} // namespace

void ValveCircuit::runTubeAndDcBlocker(float* samples, int count, float& dcOutMemory,
                                       float& dcInMemory) const noexcept
{
    // Working on locals spares reloading the memories after each store to samples, which could
    // alias them.
    float dcOut = dcOutMemory;
    float dcIn = dcInMemory;
    for (int i = 0; i < count; ++i)
        samples[i] = dcBlockerStep(tubeCurve(samples[i]), dcOut, dcIn, dcCoefficient);
    dcOutMemory = dcOut;
    dcInMemory = dcIn;
}

BRASSWICK_BLOCK_LOOPS void ValveCircuit::runTubeDcBlockersAndFilters(float* left, float* right,
                                                                     int count) noexcept
{
    // The limit at 2 (x > 2 ? 2 : x, which min gives) and the curve, four samples at a time.
    const CurveSettings curve = curveSettings();
    for (float* samples : {left, right})
    {
        int i = 0;
        for (; i + 4 <= count; i += 4)
            Simd::store(samples + i,
                        tubeCurve(curve, Simd::minOf(Simd::splat(2.0f), Simd::load(samples + i))));
        // Finishes the last count % 4 samples: a count of 10 takes two groups of four and two
        // single steps.
        for (; i < count; ++i)
            samples[i] = tubeCurve(samples[i] > 2.0f ? 2.0f : samples[i]);
    }
    // The blockers' recursions and the filters' in one loop, left and right in lanes 0 and 1
    // (2 and 3 repeat them), with dcBlockerStep's operations.
    using namespace Simd;
    F4 out = set(dcOutLeft, dcOutRight, dcOutLeft, dcOutRight);
    F4 in = set(dcInLeft, dcInRight, dcInLeft, dcInRight);
    const F4 c = splat(dcCoefficient);
    const F4 smallest = splat(std::numeric_limits<float>::min());
    OrkelundDSP::AnalogFilter::processInSeries({&lowPassLeft, &highPassLeft}, left,
                                               {&lowPassRight, &highPassRight}, right,
                                               [&](F4& y) noexcept
                                               {
                                                   // Uses the previous input, so in may be overwritten
                                                   // only after this line.
                                                   F4 o = out * c + y - in;
                                                   o = zeroWhere(abs(o) < smallest, o);
                                                   in = y;
                                                   out = o;
                                                   y = o;
                                               });
    dcOutLeft = lane0(out);
    dcInLeft = lane0(in);
    dcOutRight = lane1(out);
    dcInRight = lane1(in);
}

BRASSWICK_BLOCK_LOOPS void ValveCircuit::process(juce::AudioSampleBuffer& buffer)
{
    const int n = buffer.getNumSamples();
    // Must come before the enhancer and filter calls below, which are passed no length.
    if (n != blockSize)
    {
        setNumSamples(static_cast<double>(n));
        setBlockSize(n);
    }

    if (!prepared || n <= 0 || buffer.getNumChannels() < 2)
        return;

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);

    for (int i = 0; i < n; ++i)
    {
        left[i] = inputGain * left[i];
        right[i] = inputGain * right[i];
    }

    enhancer.process(left, right);

    if (!dcBlockerPrimed)
    {
        // A blocker restarted from empty memories would pass the curve's offset at silence
        // (which drive and bias move away from 0) as a thump that takes 25 ms to decay.
        // Starting from the curve's value at silence removes it and keeps silence exactly 0,
        // while a transient right after a reset keeps its sign.
        const float atSilence = tubeCurve(0.0f);
        // With dcOut at 0 after a reset, a silent first sample gives 0 + atSilence - atSilence =
        // 0.
        dcInLeft = atSilence;
        dcInRight = atSilence;
        dcBlockerPrimed = true;
    }

    // The combined loop runs exactly n samples, while processBlock takes no count, so it stands in
    // only when the filters' own loop count agrees.
    if (FastPaths::enabled && sampleLoopCount(lowPassLeft.getNumSamples()) == n)
    {
        runTubeDcBlockersAndFilters(left, right, n);
    }
    else
    {
        // No lower limit: the curve saturates negative inputs by itself.
        for (int i = 0; i < n; ++i)
        {
            left[i] = left[i] > 2.0f ? 2.0f : left[i];
            right[i] = right[i] > 2.0f ? 2.0f : right[i];
        }
        runTubeAndDcBlocker(left, n, dcOutLeft, dcInLeft);
        runTubeAndDcBlocker(right, n, dcOutRight, dcInRight);

        lowPassLeft.processBlock(left);
        highPassLeft.processBlock(left);
        lowPassRight.processBlock(right);
        highPassRight.processBlock(right);
    }
}

bool ValveCircuit::hasFiniteState() const noexcept
{
    // A NaN in dcOut feeds back into each later output, so it stays visible here until a reset.
    for (const float v : {dcOutLeft, dcOutRight, dcInLeft, dcInRight})
        if (!std::isfinite(v))
            return false;
    return lowPassLeft.hasFiniteState() && lowPassRight.hasFiniteState() && highPassLeft.hasFiniteState() &&
           highPassRight.hasFiniteState() && enhancer.hasFiniteState();
}
