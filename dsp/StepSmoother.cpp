/*
 * Once armed, the next non-empty block measures its jump from the remembered samples, and the fade
 * carries across blocks through remaining. Call remember after process, or it overwrites the
 * reference that process compares against.
 */
#include "StepSmoother.h"

#include <cmath>

void StepSmoother::setLength(int samples) noexcept
{
    length = samples > 1 ? samples : 1;
    // Keeps the weight left / length at 1 or below when the length shrinks mid-fade.
    if (remaining > length)
        remaining = length;
}

void StepSmoother::cancel() noexcept
{
    armed = false;
    remaining = 0;
}

void StepSmoother::process(juce::AudioSampleBuffer& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (n == 0)
        return;

    if (armed)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const float step = lastOutput[c] - buffer.getSample(static_cast<int>(c), 0);
            // A NaN or infinite step would spoil the whole fade, so that channel gets none.
            offset[c] = std::isfinite(step) ? step : 0.0f;
        }
        remaining = length;
        armed = false;
    }

    if (remaining <= 0)
        return;

    float* channels[2] = {buffer.getWritePointer(0), buffer.getWritePointer(1)};
    const float inverseLength = 1.0f / static_cast<float>(length);
    int left = remaining;
    for (int i = 0; i < n && left > 0; ++i, --left)
    {
        // Length 4 gives 1, 0.75, 0.5, 0.25: the first sample lands on the old output.
        const float weight = static_cast<float>(left) * inverseLength;
        channels[0][i] += offset[0] * weight;
        channels[1][i] += offset[1] * weight;
    }
    remaining = left;
}

void StepSmoother::remember(const juce::AudioSampleBuffer& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (n == 0)
        return;
    lastOutput[0] = buffer.getSample(0, n - 1);
    lastOutput[1] = buffer.getSample(1, n - 1);
}
