#pragma once

#include <BrasswickAudioProcessor.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Shared by the two fuzz targets: a private HOME, and the checks made after every input.
namespace FuzzSupport
{
constexpr int blockLength = 64;

[[noreturn]] inline void fail(const char* why)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", why);
    std::abort();
}

// The presets folder lives under HOME: never the real one.
inline void useTemporaryHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/brasswick-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        fail("no temporary HOME");
    setenv("HOME", pattern.c_str(), 1);
}

inline BrasswickAudioProcessor& makeProcessor()
{
    // Never deleted: the fuzzer may end the process from anywhere.
    static auto* processor = new BrasswickAudioProcessor();
    processor->prepareToPlay(44100.0, blockLength);
    return *processor;
}

// Whatever the input did, processing runs again and gives finite output.
inline void checkProcessing(BrasswickAudioProcessor& processor)
{
    if (processor.isSuspended())
        fail("processor left suspended");

    static juce::AudioBuffer<float> block(2, blockLength);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockLength; ++i)
            block.setSample(c, i, 0.9f * std::sin(0.3f * static_cast<float>(i + 7 * c)));

    juce::MidiBuffer midi;
    {
        const juce::ScopedLock lock(processor.getCallbackLock());
        processor.processBlock(block, midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockLength; ++i)
            if (!std::isfinite(block.getSample(c, i)))
                fail("output not finite");
}
} // namespace FuzzSupport
