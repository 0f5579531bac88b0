#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// Decodes an embedded PNG once per process and hands out the shared image: juce::Image is
// reference-counted, so every widget that shows the same picture holds the same pixels.
// Message thread only.
class EmbeddedImages
{
public:
    using Block = std::pair<const void*, int>;

    // The decoded image for a block of PNG data; a null image when it does not decode.
    static juce::Image get(const void* data, int size);

    // Decodes the blocks not decoded yet side by side, one worker thread each, and keeps them,
    // so that the first window of a process waits for its largest picture, not for all of them.
    static void preload(const std::vector<Block>& blocks);
};
