#pragma once

#include <cmath>

// The DSP classes take their sample count as a double that bounds their loops: this is the
// number of indices i = 0, 1, ... with i < count.
inline int sampleLoopCount(double count) noexcept
{
    if (!(count > 0.0))
        return 0;
    if (count >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(std::ceil(count));
}
