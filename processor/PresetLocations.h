#pragma once

#include <juce_core/juce_core.h>

// Names the per-user presets folder (documents / maker / "Presets" / product) and creates
// every missing level on each request.
class PresetLocations
{
public:
    PresetLocations();

    // The folder's full path, or an empty string when it does not exist afterwards.
    juce::String getPresetsFolder() const;

    juce::String getProduct() const { return product; }
    juce::String getCompany() const { return company; }

private:
    juce::String product;
    juce::String company;
};
