#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace BrasswickHost
{
// The program names of a VST3 instance's first program list, read from the plug-in's unit
// info as Steinberg's validator does. JUCE's VST3 host lists programs only behind a
// program-change parameter, which JUCE's wrapper adds for two programs or more.
juce::StringArray vst3ProgramNames(juce::AudioPluginInstance& instance);
} // namespace BrasswickHost
