#pragma once

// The DSP classes take their sample count as a double that bounds their loops: this is the
// number of indices i = 0, 1, ... with i < count.
inline int sampleLoopCount(double count) noexcept
{
    if (!(count > 0.0))
        return 0;
    if (count >= 2147483647.0)
        return 2147483647;
    // ceil without the library call (x86-64's baseline has no rounding instruction): the
    // truncation of a positive count, plus one if it had a fraction.
    const int whole = static_cast<int>(count);
    return static_cast<double>(whole) < count ? whole + 1 : whole;
}
