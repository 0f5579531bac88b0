/*
 * Drives a processor through a complete input and collects the result in a new buffer of the same
 * length. render is the one-length case of renderWithBlockLengths, which prepares the processor,
 * then for each block copies the input in, calls the hook, processes in place and copies the
 * output away. The processor is left prepared on return.
 */
#include "Render.h"

#include <algorithm>

namespace Render
{
void processBlockLikeHost(juce::AudioProcessor& processor, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock(processor.getCallbackLock());
    if (processor.isSuspended())
        block.clear();
    else
        processor.processBlock(block, midi);
}

juce::AudioBuffer<float> renderWithBlockLengths(juce::AudioProcessor& processor,
                                                const juce::AudioBuffer<float>& input, double sampleRate,
                                                const std::vector<int>& blockLengths,
                                                const BeforeBlock& beforeBlock)
{
    const int largest =
        blockLengths.empty() ? 0 : *std::max_element(blockLengths.begin(), blockLengths.end());
    processor.prepareToPlay(sampleRate, largest);

    const int numChannels =
        std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    const int total = input.getNumSamples();
    juce::AudioBuffer<float> output(processor.getTotalNumOutputChannels(), total);
    juce::AudioBuffer<float> block(numChannels, largest);

    int position = 0;
    size_t next = 0;
    while (position < total && !blockLengths.empty())
    {
        // With lengths {64, 100} and 300 samples the blocks are 64, 100, 64 and 72, the last cut
        // to what remains. Lengths must be above zero, or position would not advance.
        const int n = std::min(blockLengths[next], total - position);
        next = (next + 1) % blockLengths.size();

        // Resizes within the memory allocated for the largest block, so the processor sees exactly
        // n samples.
        block.setSize(numChannels, n, false, false, true);
        // Channels that get no input must hold silence, not the previous block's output.
        block.clear();
        for (int c = 0; c < std::min(numChannels, input.getNumChannels()); ++c)
            if (c < processor.getTotalNumInputChannels())
                block.copyFrom(c, 0, input, c, position, n);

        // The hook runs before the callback lock is taken for this block.
        if (beforeBlock)
            beforeBlock(position);
        processBlockLikeHost(processor, block);

        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom(c, position, block, c, 0, n);
        position += n;
    }
    return output;
}

juce::AudioBuffer<float> render(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                double sampleRate, int blockSize, const BeforeBlock& beforeBlock)
{
    return renderWithBlockLengths(processor, input, sampleRate, {blockSize}, beforeBlock);
}
} // namespace Render
