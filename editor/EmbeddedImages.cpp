#include "EmbeddedImages.h"

#include <map>

juce::Image EmbeddedImages::get(const void* data, int size)
{
    // Keyed by the data block: every embedded picture lives at one address for the whole run.
    static std::map<const void*, juce::Image> cache;
    JUCE_ASSERT_MESSAGE_THREAD

    auto found = cache.find(data);
    if (found != cache.end())
        return found->second;

    auto image = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(juce::jmax(0, size)));
    cache.emplace(data, image);
    return image;
}
