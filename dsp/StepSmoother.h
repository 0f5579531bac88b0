#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Removes the step that a restart of the signal path (fresh filter states, a new valve
// program) leaves between the last output and the next one: the difference is added back
// and faded out linearly over a set number of samples, so the output stays continuous.
class StepSmoother
{
public:
    void setLength(int samples) noexcept;
    // The next processed block starts from the last remembered output.
    void arm() noexcept { armed = true; }
    // Drops a pending or running compensation (the output is muted anyway).
    void cancel() noexcept;

    void process(juce::AudioSampleBuffer& buffer) noexcept;
    // Keeps the last sample of channels 0 and 1 as the reference for the next step.
    void remember(const juce::AudioSampleBuffer& buffer) noexcept;

    bool isActive() const noexcept { return armed || remaining > 0; }

private:
    std::array<float, 2> lastOutput{};
    std::array<float, 2> offset{};
    int length = 441;
    int remaining = 0;
    bool armed = false;
};
