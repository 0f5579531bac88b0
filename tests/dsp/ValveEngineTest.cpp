/*
 * Checks how ValveEngine turns drive and bias into circuit levels, stage gains and a wet/dry
 * blend, and how its output behaves when block lengths, programs or the sample rate change. Small
 * helpers build stereo signals and run them through an engine in place; the tests then look at the
 * output, the engine's work buffer, its gain ramps and its public circuit. Tests build their own
 * engines, except that the mix curve cases read one shared const instance. Order of calls matters:
 * circuit.setProgram overwrites the drive and bias levels until reapplyDriveAndBias or prepare
 * writes them back, and a changed drive starts a new 441-sample gain ramp. Several tests feed the
 * same input to two engines and demand exactly equal output.
 */
#include "ValveEngine.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Positions of the two levels among the circuit's parameters. The levels are whole numbers, so the
// tests compare them exactly, while the values derived from them get a float tolerance.
constexpr int driveLevelIndex = 3;
constexpr int biasLevelIndex = 10;

// Stage gains for 1, 6.5 and 12 dB as the engine computes them in single precision.
constexpr float gainAt1Db = 1.1220185f;
// The gain is 10^(dB / 20), and 6.5 dB lies halfway between 1 and 12 dB, which is why it belongs
// to drive 0.5.
constexpr float gainAt6p5Db = 2.1134889f;
constexpr float gainAt12Db = 3.9810717f;

// The channels carry 440 and 660 Hz, so a mix-up between left and right changes the result. The
// phase is computed for 44100 Hz whatever rate the engine was prepared with, and it starts from
// zero in each buffer.
juce::AudioBuffer<float> makeStereoSine(int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = static_cast<double>(i) / 44100.0;
        buffer.setSample(0, i,
                         amplitude *
                             static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * t)));
        buffer.setSample(1, i,
                         amplitude *
                             static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 660.0 * t)));
    }
    return buffer;
}

juce::AudioBuffer<float> makeConstant(int numSamples, float value)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, numSamples);
    return buffer;
}

// Runs `signal` through the engine in place, in blocks of the given lengths (their sum is the
// signal's length); `beforeBlock` runs before each block, as the processor's setters would.
template <typename BeforeBlock>
void renderInBlocks(ValveEngine& engine, juce::AudioBuffer<float>& signal,
                    const std::vector<int>& blockLengths, BeforeBlock beforeBlock)
{
    ASSERT_EQ(std::accumulate(blockLengths.begin(), blockLengths.end(), 0), signal.getNumSamples());
    int start = 0;
    for (const int length : blockLengths)
    {
        beforeBlock(engine);
        // This buffer refers to the samples of `signal` without copying them, so process writes
        // its output straight back. A length of 0 still leads to a process call, which the
        // empty-block test relies on.
        juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), 2, start, length);
        engine.process(block);
        start += length;
    }
}

void renderInBlocks(ValveEngine& engine, juce::AudioBuffer<float>& signal,
                    const std::vector<int>& blockLengths)
{
    renderInBlocks(engine, signal, blockLengths, [](ValveEngine&) {});
}

std::vector<int> blocksOf(int length, int count)
{
    return std::vector<int>(static_cast<size_t>(count), length);
}

// Moves the engine's gain ramps on by an exact number of samples in a single block, for tests that
// look only at the gains or the circuit. A new AudioBuffer has undefined contents, so it must be
// cleared before use.
void processSamples(ValveEngine& engine, int numSamples)
{
    juce::AudioBuffer<float> silence(2, numSamples);
    silence.clear();
    engine.process(silence);
}

// Compares with ==, without a tolerance: a NaN on either side fails, while 0.0f and -0.0f count as
// equal. The lengths are checked first because the loop runs over the length of `a` for both
// buffers.
void expectBitIdentical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << "channel " << c << ", sample " << i;
}

// The largest absolute sample of both channels within the given range.
float peak(const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    return std::max(buffer.getMagnitude(0, start, numSamples), buffer.getMagnitude(1, start, numSamples));
}

// ---------------------------------------------------------------------------------------------
// Drive and bias mappings

struct DriveCase
{
    float drive;
    int level;
    float distortion;
    float stageGain;
};

class ValveEngineDrive : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(ValveEngineDrive, MapsToCircuitLevelAndStageGainTargets)
{
    const DriveCase& p = GetParam();
    ValveEngine engine;
    engine.setDrive(0.123f); // leave the construction value, so that 0 is a change too
    engine.setDrive(p.drive);

    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), p.level);
    EXPECT_FLOAT_EQ(engine.circuit.getDistortion(), p.distortion);
    EXPECT_FLOAT_EQ(engine.getInputStageGain().getTargetValue(), p.stageGain);
    EXPECT_FLOAT_EQ(engine.getOutputStageGain().getTargetValue(), p.stageGain);
    // NaN is unequal to itself, so EXPECT_EQ would fail even when the value was stored correctly.
    if (std::isnan(p.drive))
    {
        EXPECT_TRUE(std::isnan(engine.getDrive()));
    }
    else
    {
        // The getter returns the drive as it was set, even out of range: -0.5 comes back as -0.5
        // although the circuit level is that of drive 0.
        EXPECT_EQ(engine.getDrive(), p.drive);
    }
}

// The level is 80 + 20 * drive and the stage gain 1 + 11 * drive in dB, with drive limited to
// 0..1. Drive 0.26 gives 3.86 dB, a gain of 1.5595526; the gain uses the drive itself, not the
// truncated level. The distortion fits 0.5 + level * 5 / 127, so level 90 gives 4.0433. NaN is not
// limited to either end of the range: it gives level 0 and gain 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ValveEngineDrive,
    ::testing::Values(DriveCase{0.0f, 80, 3.6496063f, gainAt1Db}, DriveCase{0.5f, 90, 4.043307f, gainAt6p5Db},
                      DriveCase{1.0f, 100, 4.4370079f, gainAt12Db},
                      DriveCase{0.26f, 85, 3.8464565f, 1.5595526f}, // level truncated from 85.2
                      DriveCase{-0.5f, 80, 3.6496063f, gainAt1Db},
                      DriveCase{1.5f, 100, 4.4370079f, gainAt12Db}, DriveCase{nan, 0, 0.5f, 1.0f}));

struct BiasCase
{
    float bias;
    int level;
    float workPoint;
};

class ValveEngineBias : public ::testing::TestWithParam<BiasCase>
{
};

TEST_P(ValveEngineBias, MapsToCircuitLevelAndWorkPoint)
{
    const BiasCase& p = GetParam();
    ValveEngine engine;
    // A new engine already reports bias 0 while its circuit holds the program's level 112. Setting
    // another value first makes the 0 case a real change, which must bring the level to 70.
    engine.setBias(0.123f);
    engine.setBias(p.bias);

    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), p.level);
    EXPECT_NEAR(engine.circuit.getWorkPoint(), p.workPoint, 1e-6f);
}

// The level is 70 + 42 * bias with bias limited to 0..1, and the work point is level / 127 - 1.
// For bias 0.5 that is level 91 and 91 / 127 - 1 = -0.2834646. NaN gives level 0 and so the lowest
// work point, -1.
INSTANTIATE_TEST_SUITE_P(Table, ValveEngineBias,
                         ::testing::Values(BiasCase{0.0f, 70, -0.4488189f}, BiasCase{0.5f, 91, -0.2834646f},
                                           BiasCase{1.0f, 112, -0.1181102f}, BiasCase{-1.0f, 70, -0.4488189f},
                                           BiasCase{2.0f, 112, -0.1181102f}, BiasCase{nan, 0, -1.0f}));

// Setting one control must leave the level written by the other in place.
TEST(ValveEngine, DriveAndBiasAreIndependent)
{
    ValveEngine engine;
    engine.setDrive(1.0f);
    engine.setBias(0.5f);
    EXPECT_EQ(engine.getDrive(), 1.0f);
    EXPECT_EQ(engine.getBias(), 0.5f);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 100);
    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), 91);
}

// ---------------------------------------------------------------------------------------------
// Mix curve

struct MixCase
{
    float x;
    float gain;
};

class ValveEngineMixCurve : public ::testing::TestWithParam<MixCase>
{
protected:
    static const ValveEngine& engine()
    {
        // mixCurve can be called on a const engine, so one instance, built on first use, serves
        // all the cases.
        static const ValveEngine shared;
        return shared;
    }
};

TEST_P(ValveEngineMixCurve, FollowsTheFivePieces)
{
    const MixCase& p = GetParam();
    EXPECT_NEAR(engine().mixCurve(p.x), p.gain, 1e-6f) << "x = " << p.x;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValveEngineMixCurve,
    ::testing::Values(MixCase{-1.0f, 0.05f}, MixCase{0.0f, 0.05f}, MixCase{0.2499f, 0.14996f},
                      MixCase{std::nextafter(0.25f, 0.0f), 0.15f}, MixCase{0.25f, 0.16f},
                      MixCase{1.0f - 0.7f, 0.186f}, MixCase{std::nextafter(0.5f, 0.0f), 0.29f},
                      MixCase{0.5f, 0.30f}, MixCase{std::nextafter(0.7f, 0.0f), 0.49f}, MixCase{0.7f, 0.50f},
                      MixCase{std::nextafter(0.9f, 0.0f), 0.69f}, MixCase{0.9f, 0.70f}, MixCase{0.95f, 0.85f},
                      MixCase{1.0f, 1.0f}, MixCase{2.0f, 1.0f}, MixCase{nan, 0.0f}));

// ---------------------------------------------------------------------------------------------
// Wet/dry blend: out = wet * processed + dry * input, with dry = mixCurve(1 - drive)

struct BlendCase
{
    float drive;
    float wet;
    float dry;
};

class ValveEngineBlend : public ::testing::TestWithParam<BlendCase>
{
};

TEST_P(ValveEngineBlend, MixesProcessedAndUnprocessedSignal)
{
    const BlendCase& p = GetParam();
    ValveEngine engine;
    engine.prepare(44100.0, 512.0);
    engine.setDrive(p.drive);

    const juce::AudioBuffer<float> input = makeStereoSine(512, 0.8f);
    // process overwrites its buffer, so it works on a copy and the untouched input stays available
    // for the dry part of the sum.
    juce::AudioBuffer<float> output(input);
    engine.process(output);

    // After process the engine's own buffer holds the processed (wet) signal.
    const juce::AudioBuffer<float>& processed = engine.getWorkBuffer();
    ASSERT_EQ(processed.getNumSamples(), 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
        {
            // Taking the wet part from the work buffer tests the blend alone; the expected value
            // needs no model of the tube circuit.
            const float expected = p.wet * processed.getSample(c, i) + p.dry * input.getSample(c, i);
            ASSERT_NEAR(output.getSample(c, i), expected, 1e-5f) << "channel " << c << ", sample " << i;
        }
}

// Wet is mixCurve(drive). Drive 0.2499 gives wet 0.05 + 0.4 * 0.2499 = 0.14996 and dry
// mixCurve(0.7501) = 0.50 + 0.95 * 0.0501 = 0.547595. The two shares need not add up to 1: at
// drive 0 they make 1.05, at drive 0.5 only 0.6.
INSTANTIATE_TEST_SUITE_P(Table, ValveEngineBlend,
                         ::testing::Values(BlendCase{0.0f, 0.05f, 1.0f}, BlendCase{0.5f, 0.30f, 0.30f},
                                           BlendCase{0.7f, 0.50f, 0.186f}, BlendCase{1.0f, 1.0f, 0.05f},
                                           BlendCase{0.2499f, 0.14996f, 0.547595f},
                                           BlendCase{nan, 0.0f, 0.0f}));

TEST(ValveEngine, ProcessedSignalStaysWithinTheClipLevel)
{
    ValveEngine engine;
    engine.prepare(44100.0, 1024.0);
    engine.setDrive(1.0f);
    // The 441-sample ramp ends inside the first block, so the other three run at the full 12 dB
    // stage gain. Each block restarts the sine at phase zero, which adds a jump at the seams.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> loud = makeStereoSine(1024, 50.0f);
        engine.process(loud);
        EXPECT_LE(peak(engine.getWorkBuffer(), 0, 1024), 3.0f);
    }
}

TEST(ValveEngine, NanDriveSilencesTheOutputUntilAValidDriveArrives)
{
    ValveEngine engine;
    engine.prepare(44100.0, 256.0);
    engine.setDrive(nan);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 0);

    juce::AudioBuffer<float> signal = makeStereoSine(256, 0.5f);
    engine.process(signal);
    // Exactly zero, because a NaN drive makes both the wet and the dry share 0.
    EXPECT_EQ(peak(signal, 0, 256), 0.0f);

    engine.setDrive(0.5f);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 90);
    // The first pass left silence in the buffer, so it needs a new sine. The circuit and the gains
    // did run during the NaN phase, and audible output now shows that nothing from it stuck in
    // their state.
    signal = makeStereoSine(256, 0.5f);
    engine.process(signal);
    EXPECT_GT(peak(signal, 0, 256), 0.1f);
}

// ---------------------------------------------------------------------------------------------
// Construction and stage-gain ramps

TEST(ValveEngine, ConstructionLeavesThePentodeProgramPreparedAt44100)
{
    const ValveEngine engine;
    EXPECT_EQ(engine.getDrive(), 0.0f);
    EXPECT_EQ(engine.getBias(), 0.0f);
    EXPECT_EQ(engine.getWorkBuffer().getNumChannels(), 2);
    EXPECT_EQ(engine.getWorkBuffer().getNumSamples(), 128);

    // The circuit's own prepare re-applied program 6 after the engine wrote drive and bias.
    EXPECT_TRUE(engine.circuit.isPrepared());
    EXPECT_EQ(engine.circuit.getProgram(), 6);
    EXPECT_EQ(engine.circuit.getSampleRate(), 44100.0f);
    // These are the levels of program 6, not the 80 and 70 that drive 0 and bias 0 map to. The
    // engine holds this mismatch until prepare, reapplyDriveAndBias or a changed control writes
    // the mapped levels.
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 60);
    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), 112);

    // 441 steps are 10 ms at 44100 Hz. No sample has been processed yet, so both gains still stand
    // at their start value.
    EXPECT_EQ(engine.getInputStageGain().getStepsToTarget(), 441);
    EXPECT_EQ(engine.getInputStageGain().getCurrentValue(), 0.01f);
    EXPECT_FLOAT_EQ(engine.getInputStageGain().getTargetValue(), gainAt1Db);
    EXPECT_EQ(engine.getOutputStageGain().getCurrentValue(), 0.01f);
    EXPECT_FLOAT_EQ(engine.getOutputStageGain().getTargetValue(), gainAt1Db);
}

TEST(ValveEngine, StageGainsRampOverTheFirst441SamplesThenHoldTheTarget)
{
    ValveEngine engine;
    float previousIn = 0.01f;
    float previousOut = 0.01f;
    for (int sample = 1; sample <= 441; ++sample)
    {
        // Blocks of one sample make each ramp step visible; the strict comparison below fails if
        // the ramp pauses or ends early.
        processSamples(engine, 1);
        const float in = engine.getInputStageGain().getCurrentValue();
        const float out = engine.getOutputStageGain().getCurrentValue();
        ASSERT_GT(in, previousIn) << "sample " << sample;
        ASSERT_EQ(out, in) << "sample " << sample;
        previousIn = in;
        previousOut = out;
    }
    // After the last step, rounding may leave the gain slightly off the target, hence the
    // tolerance. The next sample puts it exactly on the target, which the comparisons after it
    // demand.
    EXPECT_NEAR(previousIn, gainAt1Db, 1e-5f);
    EXPECT_NEAR(previousOut, gainAt1Db, 1e-5f);

    processSamples(engine, 1);
    EXPECT_EQ(engine.getInputStageGain().getCurrentValue(), engine.getInputStageGain().getTargetValue());
    EXPECT_EQ(engine.getOutputStageGain().getCurrentValue(), engine.getOutputStageGain().getTargetValue());
    EXPECT_FLOAT_EQ(engine.getInputStageGain().getCurrentValue(), gainAt1Db);
}

TEST(ValveEngine, RepeatedDriveAndBiasDoNotRestartTheRamp)
{
    // The processor hands the same values over every block; only the first may count.
    const juce::AudioBuffer<float> input = makeStereoSine(1024, 0.5f);

    ValveEngine once;
    once.setDrive(0.5f);
    once.setBias(0.5f);
    juce::AudioBuffer<float> outOnce(input);
    // 32 blocks of 32 samples are 1024 in all, well past the 441 samples of the ramp.
    renderInBlocks(once, outOnce, blocksOf(32, 32));

    ValveEngine everyBlock;
    juce::AudioBuffer<float> outEveryBlock(input);
    // The setters run in the opposite order here, so equal output also shows that their order does
    // not matter.
    renderInBlocks(everyBlock, outEveryBlock, blocksOf(32, 32),
                   [](ValveEngine& e)
                   {
                       e.setBias(0.5f);
                       e.setDrive(0.5f);
                   });

    expectBitIdentical(outOnce, outEveryBlock);
    // Had each call restarted the ramp, blocks of 32 samples could never finish its 441 steps and
    // the gain would still be moving here.
    EXPECT_FALSE(everyBlock.getInputStageGain().isRamping());
    EXPECT_FLOAT_EQ(everyBlock.getInputStageGain().getCurrentValue(), gainAt6p5Db);
    EXPECT_FLOAT_EQ(everyBlock.getOutputStageGain().getCurrentValue(), gainAt6p5Db);
}

TEST(ValveEngine, ANewDriveRestartsTheRampFromTheCurrentGain)
{
    ValveEngine engine;
    processSamples(engine, 441 + 10); // construction ramp done
    engine.setDrive(1.0f);
    // One step before the end. Even steps would be (3.981 - 1.122) / 441, about 0.0065, so the
    // gain already lies within 0.01 of the target while the ramp still counts as running.
    processSamples(engine, 440);
    EXPECT_TRUE(engine.getInputStageGain().isRamping());
    EXPECT_NEAR(engine.getInputStageGain().getCurrentValue(), gainAt12Db, 1e-2f);
    processSamples(engine, 2);
    EXPECT_EQ(engine.getInputStageGain().getCurrentValue(), engine.getInputStageGain().getTargetValue());
}

// ---------------------------------------------------------------------------------------------
// Program changes and prepare

TEST(ValveEngine, ProgramChangeThenReapplyRestoresTheControlLevels)
{
    ValveEngine engine;
    engine.setDrive(0.5f);
    engine.setBias(0.5f);
    processSamples(engine, 100); // mid-ramp

    // Setting the program on the circuit directly replaces both levels with those of program 5.
    // The engine's own drive and bias remain, and reapplyDriveAndBias writes them back as levels
    // 90 and 91.
    engine.circuit.setProgram(5);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 80);
    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), 112);

    engine.reapplyDriveAndBias();
    EXPECT_EQ(engine.circuit.getProgram(), 5);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 90);
    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), 91);
    EXPECT_FLOAT_EQ(engine.circuit.getDistortion(), 4.043307f);
    EXPECT_FLOAT_EQ(engine.circuit.getWorkPoint(), -0.2834646f);

    // Same targets, so the running ramp goes on: 341 more samples end it.
    processSamples(engine, 340);
    EXPECT_TRUE(engine.getInputStageGain().isRamping());
    processSamples(engine, 1);
    EXPECT_FALSE(engine.getInputStageGain().isRamping());
}

TEST(ValveEngine, PrepareKeepsTheProgramButRunsAtTheControlLevels)
{
    ValveEngine engine;
    engine.circuit.setProgram(5);
    engine.reapplyDriveAndBias();
    engine.setDrive(0.5f);
    engine.setBias(0.5f);

    // The circuit must end up with the rate, the block size and the rest of program 5, yet with
    // the levels of the controls. This holds only if the control levels are written after the
    // program.
    engine.prepare(48000.0, 256.0);

    EXPECT_EQ(engine.circuit.getProgram(), 5);
    EXPECT_EQ(engine.circuit.getLowPassCutoff(), 5020.0f);
    EXPECT_EQ(engine.circuit.getSampleRate(), 48000.0f);
    EXPECT_EQ(engine.circuit.getBlockSize(), 256);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 90); // not program 5's 80
    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), 91);  // not program 5's 112
    EXPECT_FLOAT_EQ(engine.circuit.getDistortion(), 4.043307f);
    EXPECT_FLOAT_EQ(engine.circuit.getWorkPoint(), -0.2834646f);
    EXPECT_EQ(engine.getWorkBuffer().getNumChannels(), 2);
    EXPECT_EQ(engine.getWorkBuffer().getNumSamples(), 256);
}

TEST(ValveEngine, PrepareAppliesTheConstructionControlsToo)
{
    ValveEngine engine; // program 6 levels 60 / 112 after construction
    // Unlike construction, prepare finishes with the mapped levels, even though no setter was ever
    // called: drive 0 gives 80 and bias 0 gives 70.
    engine.prepare(44100.0, 512.0);
    EXPECT_EQ(engine.circuit.getProgram(), 6);
    EXPECT_EQ(engine.circuit.getParameter(driveLevelIndex), 80);
    EXPECT_EQ(engine.circuit.getParameter(biasLevelIndex), 70);
}

TEST(ValveEngine, PrepareLetsARunningRampGoOn)
{
    ValveEngine engine;
    processSamples(engine, 200);
    const float before = engine.getInputStageGain().getCurrentValue();

    // The ramp is counted in samples, and prepare neither resets it nor adapts it to the new rate.
    // It keeps its 441 steps at 96000 Hz, so after the first 200 samples it needs 241 more.
    engine.prepare(96000.0, 64.0);

    EXPECT_EQ(engine.getInputStageGain().getCurrentValue(), before);
    EXPECT_EQ(engine.getInputStageGain().getStepsToTarget(), 441);
    processSamples(engine, 240);
    EXPECT_TRUE(engine.getInputStageGain().isRamping());
    processSamples(engine, 1);
    EXPECT_FALSE(engine.getInputStageGain().isRamping());
}

// ---------------------------------------------------------------------------------------------
// Block lengths

TEST(ValveEngine, BlockLengthChangesGiveTheSameOutputWhateverThePreparedLength)
{
    // The lengths grow, shrink and include a single sample, 1921 samples in total. The first block
    // of 512 exceeds the 256 that `grows` was prepared for.
    const std::vector<int> blocks{256, 512, 128, 512, 1, 512};
    const int total = std::accumulate(blocks.begin(), blocks.end(), 0);
    const juce::AudioBuffer<float> input = makeStereoSine(total, 0.7f);

    ValveEngine grows; // prepared shorter: resizes up on the audio thread
    grows.prepare(44100.0, 256.0);
    grows.setDrive(0.8f);
    juce::AudioBuffer<float> outGrows(input);
    renderInBlocks(grows, outGrows, blocks);

    ValveEngine fits; // prepared for the longest block: never reallocates
    fits.prepare(44100.0, 512.0);
    fits.setDrive(0.8f);
    // Read after prepare, which may itself allocate. From here on the pointer must stay the same.
    const float* const storage = fits.getWorkBuffer().getReadPointer(0);
    juce::AudioBuffer<float> outFits(input);
    int start = 0;
    for (const int length : blocks)
    {
        juce::AudioBuffer<float> block(outFits.getArrayOfWritePointers(), 2, start, length);
        fits.process(block);
        // The work buffer reports the length of the current block, yet shrinking it must keep the
        // memory, so that a later block of 512 fits again without allocation.
        EXPECT_EQ(fits.getWorkBuffer().getNumSamples(), length);
        EXPECT_EQ(fits.getWorkBuffer().getReadPointer(0), storage) << "reallocated for a block of " << length;
        start += length;
    }

    EXPECT_EQ(grows.getWorkBuffer().getNumSamples(), 512);
    expectBitIdentical(outGrows, outFits);
}

TEST(ValveEngine, EmptyBlockChangesNothing)
{
    const juce::AudioBuffer<float> input = makeStereoSine(640, 0.5f);

    ValveEngine plain;
    plain.prepare(44100.0, 64.0);
    juce::AudioBuffer<float> outPlain(input);
    renderInBlocks(plain, outPlain, blocksOf(64, 10));

    ValveEngine withEmpty;
    withEmpty.prepare(44100.0, 64.0);
    const float* const storage = withEmpty.getWorkBuffer().getReadPointer(0);
    juce::AudioBuffer<float> outWithEmpty(input);
    // Ten blocks of 64 as in the plain run, with empty ones after 128 and 192 samples. Both places
    // lie inside the 441-sample ramp, so an empty block that moved the gains would change the
    // output that follows.
    renderInBlocks(withEmpty, outWithEmpty, {64, 64, 0, 64, 0, 0, 64, 64, 64, 64, 64, 64, 64});

    juce::AudioBuffer<float> empty(2, 0);
    const float inGain = withEmpty.getInputStageGain().getCurrentValue();
    const float outGain = withEmpty.getOutputStageGain().getCurrentValue();
    // One more empty block on its own, to compare the gains directly before and after it.
    withEmpty.process(empty);
    EXPECT_EQ(empty.getNumSamples(), 0);
    EXPECT_EQ(withEmpty.getInputStageGain().getCurrentValue(), inGain);
    EXPECT_EQ(withEmpty.getOutputStageGain().getCurrentValue(), outGain);

    expectBitIdentical(outPlain, outWithEmpty);
    EXPECT_EQ(withEmpty.getWorkBuffer().getReadPointer(0), storage);
}

// ---------------------------------------------------------------------------------------------
// Signal sanity

TEST(ValveEngine, ExtremeInputGivesFiniteOutput)
{
    for (const float drive : {0.0f, 0.5f, 1.0f})
        for (const float level : {1.0e30f, -1.0e30f, 1.0e6f, -1.0e6f})
        {
            ValveEngine engine;
            engine.prepare(44100.0, 512.0);
            engine.setDrive(drive);
            // Bias runs against drive, so the cases cover high drive with low bias and the
            // reverse.
            engine.setBias(1.0f - drive);
            const juce::AudioBuffer<float> input = makeConstant(4096, level);
            juce::AudioBuffer<float> output(input);
            renderInBlocks(engine, output, blocksOf(512, 8));

            // The same shares as in the blend: subtracting dry * level from the output leaves only
            // the processed part, which the clip level bounds.
            const float wet = engine.mixCurve(drive);
            const float dry = engine.mixCurve(1.0f - drive);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 4096; ++i)
                {
                    const float y = output.getSample(c, i);
                    ASSERT_TRUE(std::isfinite(y))
                        << "drive " << drive << ", level " << level << ", sample " << i;
                    // The processed part is clipped to +-3 before the blend.
                    ASSERT_LE(std::abs(y - dry * level), wet * 3.0f + std::abs(level) * 1e-6f);
                }
        }
}

TEST(ValveEngine, AlternatingFullScaleInputGivesFiniteOutput)
{
    ValveEngine engine;
    engine.prepare(44100.0, 256.0);
    engine.setDrive(1.0f);
    juce::AudioBuffer<float> signal(2, 4096);
    for (int i = 0; i < 4096; ++i)
    {
        // Left flips its sign at each sample, the fastest change a sampled signal can make. Right
        // repeats -1e4, 1e4, 1e4, so it also carries a constant offset of about 3333.
        signal.setSample(0, i, (i % 2 == 0) ? 1.0e4f : -1.0e4f);
        signal.setSample(1, i, (i % 3 == 0) ? -1.0e4f : 1.0e4f);
    }
    renderInBlocks(engine, signal, blocksOf(256, 16));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_TRUE(std::isfinite(signal.getSample(c, i)));
}

TEST(ValveEngine, SilenceInGivesNearSilenceOut)
{
    ValveEngine engine;
    juce::AudioBuffer<float> signal = makeConstant(44100, 0.0f);
    // The engine is used as constructed, without prepare. Blocks of 441 samples exceed its initial
    // buffer of 128, so it has to grow on the first one. The peak covers the whole second,
    // including the gain ramp.
    renderInBlocks(engine, signal, blocksOf(441, 100));
    EXPECT_LT(peak(signal, 0, 44100), 1e-6f);
}

TEST(ValveEngine, SilenceSettlesToNearSilenceAfterDriveAndBiasChanges)
{
    // Drive and bias move the tube curve away from the constants of the last prepare; the
    // DC blocker removes the resulting offset.
    ValveEngine engine;
    engine.prepare(44100.0, 512.0);
    engine.setDrive(0.5f);
    engine.setBias(0.5f);
    juce::AudioBuffer<float> signal = makeConstant(44544, 0.0f);
    renderInBlocks(engine, signal, blocksOf(512, 87));
    // The whole run may show a small offset while it decays; only the last of the 87 blocks must
    // be near silent.
    EXPECT_LT(peak(signal, 0, 44544), 0.1f);
    EXPECT_LT(peak(signal, 44544 - 512, 512), 1e-6f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Program changes crossfade from the previous program

TEST(ValveEngine, ProgramChangeCrossfadesFromThePreviousProgram)
{
    ValveEngine crossfading;
    ValveEngine switchingHard;
    // Both engines get the same set-up, so the way the program is switched is the only difference
    // between them.
    for (ValveEngine* engine : {&crossfading, &switchingHard})
    {
        engine->prepare(44100.0, 64.0);
        engine->setDrive(0.8f);
        engine->setBias(0.3f);
    }

    auto a = makeStereoSine(44096, 0.4f);
    auto b = makeStereoSine(44096, 0.4f);
    const int switchBlock = 344;
    // Sample 22016, a block border about halfway through the signal.
    const int switchAt = switchBlock * 64;
    for (int block = 0; block * 64 < a.getNumSamples(); ++block)
    {
        if (block == switchBlock)
        {
            crossfading.changeProgram(ValveCircuit::triodeProgram);
            EXPECT_TRUE(crossfading.isChangingProgram());
            // The hard switch takes effect between two blocks without a fade. It needs
            // reapplyDriveAndBias to restore the levels, whereas the assertion on level 96 below
            // shows that changeProgram keeps them: 80 + 20 * 0.8.
            switchingHard.circuit.setProgram(ValveCircuit::triodeProgram);
            switchingHard.reapplyDriveAndBias();
        }
        juce::AudioBuffer<float> blockA(a.getArrayOfWritePointers(), 2, block * 64, 64);
        juce::AudioBuffer<float> blockB(b.getArrayOfWritePointers(), 2, block * 64, 64);
        crossfading.process(blockA);
        switchingHard.process(blockB);
    }

    EXPECT_FALSE(crossfading.isChangingProgram());
    EXPECT_EQ(crossfading.circuit.getProgram(), ValveCircuit::triodeProgram);
    EXPECT_EQ(crossfading.circuit.getParameter(driveLevelIndex), 96);

    float steadyStep = 0.0f;
    float stepAtSwitch = 0.0f;
    float hardStepAtSwitch = 0.0f;
    // Starts at 1 because each step looks back one sample. At i = switchAt it therefore measures
    // the jump from the last sample of the old program to the first after the switch.
    for (int i = 1; i < a.getNumSamples(); ++i)
    {
        const float step = std::abs(a.getSample(0, i) - a.getSample(0, i - 1));
        if (i < switchAt)
        {
            ASSERT_EQ(a.getSample(0, i), b.getSample(0, i)) << i;
            // The largest step of the undisturbed signal, used below as the measure for what
            // counts as a click.
            steadyStep = std::max(steadyStep, step);
        }
        else if (i < switchAt + 441)
        {
            stepAtSwitch = std::max(stepAtSwitch, step);
            hardStepAtSwitch =
                std::max(hardStepAtSwitch, std::abs(b.getSample(0, i) - b.getSample(0, i - 1)));
        }
        else
        {
            // Past the crossfade both run the same freshly switched circuit.
            ASSERT_EQ(a.getSample(0, i), b.getSample(0, i)) << i;
            ASSERT_EQ(a.getSample(1, i), b.getSample(1, i)) << i;
        }
    }
    EXPECT_LT(stepAtSwitch, hardStepAtSwitch);
    // Being smoother than the hard switch is not enough: the fade must also stay below twice the
    // steepest normal step.
    EXPECT_LT(stepAtSwitch, 2.0f * steadyStep);
}

// prepare drops a running fade and keeps its destination: the engine is on the new program at once
// instead of returning to the old one.
TEST(ValveEngine, PrepareEndsAProgramCrossfade)
{
    ValveEngine engine;
    engine.changeProgram(ValveCircuit::triodeProgram);
    EXPECT_TRUE(engine.isChangingProgram());
    engine.prepare(48000.0, 128.0);
    EXPECT_FALSE(engine.isChangingProgram());
    EXPECT_EQ(engine.circuit.getProgram(), ValveCircuit::triodeProgram);
}

// Switching back while the fade runs turns the fade around instead of restarting it from the
// half-faded circuit, so two quick switches step no more than one, and once the fade is over
// the engine sounds exactly as if it had never switched.
TEST(ValveEngine, SwitchingBackDuringTheCrossfadeIsAsSmoothAsOneSwitch)
{
    const int blockLength = 64;
    const int switchBlock = 100;
    const int total = 160 * blockLength;
    // The argument selects the run: 0 never switches, -1 switches once and stays, and n > 0
    // switches back n blocks later. The lambda returns the signal, so it can use EXPECT but not
    // ASSERT.
    const auto render = [&](int backAfterBlocks)
    {
        ValveEngine engine;
        engine.prepare(44100.0, blockLength);
        engine.setDrive(0.5f);
        engine.setBias(0.3f);
        // A low, moderate sine: its own steps are small, so a click stands out.
        auto signal = TestSignals::dualMono(TestSignals::sine(110.0, 44100.0, total, 0.2f));
        for (int block = 0; block * blockLength < total; ++block)
        {
            if (block == switchBlock && backAfterBlocks != 0)
                engine.changeProgram(ValveCircuit::triodeProgram);
            if (backAfterBlocks > 0 && block == switchBlock + backAfterBlocks)
                engine.changeProgram(ValveCircuit::pentodeProgram);
            juce::AudioBuffer<float> b(signal.getArrayOfWritePointers(), 2, block * blockLength, blockLength);
            engine.process(b);
        }
        EXPECT_FALSE(engine.isChangingProgram());
        return signal;
    };
    const auto largestStep = [&](const juce::AudioBuffer<float>& out)
    {
        float largest = 0.0f;
        // Looks from the switch at sample 6400 onwards, including the step from the last sample
        // before it.
        for (int c = 0; c < 2; ++c)
            for (int i = switchBlock * blockLength; i < total; ++i)
                largest = std::max(largest, std::abs(out.getSample(c, i) - out.getSample(c, i - 1)));
        return largest;
    };

    const auto neverSwitched = render(0);
    const float singleSwitchStep = largestStep(render(-1));
    // 64, 192 and 384 samples: each return falls inside the 441-sample fade.
    for (const int backAfterBlocks : {1, 3, 6})
    {
        const auto out = render(backAfterBlocks);
        const float step = largestStep(out);
        EXPECT_LE(step, 1.5f * singleSwitchStep)
            << "back after " << backAfterBlocks * blockLength << " samples: step " << step
            << ", single switch " << singleSwitchStep;
        // A fade turned around after n blocks needs n more to run back, plus one sample. For n = 3
        // the switch is at sample 6400 and the return at 6592, so equality is required from 6785
        // on. It can hold exactly only if the first circuit went on processing the same input
        // throughout the fade.
        const int fadeOver = (switchBlock + 2 * backAfterBlocks) * blockLength + 1;
        for (int c = 0; c < 2; ++c)
            for (int i = fadeOver; i < total; ++i)
                ASSERT_EQ(out.getSample(c, i), neverSwitched.getSample(c, i))
                    << "back after " << backAfterBlocks * blockLength << " samples, channel " << c
                    << ", sample " << i;
    }
}
