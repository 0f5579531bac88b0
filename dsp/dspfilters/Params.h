#pragma once

// Our own implementation of the Dsp filter-kit interface the tone engine uses: the
// parameter block handed to a filter design.

namespace Dsp
{
// Positions of the values a band-shelf design reads.
enum ParamIndex : int
{
    paramSampleRate = 0,
    paramOrder = 1,
    paramFrequency = 2,
    paramBandwidthHz = 3,
    paramGainDb = 4
};

// Eight doubles; a design reads the ones it needs and ignores the rest.
struct Params
{
    static constexpr int maxParameters = 8;

    double value[maxParameters] = {};

    double& operator[](int index) noexcept { return value[index]; }
    const double& operator[](int index) const noexcept { return value[index]; }

    bool operator==(const Params& other) const noexcept
    {
        for (int i = 0; i < maxParameters; ++i)
            if (!(value[i] == other.value[i]))
                return false;
        return true;
    }
    bool operator!=(const Params& other) const noexcept { return !(*this == other); }
};
} // namespace Dsp
