#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The maker's web addresses and the one way the editor opens them. Tests replace the opener
// so that no browser is ever started.
class WebLinks
{
public:
    using Opener = std::function<bool(const juce::URL&)>;

    static constexpr const char* website = "https://www.morvendale.com/";
    static constexpr const char* websiteText = "www.morvendale.com";
    static constexpr const char* twitter = "https://twitter.com/morvendale";
    static constexpr const char* facebook = "https://www.facebook.com/morvendale";
    static constexpr const char* manual = "https://www.morvendale.com/brasswick/manual/";

    // Opens the address with the current opener; the result is the opener's.
    static bool open(const juce::String& address);

    // Replaces the opener; an empty function restores the default browser launch.
    static void setOpener(Opener newOpener);
};
