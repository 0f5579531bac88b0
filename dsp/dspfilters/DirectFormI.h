#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: the Direct
// Form I state of one second-order section, in double precision.

#include "Biquad.h"

#include <cmath>

namespace Dsp
{
class DirectFormI
{
public:
    // Outputs below this are flushed to zero, so that a decaying tail in silence reaches an
    // exact 0 instead of crawling through subnormals; it lies far below any audible level and
    // above float's smallest normal number, so the float output is never subnormal either.
    static constexpr double flushThreshold = 1e-30;

    // The last two inputs and outputs, for loops that run several sections at once.
    struct Memory
    {
        double x1, x2, y1, y2;
    };
    Memory getMemory() const noexcept { return {x1, x2, y1, y2}; }
    void setMemory(const Memory& m) noexcept
    {
        x1 = m.x1;
        x2 = m.x2;
        y1 = m.y1;
        y2 = m.y2;
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }
    bool isFinite() const noexcept
    {
        return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
    }

    double process(double x, const Biquad& c) noexcept
    {
        // The term of the previous output last: it is the only one the recursion waits for.
        double y = ((c.b0 * x + c.b1 * x1) + (c.b2 * x2 - c.a2 * y2)) - c.a1 * y1;
        if (std::fabs(y) < flushThreshold)
            y = 0.0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace Dsp
