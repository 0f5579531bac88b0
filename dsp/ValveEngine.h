#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "LinearSmoother.h"
#include "Resistor.h"
#include "ValueMapper.h"
#include "ValveCircuit.h"

// The valve stage as the processor drives it: two normalised controls (drive, bias) set the
// circuit's levels, two stage gains around it and a drive-dependent dry/wet blend.
class ValveEngine
{
public:
    ValveEngine();

    // Off the audio thread, while processing is suspended.
    void prepare(double sampleRate, double blockSize);

    // Once per block on the audio thread; an unchanged value costs nothing.
    void setDrive(float value) noexcept;
    void setBias(float value) noexcept;

    // Writes the stored bias, then the stored drive, into the circuit again; needed after any
    // program change, since a program overwrites the circuit's drive and bias levels.
    void reapplyDriveAndBias() noexcept;

    // Selects the circuit's program, re-applies drive and bias and crossfades from the
    // previous program's output over the stage-gain ramp length, since the new program
    // starts from cleared filters. Off the audio thread, while processing is suspended.
    void changeProgram(int program);
    bool isChangingProgram() const noexcept { return programCrossfadeRemaining > 0; }
    bool hasFiniteState() const noexcept { return circuit.hasFiniteState(); }

    float getDrive() const noexcept { return driveAndBias[driveIndex]; }
    float getBias() const noexcept { return driveAndBias[biasIndex]; }

    // Channels 0 and 1 in place; the buffer must have two channels.
    void process(juce::AudioSampleBuffer& hostBuffer);

    // Blend gain for a drive value, in five linear pieces; NaN gives 0.
    float mixCurve(float x) const noexcept;

    // Read-only views of the internal state.
    const LinearSmoother& getInputStageGain() const noexcept { return inputStageGain; }
    const LinearSmoother& getOutputStageGain() const noexcept { return outputStageGain; }
    const juce::AudioSampleBuffer& getWorkBuffer() const noexcept { return buffer; }

private:
    static constexpr int driveIndex = 0;
    static constexpr int biasIndex = 1;
    static constexpr int numMixCurveSegments = 5;

    void applyDrive() noexcept;
    void crossfadeFromOutgoing(int n) noexcept;
    void applyBias() noexcept;

    static constexpr int programCrossfadeLength = 441;

    juce::AudioSampleBuffer buffer;
    juce::AudioSampleBuffer outgoingBuffer;
    ValveCircuit outgoingCircuit;
    int programCrossfadeRemaining = 0;
    float driveAndBias[2];
    LinearSmoother inputStageGain;
    LinearSmoother outputStageGain;

public:
    // The processor selects the program on it directly.
    ValveCircuit circuit;

private:
    ValueMapper driveToLevel;
    ValueMapper biasToLevel;
    ValueMapper driveToInputDb;
    ValueMapper driveToOutputDb;
    OrkelundDSP::Resistor clipper;
    ValueMapper mixCurveSegments[numMixCurveSegments];
};
