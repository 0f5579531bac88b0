#pragma once

#include <juce_graphics/juce_graphics.h>

// Decodes an embedded PNG once per process and hands out the shared image: juce::Image is
// reference-counted, so every widget that shows the same picture holds the same pixels.
// Message thread only.
class EmbeddedImages
{
public:
    // The decoded image for a block of PNG data; a null image when it does not decode.
    static juce::Image get(const void* data, int size);
};
