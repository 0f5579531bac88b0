#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace BrasswickHost
{
// The plug-in's own reply to a VST 2 speaker arrangement request, sent straight to its
// dispatcher: 1 accepted, 0 refused, -1 when the instance is not a VST 2 plug-in.
// JUCE's VST 2 host never asks this before it accepts a layout, so the test asks itself.
juce::pointer_sized_int vst2SpeakerArrangementReply(juce::AudioPluginInstance& instance, int numInputs,
                                                    int numOutputs);
} // namespace BrasswickHost
