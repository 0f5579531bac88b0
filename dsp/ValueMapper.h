#pragma once

// Linear map from an input range onto an output range, clamped to the output range.
class ValueMapper
{
public:
    void setInputMin(float v) noexcept { inputMin = v; }
    void setInputMax(float v) noexcept { inputMax = v; }
    void setOutputMin(float v) noexcept { outputMin = v; }
    void setOutputMax(float v) noexcept { outputMax = v; }

    // Sets all four ends at once; the input range must not be empty.
    void setRanges(float inMin, float inMax, float outMin, float outMax) noexcept;

    float map(float v) const noexcept;
    // Clamps v into the input range first; NaN gives 0.
    float mapClamped(float v) const noexcept;

private:
    float inputMax = 1.0f;
    float inputMin = 0.0f;
    float outputMax = 0.0f;
    float outputMin = 0.0f;
};
