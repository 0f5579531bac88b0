#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A fresh, empty HOME for one test, restored afterwards: the presets folder lives beneath it.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const juce::File& getFolder() const { return folder; }
    juce::File presetsFolder() const;

    // Every plain file anywhere beneath HOME, as sorted paths relative to it.
    juce::StringArray allFiles() const;

private:
    juce::File folder;
    std::string previousHome;
    bool hadHome = false;
};
