/*
 * Opens an address through one replaceable, process-wide function, or in the default browser while
 * that function is empty.
 */
#include "WebLinks.h"

namespace
{
WebLinks::Opener& currentOpener()
{
    static WebLinks::Opener opener;
    return opener;
}
} // namespace

bool WebLinks::open(const juce::String& address)
{
    const juce::URL url(address);
    if (auto& opener = currentOpener())
        return opener(url);
    return url.launchInDefaultBrowser();
}

void WebLinks::setOpener(Opener newOpener)
{
    currentOpener() = std::move(newOpener);
}
