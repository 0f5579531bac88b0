/*
 * Ramps a value linearly: reset fixes the ramp's length in steps, and setValue spreads the
 * distance to a new target over them.
 */
#include "LinearSmoother.h"

#include <cmath>

LinearSmoother::LinearSmoother(float initialValue) noexcept : currentValue(initialValue), target(initialValue)
{
}

void LinearSmoother::reset(double sampleRate, double rampLengthSeconds) noexcept
{
    stepsToTarget = static_cast<int>(std::floor(rampLengthSeconds * sampleRate));
    currentValue = target;
    countdown = 0;
}

void LinearSmoother::setValue(float newTarget) noexcept
{
    // An unchanged target must not restart a running ramp.
    if (newTarget == target)
        return;

    target = newTarget;
    countdown = stepsToTarget;

    if (countdown <= 0)
        currentValue = target;
    else
        step = (target - currentValue) / static_cast<float>(countdown);
}
