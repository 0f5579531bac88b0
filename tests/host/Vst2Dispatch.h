#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace BrasswickHost
{
// The plug-in's own reply to a VST 2 speaker arrangement request, sent straight to its
// dispatcher: 1 accepted, 0 refused, -1 when the instance is not a VST 2 plug-in.
// JUCE's VST 2 host never asks this before it accepts a layout, so the test asks itself.
juce::pointer_sized_int vst2SpeakerArrangementReply(juce::AudioPluginInstance& instance, int numInputs,
                                                    int numOutputs);

// What a VST 2 host reads from the plug-in's AEffect and asks its dispatcher.
struct Vst2Identity
{
    bool found = false;
    int uniqueId = 0;
    int version = 0;
    int numPrograms = 0;
    bool programChunks = false;
    juce::pointer_sized_int category = 0;
    juce::pointer_sized_int vendorVersion = 0;
    juce::String vendor;
    juce::String product;
};
Vst2Identity vst2Identity(juce::AudioPluginInstance& instance);
} // namespace BrasswickHost
