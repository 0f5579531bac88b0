// Host-side VST 2 headers for the host test: Debian's fst headers, except that the speaker
// arrangement has the fixed size of eight speakers. fst declares the speaker list as a flexible
// array, while JUCE's hosting code allocates "the struct plus (n - 8) extra speakers", so with
// fst's layout every stereo arrangement the host writes runs off the end of its heap block.
// Only the host needs this; the plug-in itself keeps the plain shim.
#pragma once

#define VstSpeakerArrangement VstSpeakerArrangementFlexibleFst
#include <pluginterfaces/fst/aeffect.h>
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
