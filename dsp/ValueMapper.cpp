/*
 * Interpolates linearly between two ranges held as four separate ends; mapClamped limits its input
 * first and then leaves the arithmetic to map.
 */
#include "ValueMapper.h"

#include <cmath>

void ValueMapper::setRanges(float inMin, float inMax, float outMin, float outMax) noexcept
{
    setInputMin(inMin);
    setInputMax(inMax);
    setOutputMin(outMin);
    setOutputMax(outMax);
}

float ValueMapper::map(float v) const noexcept
{
    const float inverseSpan = 1.0f / (inputMax - inputMin);
    float r = ((inverseSpan * (v - inputMin)) * (outputMax - outputMin)) + outputMin;
    // These limits need outputMin <= outputMax. Ranges 0..1 and 80..100 turn 0.5 into 90.
    if (outputMin > r)
        r = outputMin;
    return r > outputMax ? outputMax : r;
}

float ValueMapper::mapClamped(float v) const noexcept
{
    if (std::isnan(v))
        return 0.0f;
    if (v > inputMax)
        v = inputMax;
    if (inputMin > v)
        v = inputMin;
    return map(v);
}
