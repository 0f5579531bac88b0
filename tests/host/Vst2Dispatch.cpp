/*
 * Asks a hosted VST 2 plug-in directly through its AEffect dispatcher, bypassing the answers
 * JUCE's host gives. Both entry points first run an EffectFinder over the instance to get the
 * effect pointer, then read its fields or send it opcodes. Without a pointer they report that
 * instead of dispatching: found stays unset, or the reply is -1.
 */
#include "Vst2Dispatch.h"

#include <algorithm>
#include <iterator>

// The host-side VST 2 declarations, with the fixed-size speaker arrangement.
namespace HostVst2
{
// Declared here first so that the header's uses of AEffect resolve to HostVst2::AEffect, not to a
// global type of that name.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace HostVst2

namespace BrasswickHost
{
namespace
{
// One channel gives mono with speaker M; two give stereo with L, then R. Any other count is also
// labelled stereo, and the loop stops at 8 to stay inside the fixed speaker array.
HostVst2::VstSpeakerArrangement arrangementFor(int numChannels)
{
    HostVst2::VstSpeakerArrangement arrangement{};
    arrangement.type = numChannels == 1 ? HostVst2::kSpeakerArrMono : HostVst2::kSpeakerArrStereo;
    arrangement.numChannels = numChannels;
    for (int i = 0; i < numChannels && i < 8; ++i)
        arrangement.speakers[i].type =
            numChannels == 1 ? HostVst2::kSpeakerM : (i == 0 ? HostVst2::kSpeakerL : HostVst2::kSpeakerR);
    return arrangement;
}

struct EffectFinder : juce::ExtensionsVisitor
{
    void visitVSTClient(const VSTClient& client) override
    {
        effect = reinterpret_cast<HostVst2::AEffect*>(client.getAEffectPtr());
    }
    // Stays null unless the instance presents itself as a VST client.
    HostVst2::AEffect* effect = nullptr;
};
} // namespace

Vst2Identity vst2Identity(juce::AudioPluginInstance& instance)
{
    EffectFinder finder;
    instance.getExtensions(finder);
    Vst2Identity identity;
    auto* effect = finder.effect;
    if (effect == nullptr)
        return identity;

    identity.found = true;
    identity.uniqueId = effect->uniqueID;
    identity.version = effect->version;
    identity.numPrograms = effect->numPrograms;
    identity.programChunks = (effect->flags & HostVst2::effFlagsProgramChunks) != 0;
    identity.category = effect->dispatcher(effect, HostVst2::effGetPlugCategory, 0, 0, nullptr, 0.0f);
    identity.vendorVersion = effect->dispatcher(effect, HostVst2::effGetVendorVersion, 0, 0, nullptr, 0.0f);
    char text[256] = {};
    effect->dispatcher(effect, HostVst2::effGetVendorString, 0, 0, text, 0.0f);
    identity.vendor = juce::String(text);
    // Cleared so that a plug-in that writes no product string yields an empty one, not the
    // vendor's text again.
    std::fill(std::begin(text), std::end(text), '\0');
    effect->dispatcher(effect, HostVst2::effGetProductString, 0, 0, text, 0.0f);
    identity.product = juce::String(text);
    return identity;
}

juce::pointer_sized_int vst2SpeakerArrangementReply(juce::AudioPluginInstance& instance, int numInputs,
                                                    int numOutputs)
{
    EffectFinder finder;
    instance.getExtensions(finder);
    if (finder.effect == nullptr)
        return -1;

    auto in = arrangementFor(numInputs);
    auto out = arrangementFor(numOutputs);
    // The input arrangement travels as an integer in the value argument, the output one as the
    // pointer; both are locals, valid only during this call.
    return finder.effect->dispatcher(finder.effect, HostVst2::effSetSpeakerArrangement, 0,
                                     reinterpret_cast<juce::pointer_sized_int>(&in), &out, 0.0f);
}
} // namespace BrasswickHost
