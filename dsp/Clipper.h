#pragma once

// Hard clip at +/- a level, with a flush of tiny samples (denormals included) to +0.
class Clipper
{
public:
    void setLevel(float level) noexcept;

    void process(float* samples, int numSamples) const noexcept
    {
        const Clipper local = *this; // so that the writes cannot alias the levels
        for (int i = 0; i < numSamples; ++i)
            samples[i] = local.clip(samples[i]);
    }

    float clip(float x) const noexcept
    {
        // Adding and removing 0.1f rounds every magnitude below 2^-28 to +0; this needs strict
        // IEEE single precision, which the build enforces.
        constexpr float flushOffset = 0.1f;
        x = x > max ? max : x;
        x = min > x ? min : x;
        return (x + flushOffset) - flushOffset;
    }

    float getMax() const noexcept { return max; }
    float getMin() const noexcept { return min; }

private:
    float max = 1.0f;
    float min = -1.0f;
};
