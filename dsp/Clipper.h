#pragma once

// Hard clip at +/- a level, with a flush of tiny samples (denormals included) to +0.
class Clipper
{
public:
    void setLevel(float level) noexcept;
    void process(float* samples, int numSamples) const noexcept;

    float getMax() const noexcept { return max; }
    float getMin() const noexcept { return min; }

private:
    float max = 1.0f;
    float min = -1.0f;
};
