#include "EmbeddedImages.h"

#include <map>
#include <thread>

namespace
{
// Keyed by the data block: every embedded picture lives at one address for the whole run.
std::map<const void*, juce::Image>& cache()
{
    static std::map<const void*, juce::Image> images;
    return images;
}

juce::Image decode(const EmbeddedImages::Block& block)
{
    return juce::ImageFileFormat::loadFrom(block.first, static_cast<size_t>(juce::jmax(0, block.second)));
}
} // namespace

juce::Image EmbeddedImages::get(const void* data, int size)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& images = cache();
    auto found = images.find(data);
    if (found != images.end())
        return found->second;

    auto image = decode({data, size});
    images.emplace(data, image);
    return image;
}

void EmbeddedImages::preload(const std::vector<Block>& blocks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& images = cache();
    std::vector<Block> missing;
    for (const auto& block : blocks)
        if (images.find(block.first) == images.end())
            missing.push_back(block);

    // Decoding touches nothing shared; the results join the cache on this thread.
    std::vector<juce::Image> decoded(missing.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < missing.size(); ++i)
        workers.emplace_back([&decoded, &missing, i] { decoded[i] = decode(missing[i]); });
    for (auto& worker : workers)
        worker.join();
    for (size_t i = 0; i < missing.size(); ++i)
        images.emplace(missing[i].first, decoded[i]);
}
