#include "Clipper.h"

void Clipper::setLevel(float level) noexcept
{
    max = level;
    min = level * -1.0f;
}

void Clipper::process(float* samples, int numSamples) const noexcept
{
    // Adding and removing 0.1f rounds every magnitude below 2^-28 to +0; this needs strict
    // IEEE single precision, which the build enforces.
    constexpr float flushOffset = 0.1f;
    for (int i = 0; i < numSamples; ++i)
    {
        float x = samples[i];
        if (x > max)
            x = max;
        if (min > x)
            x = min;
        x = (x + flushOffset) - flushOffset;
        samples[i] = x;
    }
}
