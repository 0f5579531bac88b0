#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: the
// coefficients of one second-order section.

namespace Dsp
{
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). The default passes the signal.
struct Biquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};
} // namespace Dsp
