#include "ToneEngine.h"
#include "BlockLoops.h"
#include "FastPaths.h"

#include <algorithm>
#include <initializer_list>
#include <climits>

namespace
{
void setBlock(Dsp::Params& p, double centre, double bandwidth, double gainDb)
{
    p[Dsp::paramSampleRate] = 44100.0;
    p[Dsp::paramOrder] = 1.0;
    p[Dsp::paramFrequency] = centre;
    p[Dsp::paramBandwidthHz] = bandwidth;
    p[Dsp::paramGainDb] = gainDb;
}
} // namespace

ToneEngine::ToneEngine()
{
    bassToGain.setRanges(0.0f, 1.0f, 1.0f, 20.0f);
    harmonicsToLowCentre.setRanges(0.0f, 1.0f, 130.0f, 342.0f);
    harmonicsToMidGain.setRanges(0.0f, 1.0f, 1.0f, 5.0f);
    trebleToGain.setRanges(0.0f, 1.0f, 1.0f, 20.0f);
    harmonicsToHighCentre.setRanges(0.0f, 1.0f, 7542.0f, 12042.0f);
    harmonicsToWetMix.setRanges(0.0f, 1.0f, 0.5f, 1.0f);

    setBlock(lowParams, 130.0, 242.0, 1.0);
    setBlock(midParams, 1042.0, 1042.0, 1.0);
    setBlock(highParams, 7542.0, 9942.0, 1.0);

    lowShelf = std::make_unique<LowMidShelf>(transitionSamples);
    midShelf = std::make_unique<LowMidShelf>(transitionSamples);
    highShelf = std::make_unique<HighShelf>(transitionSamples);

    updateFilters();
    setHarmonics(0.0f);
}

void ToneEngine::prepare(const double& sampleRate, const double& blockSize)
{
    // The block length truncated towards zero; none for a length below 1 (or NaN).
    const int n = blockSize >= 1.0 ? static_cast<int>(std::min(blockSize, static_cast<double>(INT_MAX))) : 0;
    if (buffer.getNumSamples() != n || buffer.getNumChannels() != 2)
        resizeOwnBuffer(n);

    setSampleRate(sampleRate);

    // A prepare is where the host expects a fresh start: the filters forget their past and
    // take the settings at once, since a glide from the previous rate or from a setting
    // changed just before would make the next render depend on what came before it.
    const auto restart = [](auto* shelf)
    {
        if (shelf != nullptr)
        {
            shelf->finishGlide();
            shelf->reset();
        }
    };
    restart(lowShelf.get());
    restart(midShelf.get());
    restart(highShelf.get());
}

void ToneEngine::setSampleRate(const double& sampleRate)
{
    lowParams[Dsp::paramSampleRate] = sampleRate;
    midParams[Dsp::paramSampleRate] = sampleRate;
    highParams[Dsp::paramSampleRate] = sampleRate;
    updateFilters();
}

void ToneEngine::updateFilters()
{
    if (lowShelf != nullptr)
        lowShelf->setParams(lowParams);
    if (midShelf != nullptr)
        midShelf->setParams(midParams);
    if (highShelf != nullptr)
        highShelf->setParams(highParams);
}

void ToneEngine::setBass(const float& value)
{
    lowParams[Dsp::paramGainDb] = static_cast<double>(bassToGain.mapClamped(value));
    if (lowShelf != nullptr)
        lowShelf->setParams(lowParams);
}

void ToneEngine::setTreble(const float& value)
{
    highParams[Dsp::paramGainDb] = static_cast<double>(trebleToGain.mapClamped(value));
    if (highShelf != nullptr)
        highShelf->setParams(highParams);
}

void ToneEngine::setHarmonics(const float& value)
{
    lowParams[Dsp::paramFrequency] = static_cast<double>(harmonicsToLowCentre.mapClamped(value));
    if (lowShelf != nullptr)
        lowShelf->setParams(lowParams);
    highParams[Dsp::paramFrequency] = static_cast<double>(harmonicsToHighCentre.mapClamped(value));
    if (highShelf != nullptr)
        highShelf->setParams(highParams);
    midParams[Dsp::paramGainDb] = static_cast<double>(harmonicsToMidGain.mapClamped(value));
    if (midShelf != nullptr)
        midShelf->setParams(midParams);
    wetMix = harmonicsToWetMix.mapClamped(value);
}

BRASSWICK_BLOCK_LOOPS void ToneEngine::process(juce::AudioSampleBuffer& io)
{
    if (io.getNumChannels() < 2)
        return;
    const int n = io.getNumSamples();
    if (buffer.getNumSamples() != n || buffer.getNumChannels() != 2)
        resizeOwnBuffer(n);
    if (n == 0)
        return;

    buffer.copyFrom(0, 0, io, 0, 0, n);
    buffer.copyFrom(1, 0, io, 1, 0, n);

    float* const* own = buffer.getArrayOfWritePointers();
    if (!processShelvesTogether(n, own))
    {
        if (lowShelf != nullptr)
            lowShelf->process(n, own);
        if (midShelf != nullptr)
            midShelf->process(n, own);
        if (highShelf != nullptr)
            highShelf->process(n, own);
    }

    const float w = wetMix;
    const float dry = 1.0f - w;
    for (int c = 0; c < 2; ++c)
    {
        const float* const wet = own[c];
        float* const out = io.getWritePointer(c);
        for (int i = 0; i < n; ++i)
            out[i] = w * wet[i] + dry * out[i];
    }
}

// Flattened, so that each copy of the loop has its own cascade.
BRASSWICK_BLOCK_LOOPS [[gnu::flatten]] bool ToneEngine::processFollowing(juce::AudioSampleBuffer& io,
                                                                         LevelMeter::Pair& meters) noexcept
{
    // Outside glides: the cascade, the blend and the meters in one loop, so that the meters'
    // recursion overlaps the filters'.
    const int n = io.getNumSamples();
    if (io.getNumChannels() < 2 || buffer.getNumSamples() != n || buffer.getNumChannels() != 2 ||
        !FastPaths::enabled || lowShelf == nullptr || midShelf == nullptr || highShelf == nullptr ||
        lowShelf->isGliding() || midShelf->isGliding() || highShelf->isGliding())
        return false;
    Dsp::StereoCascade<3> cascade;
    if (!(lowShelf->addSectionTo(cascade) && midShelf->addSectionTo(cascade) &&
          highShelf->addSectionTo(cascade)))
        return false;
    float* const left = io.getWritePointer(0);
    float* const right = io.getWritePointer(1);
    const float w = wetMix;
    const float dry = 1.0f - w;
    // A copy the loop can keep in registers: the caller's would be read again after every
    // store to the channels.
    LevelMeter::Pair followed = meters;
    const bool done = cascade.process(left, right, 0, n,
                                      [=, &followed](int i, float wetLeft, float wetRight) noexcept
                                      {
                                          const float outLeft = w * wetLeft + dry * left[i];
                                          const float outRight = w * wetRight + dry * right[i];
                                          left[i] = outLeft;
                                          right[i] = outRight;
                                          followed.follow(outLeft, outRight);
                                      });
    meters = followed;
    return done;
}

// Flattened, so that each copy of the loop has its own cascade.
BRASSWICK_BLOCK_LOOPS [[gnu::flatten]] bool
ToneEngine::processShelvesTogether(int n, float* const* channels) noexcept
{
    // The three shelves run as one cascade; while one glides, stretch by stretch with each
    // sample's sections designed beforehand.
    if (!FastPaths::enabled || lowShelf == nullptr || midShelf == nullptr || highShelf == nullptr)
        return false;
    Dsp::StereoCascade<3> cascade;
    if (!(lowShelf->addSectionTo(cascade) && midShelf->addSectionTo(cascade) &&
          highShelf->addSectionTo(cascade)))
        return false;
    const auto gliding = [this]
    { return lowShelf->isGliding() || midShelf->isGliding() || highShelf->isGliding(); };
    Dsp::SectionRun runs[3];
    const Dsp::SectionRun* const order[3] = {&runs[0], &runs[1], &runs[2]};
    int from = 0;
    while (from < n && gliding())
    {
        const int count = std::min(Dsp::SectionRun::length, n - from);
        if (!(lowShelf->planSections(count, runs[0]) && midShelf->planSections(count, runs[1]) &&
              highShelf->planSections(count, runs[2])))
        {
            // A design of more sections: the shelves' own loops from here.
            if (from == 0)
                return false;
            float* const rest[2] = {channels[0] + from, channels[1] + from};
            lowShelf->process(n - from, rest);
            midShelf->process(n - from, rest);
            highShelf->process(n - from, rest);
            return true;
        }
        lowShelf->skipSamples(count);
        midShelf->skipSamples(count);
        highShelf->skipSamples(count);
        cascade.processRuns(channels[0], channels[1], from, from + count, order);
        from += count;
    }
    return from == n || cascade.process(channels[0], channels[1], from, n);
}

void ToneEngine::resizeOwnBuffer(int numSamples)
{
    // Reuses the allocation whenever it is large enough, so a block no longer than the
    // prepared one never allocates on the audio thread.
    buffer.setSize(2, numSamples, false, false, true);
}

bool ToneEngine::hasFiniteState() const noexcept
{
    for (const Dsp::Filter* filter :
         {static_cast<const Dsp::Filter*>(lowShelf.get()), static_cast<const Dsp::Filter*>(midShelf.get()),
          static_cast<const Dsp::Filter*>(highShelf.get())})
        if (filter != nullptr && !filter->hasFiniteState())
            return false;
    return true;
}
