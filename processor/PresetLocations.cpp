#include "PresetLocations.h"

namespace
{
void createIfMissing(const juce::File& folder)
{
    if (!folder.isDirectory())
        folder.createDirectory();
}
} // namespace

PresetLocations::PresetLocations()
    : product(juce::String("Brasswick").removeCharacters(" ")),
      company(juce::String("Morvendale").removeCharacters(" "))
{
}

juce::String PresetLocations::getPresetsFolder() const
{
    const juce::File documents(
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName());
    createIfMissing(documents);

    const juce::File makerPresets = documents.getChildFile(company).getChildFile("Presets");
    createIfMissing(makerPresets);

    const juce::File productFolder = makerPresets.getChildFile(product);
    createIfMissing(productFolder);

    return productFolder.isDirectory() ? productFolder.getFullPathName() : juce::String();
}
