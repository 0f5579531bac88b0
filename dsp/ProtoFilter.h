#pragma once

namespace OrkelundDSP
{
// Abstract single-channel filter; every operation does nothing unless a filter overrides it.
class ProtoFilter
{
public:
    virtual ~ProtoFilter() = default;
    virtual void processBlock(float* /*samples*/) {}
    virtual void setFrequency(float /*hz*/) {}
    virtual void setFrequencyAndQ(float /*hz*/, float /*q*/) {}
    virtual void setQ(float /*q*/) {}
    virtual void setGainDb(float /*dB*/) {}
};
} // namespace OrkelundDSP
