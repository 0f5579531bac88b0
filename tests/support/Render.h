#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Runs a processor over a whole input the way a host wrapper does: prepared once, then
// block by block under the callback lock, silence while it is suspended.
namespace Render
{
// Called before each block with the index of its first sample.
using BeforeBlock = std::function<void(int firstSample)>;

juce::AudioBuffer<float> render(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                double sampleRate, int blockSize, const BeforeBlock& beforeBlock = {});

// The same with block lengths taken in turn from a list (prepared with the largest).
juce::AudioBuffer<float> renderWithBlockLengths(juce::AudioProcessor& processor,
                                                const juce::AudioBuffer<float>& input, double sampleRate,
                                                const std::vector<int>& blockLengths,
                                                const BeforeBlock& beforeBlock = {});

// Processes one block in place as a wrapper would.
void processBlockLikeHost(juce::AudioProcessor& processor, juce::AudioBuffer<float>& block);
} // namespace Render
