#include "ValveEngine.h"
#include "BlockLoops.h"
#include "FastPaths.h"

#include <cmath>
#include <utility>

namespace
{
constexpr float clipLevel = 3.0f;
constexpr double initialSampleRate = 44100.0;
constexpr int initialBlockSize = 32;
constexpr double stageGainRampSeconds = 0.01;

float dbToGain(float db) noexcept
{
    return std::pow(10.0f, db * 0.05f);
}
} // namespace

ValveEngine::ValveEngine()
    : buffer(2, 128), outgoingBuffer(2, 128), driveAndBias{0.0f, 0.0f}, inputStageGain(0.01f),
      outputStageGain(0.01f)
{
    // Never reset again: the stage-gain ramps keep 441 steps at every rate.
    inputStageGain.reset(initialSampleRate, stageGainRampSeconds);
    outputStageGain.reset(initialSampleRate, stageGainRampSeconds);

    driveToLevel.setRanges(0.0f, 1.0f, 80.0f, 100.0f);
    biasToLevel.setRanges(0.0f, 1.0f, 70.0f, 112.0f);
    driveToInputDb.setRanges(0.0f, 1.0f, 1.0f, 12.0f);
    driveToOutputDb.setRanges(0.0f, 1.0f, 1.0f, 12.0f);

    mixCurveSegments[0].setRanges(0.0f, 0.25f, 0.05f, 0.15f);
    mixCurveSegments[1].setRanges(0.25f, 0.5f, 0.16f, 0.29f);
    mixCurveSegments[2].setRanges(0.5f, 0.7f, 0.30f, 0.49f);
    mixCurveSegments[3].setRanges(0.7f, 0.9f, 0.50f, 0.69f);
    mixCurveSegments[4].setRanges(0.9f, 1.0f, 0.70f, 1.00f);

    circuit.setProgram(ValveCircuit::pentodeProgram);
    reapplyDriveAndBias();

    clipper.setLevel(clipLevel);

    circuit.activate();
    circuit.setSampleRate(initialSampleRate);
    circuit.setBlockSize(initialBlockSize);
    circuit.setNumSamples(static_cast<double>(initialBlockSize));
    circuit.prepare();
    outgoingCircuit = circuit;
}

void ValveEngine::prepare(double sampleRate, double blockSize)
{
    circuit.activate();
    circuit.setSampleRate(sampleRate);

    const int n = static_cast<int>(blockSize);
    circuit.setBlockSize(n);
    circuit.setNumSamples(blockSize);
    circuit.prepare();

    if (buffer.getNumSamples() != n || buffer.getNumChannels() != 2)
        buffer.setSize(2, n);
    outgoingBuffer.setSize(2, n);
    programCrossfadeRemaining = 0;
    // Sizes the spare circuit's buffers, so that a program change made from inside the audio
    // callback (host automation) copies without allocating.
    outgoingCircuit = circuit;

    // The circuit's prepare re-applies its program, which overwrites the drive and bias
    // levels; without this every prepareToPlay would change the sound until a knob moved.
    reapplyDriveAndBias();
}

void ValveEngine::setDrive(float value) noexcept
{
    if (value == driveAndBias[driveIndex])
        return;
    driveAndBias[driveIndex] = value;
    applyDrive();
}

void ValveEngine::setBias(float value) noexcept
{
    if (value == driveAndBias[biasIndex])
        return;
    driveAndBias[biasIndex] = value;
    applyBias();
}

void ValveEngine::reapplyDriveAndBias() noexcept
{
    applyBias();
    applyDrive();
}

void ValveEngine::changeProgram(int program)
{
    if (programCrossfadeRemaining > 0 && program == outgoingCircuit.getProgram())
    {
        // Switching back mid-fade: the outgoing circuit still runs that program with its
        // history intact, so it becomes the incoming one again and the fade turns around from
        // where it stands. Restarting it from cleared filters would click.
        std::swap(circuit, outgoingCircuit);
        reapplyDriveAndBias();
        programCrossfadeRemaining = programCrossfadeLength - programCrossfadeRemaining;
        return;
    }
    outgoingCircuit = circuit;
    circuit.setProgram(program);
    reapplyDriveAndBias();
    programCrossfadeRemaining = programCrossfadeLength;
}

void ValveEngine::applyDrive() noexcept
{
    const float d = driveAndBias[driveIndex];
    circuit.setParameter(ValveCircuit::driveIndex, static_cast<int>(driveToLevel.mapClamped(d)));
    inputStageGain.setValue(dbToGain(driveToInputDb.mapClamped(d)));
    outputStageGain.setValue(dbToGain(driveToOutputDb.mapClamped(d)));
}

void ValveEngine::applyBias() noexcept
{
    const float b = driveAndBias[biasIndex];
    circuit.setParameter(ValveCircuit::biasIndex, static_cast<int>(biasToLevel.mapClamped(b)));
}

float ValveEngine::mixCurve(float x) const noexcept
{
    // Each piece starts 0.01 above where the previous one ends. NaN fails every test.
    int segment = -1;
    if (x < 0.25f)
        segment = 0;
    else if (x < 0.5f)
        segment = 1;
    else if (x < 0.7f)
        segment = 2;
    else if (x < 0.9f)
        segment = 3;
    else if (x >= 0.9f)
        segment = 4;

    return segment < 0 ? 0.0f : mixCurveSegments[segment].mapClamped(x);
}

BRASSWICK_BLOCK_LOOPS void ValveEngine::process(juce::AudioSampleBuffer& hostBuffer)
{
    const int n = hostBuffer.getNumSamples();

    // Shrinking keeps the allocation, so blocks up to the prepared length never allocate.
    if (buffer.getNumSamples() != n)
        buffer.setSize(2, n, false, false, true);

    float* const ownLeft = buffer.getWritePointer(0);
    float* const ownRight = buffer.getWritePointer(1);

    if (FastPaths::enabled && n > 0 && !inputStageGain.isRamping())
    {
        // The copy, the stage gain and the clipper in one pass.
        const float g = inputStageGain.holdTarget();
        const Clipper clip = clipper.getClipper();
        const float* const hostLeft = hostBuffer.getReadPointer(0);
        const float* const hostRight = hostBuffer.getReadPointer(1);
        for (int i = 0; i < n; ++i)
        {
            ownLeft[i] = clip.clip(hostLeft[i] * g);
            ownRight[i] = clip.clip(hostRight[i] * g);
        }
    }
    else
    {
        buffer.copyFrom(0, 0, hostBuffer, 0, 0, n);
        buffer.copyFrom(1, 0, hostBuffer, 1, 0, n);
        inputStageGain.applyTo(ownLeft, ownRight, n);
        clipper.processBlock(buffer);
    }

    if (programCrossfadeRemaining > 0)
    {
        if (outgoingBuffer.getNumSamples() != n)
            outgoingBuffer.setSize(2, n, false, false, true);
        outgoingBuffer.copyFrom(0, 0, buffer, 0, 0, n);
        outgoingBuffer.copyFrom(1, 0, buffer, 1, 0, n);
        outgoingCircuit.process(outgoingBuffer);
        circuit.process(buffer);
        crossfadeFromOutgoing(n);
    }
    else
    {
        circuit.process(buffer);
    }

    const float drive = driveAndBias[driveIndex];
    const float wet = mixCurve(drive);
    const float dry = mixCurve(1.0f - drive);

    if (FastPaths::enabled && n > 0 && !outputStageGain.isRamping())
    {
        // The stage gain, the clipper and the blend in one pass.
        const float g = outputStageGain.holdTarget();
        const Clipper clip = clipper.getClipper();
        for (int c = 0; c < 2; ++c)
        {
            float* const own = buffer.getWritePointer(c);
            float* const out = hostBuffer.getWritePointer(c);
            for (int i = 0; i < n; ++i)
            {
                own[i] = clip.clip(own[i] * g);
                out[i] = wet * own[i] + dry * out[i];
            }
        }
        return;
    }

    outputStageGain.applyTo(ownLeft, ownRight, n);

    clipper.processBlock(buffer);

    for (int c = 0; c < 2; ++c)
    {
        const float* const own = buffer.getReadPointer(c);
        float* const out = hostBuffer.getWritePointer(c);
        for (int i = 0; i < n; ++i)
            out[i] = wet * own[i] + dry * out[i];
    }
}

void ValveEngine::crossfadeFromOutgoing(int n) noexcept
{
    const float step = 1.0f / static_cast<float>(programCrossfadeLength);
    for (int c = 0; c < 2; ++c)
    {
        const float* const outgoing = outgoingBuffer.getReadPointer(c);
        float* const incoming = buffer.getWritePointer(c);
        int remaining = programCrossfadeRemaining;
        for (int i = 0; i < n && remaining > 0; ++i, --remaining)
        {
            const float t = static_cast<float>(programCrossfadeLength - remaining + 1) * step;
            incoming[i] = outgoing[i] + (incoming[i] - outgoing[i]) * t;
        }
    }
    programCrossfadeRemaining = n < programCrossfadeRemaining ? programCrossfadeRemaining - n : 0;
}
