#pragma once

// Linear ramp towards a target in a fixed number of produced values.
class LinearSmoother
{
public:
    explicit LinearSmoother(float initialValue) noexcept;

    void reset(double sampleRate, double rampLengthSeconds) noexcept;
    void setValue(float newTarget) noexcept;
    float getNextValue() noexcept
    {
        if (countdown <= 0)
        {
            currentValue = target;
        }
        else
        {
            currentValue = currentValue + step;
            --countdown;
            if (currentValue < 0.0f)
                currentValue = 0.0f;
        }
        return currentValue;
    }

    // As `steps` getNextValue calls: once the ramp has ended each call only holds the target.
    void skip(int steps) noexcept
    {
        for (int i = 0; i < steps; ++i)
        {
            if (countdown <= 0)
            {
                currentValue = target;
                return;
            }
            getNextValue();
        }
    }

    // For loops that apply a steady gain themselves: when no ramp runs, what n >= 1
    // getNextValue calls would leave and give, the target.
    float holdTarget() noexcept
    {
        currentValue = target;
        return target;
    }

    // Multiplies n samples of both channels by one value each, as n getNextValue calls would.
    void applyTo(float* left, float* right, int n) noexcept
    {
        if (countdown <= 0 && n > 0)
        {
            currentValue = target;
            const float g = target;
            for (int i = 0; i < n; ++i)
            {
                left[i] = left[i] * g;
                right[i] = right[i] * g;
            }
            return;
        }
        for (int i = 0; i < n; ++i)
        {
            const float g = getNextValue();
            left[i] = left[i] * g;
            right[i] = right[i] * g;
        }
    }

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
