#pragma once

#include "LevelMeter.h"
#include "ValueMapper.h"
#include "dspfilters/DspFilters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// Tone section after the valve stage: a copy of the signal runs through low, mid and high
// Butterworth band shelves in series and is blended with the unfiltered signal. Takes no lock:
// its owner never calls the setters or prepare while process runs.
class ToneEngine
{
public:
    using LowMidShelf =
        Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandShelf<2>, 2, Dsp::DirectFormI>;
    using HighShelf = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandShelf<1>, 2, Dsp::DirectFormI>;

    static constexpr int transitionSamples = 1024;

    ToneEngine();

    void prepare(const double& sampleRate, const double& blockSize);
    void setSampleRate(const double& sampleRate);
    void updateFilters();

    // Normalised control values 0 to 1.
    void setBass(const float& value);
    void setTreble(const float& value);
    void setHarmonics(const float& value);

    // Channels 0 and 1 of a two-channel buffer, in place.
    void process(juce::AudioSampleBuffer& buffer);
    // process with the meters following the output in the same loop; false, doing nothing,
    // when that loop does not apply (a shelf glides, the block length changed): then process
    // and the meters' own loop.
    bool processFollowing(juce::AudioSampleBuffer& buffer, LevelMeter::Pair& meters) noexcept;

    const Dsp::Params& getLowParams() const noexcept { return lowParams; }
    const Dsp::Params& getMidParams() const noexcept { return midParams; }
    const Dsp::Params& getHighParams() const noexcept { return highParams; }
    const LowMidShelf* getLowShelf() const noexcept { return lowShelf.get(); }
    const LowMidShelf* getMidShelf() const noexcept { return midShelf.get(); }
    const HighShelf* getHighShelf() const noexcept { return highShelf.get(); }
    float getWetMix() const noexcept { return wetMix; }
    bool hasFiniteState() const noexcept;
    const juce::AudioSampleBuffer& getOwnBuffer() const noexcept { return buffer; }

private:
    void resizeOwnBuffer(int numSamples);
    // False, leaving the buffer alone, when the cascade does not apply.
    bool processShelvesTogether(int n, float* const* channels) noexcept;

    juce::AudioSampleBuffer buffer;
    Dsp::Params lowParams, midParams, highParams;
    std::unique_ptr<LowMidShelf> lowShelf, midShelf;
    std::unique_ptr<HighShelf> highShelf;
    ValueMapper bassToGain, harmonicsToLowCentre, harmonicsToMidGain;
    ValueMapper trebleToGain, harmonicsToHighCentre, harmonicsToWetMix;
    float wetMix = 0.5f;
};
