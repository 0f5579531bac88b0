#pragma once

#include "AnalogAudioProcessor.h"
#include "Clipper.h"

namespace OrkelundDSP
{
// Hard clipper over channels 0 and 1 of a buffer.
class Resistor : public AnalogAudioProcessor
{
public:
    void setLevel(float level) noexcept { clipper.setLevel(level); }
    void processBlock(juce::AudioSampleBuffer& buffer) override;

    const Clipper& getClipper() const noexcept { return clipper; }

private:
    Clipper clipper;
};
} // namespace OrkelundDSP
