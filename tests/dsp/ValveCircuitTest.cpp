/*
 * Checks the constants, memories and output of a valve circuit for programs 5 and 6, which the
 * test names call triode and pentode. Shared helpers prepare a circuit, run stereo signals through
 * it in place block by block, and copy its getters for later comparison. Where two outputs must
 * match, they are compared bit for bit at float precision; tolerances serve for typed constants
 * and limits. The circuit's memories carry over from block to block, so tests that compare two
 * outputs start with circuits that have processed nothing yet.
 */
#include <gtest/gtest.h>

#include "ValveCircuit.h"
#include "support/TestSignals.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The sequence the valve engine runs: activate, rate, block length, prepare.
void prepareCircuit(ValveCircuit& c, int programNumber, double sampleRate = 44100.0, int blockLength = 512)
{
    // The program goes in first, so prepare works with its constants. Prepare keeps this choice
    // and does not fall back to the program 5 of a new circuit.
    c.setProgram(programNumber);
    c.activate();
    c.setSampleRate(sampleRate);
    c.setBlockSize(blockLength);
    c.setNumSamples(static_cast<double>(blockLength));
    c.prepare();
}

// Works on a copy of the input, in place, through views that share the copy's memory. The lengths
// are used in a cycle and the last block is cut to fit: 6000 samples with {64, 1, 333, 0, 1024, 7,
// 2000} take one round of 3429, then 1429 more, then a final block of 1142. A length of 0 sends an
// empty block and does not advance, so the list needs at least one positive entry.
juce::AudioBuffer<float> processInBlocks(ValveCircuit& c, const juce::AudioBuffer<float>& input,
                                         const std::vector<int>& lengths)
{
    juce::AudioBuffer<float> output(input);
    const int total = input.getNumSamples();
    size_t next = 0;
    for (int start = 0; start < total;)
    {
        const int n = std::min(lengths[next++ % lengths.size()], total - start);
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start, n);
        c.process(block);
        start += n;
    }
    return output;
}

// Exact comparison of both channels from sample `from` on. The length comes from `a`, so `b` must
// be at least as long. A NaN on either side counts as a difference, because NaN is unequal even to
// itself.
bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < a.getNumSamples(); ++i)
            if (a.getSample(ch, i) != b.getSample(ch, i))
                return false;
    return true;
}

// Rejects subnormals, and infinities and NaN as well, since they have classes of their own.
bool isNormalOrZero(float v)
{
    const int kind = std::fpclassify(v);
    return kind == FP_NORMAL || kind == FP_ZERO;
}

// Every float the circuit carries from one block to the next.
std::vector<float> carriedState(const ValveCircuit& c)
{
    // The order fixes the index that a failing test prints: 0 to 3 are the DC blocker, then come 8
    // values for each of the eight filters, then the 8 dynamics values from 68 on. Filter n,
    // counted from 0, starts at 4 + 8n, so index 20 is x1 of the left output high-pass.
    std::vector<float> s{c.getDcOutLeft(), c.getDcOutRight(), c.getDcInLeft(), c.getDcInRight()};
    auto addFilter = [&s](const OrkelundDSP::AnalogFilter& f)
    {
        // Two sets of memories per filter, the running one and the snapshot, so a subnormal left
        // in the snapshot is found too.
        for (const auto& st : {f.getState(), f.getSnapshotState()})
            s.insert(s.end(), {st.x1, st.x2, st.y1, st.y2});
    };
    for (const auto* f :
         {&c.getLowPassLeft(), &c.getLowPassRight(), &c.getHighPassLeft(), &c.getHighPassRight(),
          &c.getEnhancer().getHighPassLeft(), &c.getEnhancer().getHighPassRight(),
          &c.getEnhancer().getLowPassLeft(), &c.getEnhancer().getLowPassRight()})
        addFilter(*f);
    const auto& d = c.getEnhancer().getDynamics();
    s.insert(s.end(), {d.getEnvelopeLeft(), d.getEnvelopeRight(), d.getPeakLeft(), d.getPeakRight(),
                       d.getGainLeft(), d.getGainRight(), d.getGainLeftPrev(), d.getGainRightPrev()});
    return s;
}

// Holds parameters and the values derived from them, but neither the program number nor any audio
// memory. Tests that care about those check them separately.
struct CircuitSnapshot
{
    std::array<int, ValveCircuit::numParameters> parameters;
    float workPoint, distortion, zeroOffset, valueAtWorkPoint, inputGain, lowPass, highPass, mix;
};

CircuitSnapshot snapshotOf(const ValveCircuit& c)
{
    CircuitSnapshot s{};
    for (int i = 0; i < ValveCircuit::numParameters; ++i)
        s.parameters[static_cast<size_t>(i)] = c.getParameter(i);
    s.workPoint = c.getWorkPoint();
    s.distortion = c.getDistortion();
    s.zeroOffset = c.getZeroOffset();
    s.valueAtWorkPoint = c.getValueAtWorkPoint();
    s.inputGain = c.getInputGain();
    s.lowPass = c.getLowPassCutoff();
    s.highPass = c.getHighPassCutoff();
    s.mix = c.getEnhancer().getMix();
    return s;
}

// Exact equality is right here because both sides come from the same calculations, not from typed
// decimals. EXPECT lets one run report every field that differs.
void expectSame(const CircuitSnapshot& a, const CircuitSnapshot& b)
{
    EXPECT_EQ(a.parameters, b.parameters);
    EXPECT_EQ(a.workPoint, b.workPoint);
    EXPECT_EQ(a.distortion, b.distortion);
    EXPECT_EQ(a.zeroOffset, b.zeroOffset);
    EXPECT_EQ(a.valueAtWorkPoint, b.valueAtWorkPoint);
    EXPECT_EQ(a.inputGain, b.inputGain);
    EXPECT_EQ(a.lowPass, b.lowPass);
    EXPECT_EQ(a.highPass, b.highPass);
    EXPECT_EQ(a.mix, b.mix);
}

// The channels carry different signals, so mixed-up left and right memories change the result. The
// right tone peaks at 1.1, above full scale.
juce::AudioBuffer<float> testSignal(double sampleRate, int numSamples)
{
    auto left = TestSignals::noise(77, numSamples, 0.7f);
    const auto tone = TestSignals::sine(330.0, sampleRate, numSamples, 0.6f);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] += tone[i];
    return TestSignals::stereo(left, TestSignals::sine(1234.5, sampleRate, numSamples, 1.1f));
}
} // namespace

// Expected values for one program, with parameters in index order: 3 is drive, 6 and 7 the output
// cut-offs in Hz, 10 bias and 12 the enhancer amount. For program 5, distortion is 80 / 127 * 5 +
// 0.5 = 3.6496, the work point 112 / 127 - 1 = -0.1181, the input gain 4^((80 - 32) / 127) =
// 1.6887, the enhancer high-pass 20 + (100 - 50) * 5 = 270 Hz and the mix 2 * (1 + 0.5) = 3.
struct ProgramCase
{
    int program;
    std::array<int, ValveCircuit::numParameters> parameters;
    float distortion, workPoint, zeroOffset, valueAtWorkPoint, inputGain;
    float enhancerHighPass, enhancerMix;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct; without it a failure would show raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << "program " << c.program;
}

class ValveCircuitProgram : public ::testing::TestWithParam<ProgramCase>
{
};

// The blocker coefficient depends on the rate, not on the program: 1 - 40 / 44100 = 0.99909297.
// The cut-offs are whole numbers of Hz that a float holds exactly, which is why they are compared
// without a tolerance.
TEST_P(ValveCircuitProgram, ConstantsAfterPrepareAt44100)
{
    const auto& p = GetParam();
    ValveCircuit c;
    prepareCircuit(c, p.program);

    EXPECT_EQ(c.getProgram(), p.program);
    for (int i = 0; i < ValveCircuit::numParameters; ++i)
        EXPECT_EQ(c.getParameter(i), p.parameters[static_cast<size_t>(i)]) << i;
    EXPECT_NEAR(c.getDistortion(), p.distortion, 1e-6);
    EXPECT_NEAR(c.getWorkPoint(), p.workPoint, 1e-7);
    EXPECT_NEAR(c.getZeroOffset(), p.zeroOffset, 1e-6);
    EXPECT_NEAR(c.getValueAtWorkPoint(), p.valueAtWorkPoint, 1e-7);
    EXPECT_NEAR(c.getInputGain(), p.inputGain, 1e-6);
    EXPECT_NEAR(c.getDcCoefficient(), 0.99909297f, 1e-7);

    const auto lowPass = static_cast<float>(p.parameters[6]);
    const auto highPass = static_cast<float>(p.parameters[7]);
    for (const auto* f : {&c.getLowPassLeft(), &c.getLowPassRight()})
    {
        EXPECT_EQ(f->getCutoff(), lowPass);
        EXPECT_EQ(f->getType(), OrkelundDSP::AnalogFilter::lowPass);
        // A pending crossfade would blend old and new coefficients during the first block and make
        // the output depend on that block's length.
        EXPECT_FALSE(f->isCrossfadePending());
    }
    for (const auto* f : {&c.getHighPassLeft(), &c.getHighPassRight()})
    {
        EXPECT_EQ(f->getCutoff(), highPass);
        EXPECT_EQ(f->getType(), OrkelundDSP::AnalogFilter::highPass);
        EXPECT_FALSE(f->isCrossfadePending());
    }
    EXPECT_EQ(c.getEnhancer().getHighPassLeft().getCutoff(), p.enhancerHighPass);
    EXPECT_EQ(c.getEnhancer().getHighPassRight().getCutoff(), p.enhancerHighPass);
    EXPECT_EQ(c.getEnhancer().getMix(), p.enhancerMix);

    // Right after prepare an input of 0 leaves the curve at 0, and the work point gives k2 + k1.
    EXPECT_NEAR(c.tubeCurve(0.0f), 0.0f, 1e-6);
    // At the work point the curve's quotient is 0 / 0, so its limit 1 / distortion has to stand
    // in. For program 5 that is 1 / 3.6496 = 0.2740, and adding the zero offset of -0.3373 gives
    // about -0.0633.
    EXPECT_EQ(c.tubeCurve(c.getWorkPoint()), c.getValueAtWorkPoint() + c.getZeroOffset());
}

INSTANTIATE_TEST_SUITE_P(Programs, ValveCircuitProgram,
                         ::testing::Values(ProgramCase{5,
                                                       {0, 44, 64, 80, 10, 0, 5020, 55, 1, 0, 112, 0, 50},
                                                       3.649606f,
                                                       -0.1181102f,
                                                       -0.3372869f,
                                                       0.2740022f,
                                                       1.6886911f,
                                                       270.0f,
                                                       3.0f},
                                           ProgramCase{6,
                                                       {0, 34, 64, 60, 30, 0, 14020, 42, 1, 0, 112, 0, 25},
                                                       2.862205f,
                                                       -0.1181102f,
                                                       -0.4117571f,
                                                       0.3493810f,
                                                       1.3574932f,
                                                       395.0f,
                                                       2.5f}),
                         [](const auto& testInfo) {
                             // Names the cases in the test list. GoogleTest requires unique names,
                             // so a third program would need a branch of its own here.
                             return testInfo.param.program == 5 ? std::string("triode")
                                                                : std::string("pentode");
                         });

TEST(ValveCircuit, ConstructionStateAndProgramKeptAcrossPrepare)
{
    ValveCircuit c;
    EXPECT_FALSE(c.isPrepared());
    EXPECT_EQ(c.getProgram(), 5);

    prepareCircuit(c, 6);
    // Second prepare with a new block length only; rate and program are not set again and have to
    // survive from the first.
    c.setBlockSize(256);
    c.setNumSamples(256.0);
    c.prepare();
    EXPECT_EQ(c.getProgram(), 6);
    EXPECT_EQ(c.getLowPassCutoff(), 14020.0f);
    EXPECT_EQ(c.getHighPassCutoff(), 42.0f);
    EXPECT_NEAR(c.getInputGain(), 1.3574932f, 1e-6);
}

TEST(ValveCircuit, UnpreparedSettersAreSafe)
{
    // The engine selects program 6 before the circuit has a sample rate or a block length.
    ValveCircuit c;
    // No rate or block length is known yet, so these setters must manage with the state the
    // constructor left.
    c.setProgram(6);
    c.setParameter(10, 70);
    c.setParameter(3, 80);
    EXPECT_EQ(c.getProgram(), 6);
    EXPECT_EQ(c.getParameter(3), 80);
    EXPECT_TRUE(std::isfinite(c.getZeroOffset()));

    // Not activated: the buffer passes unchanged, only the block length is recorded.
    auto buffer = testSignal(44100.0, 100);
    // Copied before the call, because process overwrites its buffer.
    const auto input = buffer;
    c.process(buffer);
    EXPECT_TRUE(sameSamples(buffer, input));
    EXPECT_EQ(c.getBlockSize(), 100);
}

// Tries 13 and -1, just outside the parameter indices 0 to 12, then two program numbers that must
// be refused. The snapshot covers all parameters, so a write that landed in a neighbouring slot
// would show.
TEST(ValveCircuit, IgnoresOutOfRangeParameterAndProgram)
{
    ValveCircuit c;
    prepareCircuit(c, 5);
    const auto before = snapshotOf(c);
    c.setParameter(13, 5);
    c.setParameter(-1, 5);
    expectSame(snapshotOf(c), before);
    c.setProgram(0);
    c.setProgram(7);
    expectSame(snapshotOf(c), before);
    EXPECT_EQ(c.getProgram(), 5);
}

// The input gain and the two curve constants stay as the program set them, while distortion and
// work point follow the parameters: drive 100 gives 100 / 127 * 5 + 0.5 = 4.437. The curve then no
// longer passes through 0 at an input of 0; with drive 100 and bias 70 in program 5 it gives about
// 0.18 there.
TEST(ValveCircuit, DriveAndBiasMoveTheCurveButNotTheConstants)
{
    ValveCircuit c;
    prepareCircuit(c, 5);
    const float gain = c.getInputGain();
    const float k1 = c.getZeroOffset();
    const float k2 = c.getValueAtWorkPoint();
    c.setParameter(3, 100);
    EXPECT_NEAR(c.getDistortion(), 4.437008f, 1e-6);
    c.setParameter(10, 70);
    EXPECT_NEAR(c.getWorkPoint(), 70.0f / 127.0f - 1.0f, 1e-7);
    EXPECT_EQ(c.getInputGain(), gain);
    EXPECT_EQ(c.getZeroOffset(), k1);
    EXPECT_EQ(c.getValueAtWorkPoint(), k2);
}

TEST(ValveCircuit, LiveProgramSwitchMatchesPreparingInThatProgram)
{
    for (const int target : {5, 6})
    {
        SCOPED_TRACE(target);
        const int other = target == 5 ? 6 : 5;

        ValveCircuit switched;
        prepareCircuit(switched, other);
        switched.setParameter(3, 100); // the engine's drive and bias, as before a switch
        switched.setParameter(10, 70);
        // The switch must replace drive 100 and bias 70 with the target program's own values;
        // otherwise the snapshots below would differ.
        switched.setProgram(target);

        ValveCircuit fresh;
        prepareCircuit(fresh, target);
        expectSame(snapshotOf(switched), snapshotOf(fresh));

        const auto input = testSignal(44100.0, 3000);
        // Equal snapshots say nothing about filter or blocker memories, so both circuits also
        // process the same signal and must agree from the first sample.
        const auto a = processInBlocks(switched, input, {512});
        const auto b = processInBlocks(fresh, input, {512});
        EXPECT_TRUE(sameSamples(a, b));

        // Drive and bias applied after the switch leave the program's constants alone.
        switched.setParameter(3, 20);
        switched.setParameter(10, 90);
        EXPECT_EQ(switched.getInputGain(), fresh.getInputGain());
        EXPECT_EQ(switched.getZeroOffset(), fresh.getZeroOffset());
    }
}

// The signal first fills the memories with non-zero values, so the zeros found after the switch
// show a real reset. One low-pass and one high-pass are sampled, from opposite channels.
TEST(ValveCircuit, ProgramSwitchAfterProcessingHasTheNewConstantsAndClearedFilters)
{
    ValveCircuit c;
    prepareCircuit(c, 6);
    processInBlocks(c, testSignal(44100.0, 2048), {512});
    c.setProgram(5);
    EXPECT_NEAR(c.getInputGain(), 1.6886911f, 1e-6);
    EXPECT_NEAR(c.getZeroOffset(), -0.3372869f, 1e-6);
    for (const auto* f : {&c.getLowPassLeft(), &c.getHighPassRight()})
    {
        EXPECT_FALSE(f->isCrossfadePending());
        EXPECT_EQ(f->getState().y1, 0.0f);
    }
    EXPECT_EQ(c.getDcOutLeft(), 0.0f);
    EXPECT_EQ(c.getDcInRight(), 0.0f);
}

class ValveCircuitSilence : public ::testing::TestWithParam<std::tuple<int, double>>
{
};

// The limit is 1e-6 and not 0 because the filters' denormal guard leaves a tiny residue. The 48000
// samples last at least one second at both rates.
TEST_P(ValveCircuitSilence, SilenceStaysSilent)
{
    const auto [program, sampleRate] = GetParam();
    ValveCircuit c;
    prepareCircuit(c, program, sampleRate);
    juce::AudioBuffer<float> silence(2, 48000);
    silence.clear();
    const auto out = processInBlocks(c, silence, {512});
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_LT(std::fabs(out.getSample(ch, i)), 1e-6f) << ch << " " << i;
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndRates, ValveCircuitSilence,
                         ::testing::Combine(::testing::Values(5, 6), ::testing::Values(44100.0, 48000.0)));

// The input gain alone lifts 10 to about 16.9, far beyond the limit of 2, so the curve sees
// exactly 2 at the end of each block. The buffer is refilled each time because process overwrites
// it.
TEST(ValveCircuit, PositiveInputIsClampedAtTwo)
{
    ValveCircuit c;
    prepareCircuit(c, 5, 44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    for (int n = 0; n < 3; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 10.0f, 64);
        c.process(buffer);
        // The DC blocker's input memory is the curve's last output.
        EXPECT_EQ(c.getDcInLeft(), c.tubeCurve(2.0f));
        EXPECT_EQ(c.getDcInRight(), c.tubeCurve(2.0f));
    }
}

// The curve saturates a very negative input at zeroOffset, a constant that the DC blocker
// then removes: its output decays by dcCoefficient per sample.
TEST(ValveCircuit, NegativeInputSaturatesAndTheDcBlockerRemovesIt)
{
    ValveCircuit c;
    // Blocks of one sample make the blocker's memories readable after every sample.
    prepareCircuit(c, 5, 44100.0, 1);
    juce::AudioBuffer<float> sample(2, 1);
    float previous = 0.0f;
    for (int i = 0; i < 4410; ++i)
    {
        sample.setSample(0, 0, -10.0f);
        sample.setSample(1, 0, -10.0f);
        c.process(sample);
        // The tolerance is far below float spacing near 0.337, so this demands the constant
        // itself. With the input gain alone the curve's quotient is about 1e-25, which vanishes
        // when the zero offset is added.
        ASSERT_NEAR(c.getDcInLeft(), c.getZeroOffset(), 1e-20) << i;
        // The first sample is left out because it carries the jump from the curve's value at
        // silence, not a decay.
        if (i > 0)
        {
            ASSERT_NEAR(c.getDcOutLeft(), previous * c.getDcCoefficient(), 1e-6f) << i;
        }
        previous = c.getDcOutLeft();
    }
    // After 4409 decay steps the factor is 0.99909297^4409, about 0.0183, which leaves roughly
    // -0.0062 of the initial -0.3373.
    EXPECT_NEAR(c.getDcOutLeft(), c.getZeroOffset() * std::pow(c.getDcCoefficient(), 4409.0f), 1e-4f);
}

// After every reset the DC blocker starts from the curve's value at silence, whatever drive
// and bias have done to the curve since the constants were computed: silence stays exactly
// silent, and a transient right after a prepare starts with the sign it has after a stretch of
// silence (starting from the first input instead turned an impulse of 0.8 into 0 followed by a
// swing of the opposite sign).
TEST(ValveCircuit, DcBlockerStartsFromTheCurveAtSilence)
{
    // Returns the processed block, 256 samples long like the prepared length, with the impulse at
    // its first sample in both channels.
    const auto impulseResponse = [](ValveCircuit& c)
    {
        juce::AudioBuffer<float> impulse(2, 256);
        impulse.clear();
        impulse.setSample(0, 0, 0.8f);
        impulse.setSample(1, 0, 0.8f);
        c.process(impulse);
        return impulse;
    };
    // The pair -1/-1 means that the program's own drive and bias stay. The other two pairs move
    // the curve away from the constants, so its value at silence is no longer 0.
    for (const int program : {5, 6})
        for (const auto& [drive, bias] : {std::pair{-1, -1}, std::pair{100, 70}, std::pair{80, 91}})
        {
            ValveCircuit afterSilence;
            ValveCircuit afterPrepare;
            for (auto* c : {&afterSilence, &afterPrepare})
            {
                prepareCircuit(*c, program, 44100.0, 256);
                if (drive >= 0)
                {
                    c->setParameter(ValveCircuit::driveIndex, drive);
                    c->setParameter(ValveCircuit::biasIndex, bias);
                }
            }
            const auto label = ::testing::Message()
                               << "program " << program << ", levels " << drive << "/" << bias;

            juce::AudioBuffer<float> silence(2, 256);
            silence.clear();
            // The buffer is not cleared between blocks, so the residue of one block is the input
            // of the next, and the blocker's output still has to be exactly 0.
            for (int block = 0; block < 4; ++block)
            {
                afterSilence.process(silence);
                ASSERT_EQ(afterSilence.getDcOutLeft(), 0.0f) << label;
                ASSERT_EQ(afterSilence.getDcOutRight(), 0.0f) << label;
            }
            // What is left is the filters' denormal guard, which the engine's clipper removes.
            EXPECT_LT(silence.getMagnitude(0, 0, 256), 1e-12f) << label;

            // The enhancer's compressor starts from unity gain after a prepare, so only the
            // shape of the start is compared: both begin with the same positive swing.
            const auto expected = impulseResponse(afterSilence);
            const auto actual = impulseResponse(afterPrepare);
            // Requiring more than 0.1 on both of the first two samples catches a start at 0 as
            // well as a start with the opposite sign.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 2; ++i)
                {
                    EXPECT_GT(expected.getSample(ch, i), 0.1f)
                        << label << ", channel " << ch << ", sample " << i;
                    EXPECT_GT(actual.getSample(ch, i), 0.1f)
                        << label << ", channel " << ch << ", sample " << i;
                }
        }
}

// Real signal goes through first so that the memories are not simply 0 when the empty buffer
// arrives. The length of 0 must also reach the enhancer.
TEST(ValveCircuit, ZeroLengthBufferRecordsLengthAndKeepsMemories)
{
    ValveCircuit c;
    prepareCircuit(c, 5, 44100.0, 256);
    processInBlocks(c, testSignal(44100.0, 256), {256});
    const float dcOut = c.getDcOutLeft();
    const float dcIn = c.getDcInRight();
    juce::AudioBuffer<float> empty(2, 0);
    c.process(empty);
    EXPECT_EQ(c.getBlockSize(), 0);
    EXPECT_EQ(c.getEnhancer().getNumSamples(), 0.0);
    EXPECT_EQ(c.getDcOutLeft(), dcOut);
    EXPECT_EQ(c.getDcInRight(), dcIn);
}

class ValveCircuitBlocks : public ::testing::TestWithParam<std::tuple<int, double, int>>
{
};

TEST_P(ValveCircuitBlocks, OutputDoesNotDependOnBlockLength)
{
    // No crossfade runs after prepare (the program switch inside prepare resets the filters),
    // so the outputs match from the first sample. Below about 41 kHz the enhancer's 20 kHz
    // low-pass sits above its limit and fades in over the first block, whose length shapes
    // that fade: there both start with a block of the prepared length and compare after it.
    const auto [program, sampleRate, blockLength] = GetParam();
    const auto input = testSignal(sampleRate, 5000);
    const int preparedLength = 512;
    // The low-pass limit is rate / 2 - 500, so 20 kHz fits from 41000 Hz up. At 22050 Hz the limit
    // is 10525 Hz, and the first 512 samples are processed alike in both runs but left out of the
    // comparison.
    const int first = sampleRate < 41000.0 ? preparedLength : 0;
    std::vector<int> wholeBlocks{5000};
    std::vector<int> splitBlocks;
    if (first > 0)
    {
        wholeBlocks = {first, 5000 - first};
        splitBlocks.push_back(first);
    }
    // The list must cover the rest of the signal, or processInBlocks would start again with its
    // first entry. It may overshoot: after a first block of 512, two blocks of 4096 are listed and
    // the second is cut to 392.
    for (int total = first; total < 5000; total += blockLength)
        splitBlocks.push_back(blockLength);

    ValveCircuit whole;
    prepareCircuit(whole, program, sampleRate, preparedLength);
    // At the three higher rates this is a single block of 5000 samples in a circuit prepared for
    // 512, so longer blocks than announced must work too.
    const auto expected = processInBlocks(whole, input, wholeBlocks);

    ValveCircuit split;
    prepareCircuit(split, program, sampleRate, preparedLength);
    const auto actual = processInBlocks(split, input, splitBlocks);
    EXPECT_TRUE(sameSamples(actual, expected, first));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ValveCircuitBlocks,
                         ::testing::Combine(::testing::Values(5, 6),
                                            ::testing::Values(22050.0, 44100.0, 48000.0, 96000.0),
                                            ::testing::Values(1, 7, 64, 441, 4096)));

// The empty block in the middle of the stream must leave no trace. At 48000 Hz the enhancer's
// low-pass lies below its limit of 23500 Hz, so the comparison can start at sample 0.
TEST(ValveCircuit, VaryingBlockLengthsGiveTheSameOutput)
{
    const auto input = testSignal(48000.0, 6000);
    ValveCircuit whole;
    prepareCircuit(whole, 6, 48000.0, 64);
    const auto expected = processInBlocks(whole, input, {6000});
    ValveCircuit varied;
    prepareCircuit(varied, 6, 48000.0, 64);
    const auto actual = processInBlocks(varied, input, {64, 1, 333, 0, 1024, 7, 2000});
    EXPECT_TRUE(sameSamples(actual, expected));
}

// The name becomes part of the test name, so it may hold letters, digits and underscores but no
// spaces or signs.
struct ExtremeCase
{
    const char* name;
    float level;
    bool alternate;
};

void PrintTo(const ExtremeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValveCircuitExtreme : public ::testing::TestWithParam<std::tuple<int, ExtremeCase>>
{
};

TEST_P(ValveCircuitExtreme, BurstThenLongSilenceSettlesWithoutSubnormals)
{
    const auto [program, burst] = GetParam();
    ValveCircuit c;
    prepareCircuit(c, program, 44100.0, 441);

    juce::AudioBuffer<float> block(2, 441);
    for (int n = 0; n < 20; ++n)
    {
        for (int i = 0; i < 441; ++i)
        {
            // With `alternate`, the sign flips every 20 samples: 0 to 19 positive, 20 to 39
            // negative, a period of 40 samples or about 1100 Hz.
            const float sign = burst.alternate && ((i / 20) % 2 == 1) ? -1.0f : 1.0f;
            block.setSample(0, i, burst.level * sign);
            // The right channel gets the opposite sign, so one channel drives the curve's upper
            // clamp while the other drives its negative saturation.
            block.setSample(1, i, -burst.level * sign);
        }
        c.process(block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 441; ++i)
                ASSERT_TRUE(std::isfinite(block.getSample(ch, i)));
    }

    // 100 s of silence.
    float lastPeak = 0.0f;
    // Recursive filters and envelopes decay towards 0 without quite reaching it, and would in time
    // pass through the subnormal range, which is slow on many processors. The long silence gives
    // them time to get there.
    for (int n = 0; n < 10000; ++n)
    {
        block.clear();
        c.process(block);
        // Reset in each block, so after the loop it holds the peak of the last block alone.
        lastPeak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 441; ++i)
            {
                const float y = block.getSample(ch, i);
                ASSERT_TRUE(std::isfinite(y));
                lastPeak = std::max(lastPeak, std::fabs(y));
            }
    }
    EXPECT_LT(lastPeak, 1e-6f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 441; ++i)
            EXPECT_TRUE(isNormalOrZero(block.getSample(ch, i)));
    // The output can look settled while an internal memory is still subnormal, so the carried
    // values are checked as well.
    const auto state = carriedState(c);
    for (size_t k = 0; k < state.size(); ++k)
        EXPECT_TRUE(isNormalOrZero(state[k])) << "state value " << k << " = " << state[k];
}

INSTANTIATE_TEST_SUITE_P(Bursts, ValveCircuitExtreme,
                         ::testing::Combine(::testing::Values(5, 6),
                                            ::testing::Values(ExtremeCase{"plus10", 10.0f, false},
                                                              ExtremeCase{"minus10", -10.0f, false},
                                                              ExtremeCase{"plusMillion", 1.0e6f, false},
                                                              ExtremeCase{"minusMillion", -1.0e6f, false},
                                                              ExtremeCase{"squareMillion", 1.0e6f, true})),
                         [](const auto& testInfo)
                         {
                             // Builds names such as triode_plus10; the program prefix keeps the
                             // five bursts unique across both programs.
                             return std::string(std::get<0>(testInfo.param) == 5 ? "triode_" : "pentode_") +
                                    std::get<1>(testInfo.param).name;
                         });
