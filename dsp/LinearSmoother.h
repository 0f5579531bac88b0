#pragma once

// Linear ramp towards a target in a fixed number of produced values.
class LinearSmoother
{
public:
    explicit LinearSmoother(float initialValue) noexcept;

    void reset(double sampleRate, double rampLengthSeconds) noexcept;
    void setValue(float newTarget) noexcept;
    float getNextValue() noexcept;

    float getCurrentValue() const noexcept { return currentValue; }
    float getTargetValue() const noexcept { return target; }
    int getStepsToTarget() const noexcept { return stepsToTarget; }
    bool isRamping() const noexcept { return countdown > 0; }

private:
    float currentValue;
    float target;
    float step = 0.0f;
    int countdown = 0;
    int stepsToTarget = 0;
};
