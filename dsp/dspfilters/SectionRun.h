#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: one
// second-order section's coefficients sample by sample over a short stretch, for loops that
// filter while the design glides.

namespace Dsp
{
// Entry j holds the coefficients for the j-th sample of the stretch.
struct SectionRun
{
    static constexpr int length = 32;

    double b0[length], b1[length], b2[length], a1[length], a2[length];
};
} // namespace Dsp
