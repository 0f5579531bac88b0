#include <BrasswickAudioProcessor.h>

#include "support/Measure.h"
#include "support/Render.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;
} // namespace

// The framework's default bypass clears the outputs above the input count.
TEST(Robustness, HostBypassPassesTheInputToEveryOutput)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    for (const auto& [in, out] : {std::pair{mono, mono}, std::pair{mono, stereo}, std::pair{stereo, stereo}})
    {
        BrasswickAudioProcessor p;
        Layout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        ASSERT_TRUE(p.setBusesLayout(layout));
        p.prepareToPlay(44100.0, 512);

        const int numIn = in.size();
        const int numChannels = std::max(numIn, out.size());
        const auto left = TestSignals::sine(440.0, 44100.0, 512, 0.5f);
        const auto right = TestSignals::noise(5, 512, 0.5f);
        juce::AudioBuffer<float> buffer(numChannels, 512);
        buffer.clear();
        buffer.copyFrom(0, 0, left.data(), 512);
        if (numIn == 2)
            buffer.copyFrom(1, 0, right.data(), 512);

        juce::MidiBuffer midi;
        p.processBlockBypassed(buffer, midi);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto& expected = c == 1 && numIn == 2 ? right : left;
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(buffer.getSample(c, i), expected[static_cast<size_t>(i)])
                    << "layout " << numIn << " in, " << out.size() << " out, channel " << c << ", sample "
                    << i;
        }
    }
}
