#pragma once

// Hard clip at +/- a level, with a flush of tiny samples (denormals included) to +0.
class Clipper
{
public:
    void setLevel(float level) noexcept;

    void process(float* samples, int numSamples) const noexcept
    {
        // Adding and removing 0.1f rounds every magnitude below 2^-28 to +0; this needs strict
        // IEEE single precision, which the build enforces.
        constexpr float flushOffset = 0.1f;
        const float hi = max;
        const float lo = min;
        for (int i = 0; i < numSamples; ++i)
        {
            float x = samples[i];
            x = x > hi ? hi : x;
            x = lo > x ? lo : x;
            x = (x + flushOffset) - flushOffset;
            samples[i] = x;
        }
    }

    float getMax() const noexcept { return max; }
    float getMin() const noexcept { return min; }

private:
    float max = 1.0f;
    float min = -1.0f;
};
