#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: the abstract
// multichannel filter.

#include "Params.h"

namespace Dsp
{
// A filter over a fixed number of channels, processed in place, driven by a parameter block.
class Filter
{
public:
    virtual ~Filter() = default;

    // The filter copies the block.
    virtual void setParams(const Params& params) noexcept = 0;
    // The parameters the current design was made from.
    virtual const Params& getParams() const noexcept = 0;
    // Filters numSamples samples of every channel in place, keeping the state between calls.
    virtual void process(int numSamples, float* const* channels) noexcept = 0;
    // Clears the filter state; the parameters stay.
    virtual void reset() noexcept = 0;
    // False once a NaN or infinity has reached the state of any channel.
    virtual bool hasFiniteState() const noexcept = 0;
};
} // namespace Dsp
