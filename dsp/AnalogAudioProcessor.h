#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace OrkelundDSP
{
// A processing block that works in place on a stereo buffer.
class AnalogAudioProcessor
{
public:
    virtual ~AnalogAudioProcessor() = default;
    virtual void processBlock(juce::AudioSampleBuffer& buffer) = 0;
};
} // namespace OrkelundDSP
