/*
 * Reads program names straight from a hosted VST3 plug-in through its unit info interface. A
 * visitor picks the component pointer out of the JUCE instance, a query on that component yields
 * the unit info, and the entries of list 0 are converted to JUCE strings. An instance that is not
 * VST3, or that offers no unit info, gives an empty array.
 */
#include "Vst3ProgramNames.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace BrasswickHost
{
namespace
{
struct ComponentFinder : juce::ExtensionsVisitor
{
    void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    Steinberg::Vst::IComponent* component = nullptr;
};

juce::String fromString128(const Steinberg::Vst::String128 text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)));
}
} // namespace

juce::StringArray vst3ProgramNames(juce::AudioPluginInstance& instance)
{
    ComponentFinder finder;
    // A VST3 instance calls the visitor back during this call; for other formats component stays
    // null.
    instance.getExtensions(finder);
    if (finder.component == nullptr)
        return {};

    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    if (finder.component->queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&unitInfo)) !=
            Steinberg::kResultOk ||
        unitInfo == nullptr)
        return {};

    juce::StringArray names;
    Steinberg::Vst::ProgramListInfo list{};
    if (unitInfo->getProgramListCount() > 0 && unitInfo->getProgramListInfo(0, list) == Steinberg::kResultOk)
    {
        for (Steinberg::int32 k = 0; k < list.programCount; ++k)
        {
            Steinberg::Vst::String128 name{};
            // A failed lookup still adds an entry, so index k in the result stays program k.
            names.add(unitInfo->getProgramName(list.id, k, name) == Steinberg::kResultOk ? fromString128(name)
                                                                                         : juce::String("?"));
        }
    }
    // A successful queryInterface handed over a reference of its own, which has to be given back
    // here.
    unitInfo->release();
    return names;
}
} // namespace BrasswickHost
