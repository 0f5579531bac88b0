// Any bytes as a preset file in the presets folder: no crash, no hang, processing resumes with
// finite output. Whatever the parser accepts, it also accepts again after writing it out.
#include "FuzzSupport.h"

#include <SettingsXml.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
BrasswickAudioProcessor* processor = nullptr;
std::string presetPath;

void writeInput(const uint8_t* data, size_t size)
{
    // Plain stdio: no sync to disk for every input.
    std::FILE* file = std::fopen(presetPath.c_str(), "wb");
    if (file == nullptr)
        FuzzSupport::fail("cannot write the preset file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        FuzzSupport::fail("cannot write the preset file");
    std::fclose(file);
}

bool sameElement(const SettingsXml& a, const SettingsXml& b)
{
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes())
        return false;
    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName(i) != b.getAttributeName(i) ||
            a.getAttributeValue(i) != b.getAttributeValue(i))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::useTemporaryHome();
    processor = &FuzzSupport::makeProcessor();
    const auto file = processor->getPresetLocations().getPresetFile("Fuzz");
    if (file == juce::File())
        FuzzSupport::fail("no presets folder");
    presetPath = file.getFullPathName().toStdString();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeInput(data, size);
    processor->loadPreset(presetPath);
    FuzzSupport::checkProcessing(*processor);

    if (const auto parsed = SettingsXml::parse(reinterpret_cast<const char*>(data), size))
    {
        for (const auto& text : {parsed->toSingleLineText(), parsed->toPresetFileText()})
        {
            const auto again = SettingsXml::parse(text.toRawUTF8(), text.getNumBytesAsUTF8());
            if (!again || !sameElement(*parsed, *again))
                FuzzSupport::fail("written element does not read back");
        }
    }
    return 0;
}
