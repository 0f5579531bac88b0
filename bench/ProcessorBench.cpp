/*
 * Measures the time processBlock takes per stereo sample at 48 kHz, in four parameter set-ups.
 * Each registered function only picks a Scenario; runProcessBlock sets the parameters, calls
 * prepareToPlay with the block length and then times the loop. Refilling the block and changing
 * the tone happen inside that loop, so both count towards the result.
 */
#include <BrasswickAudioProcessor.h>

#include "support/TestSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double benchRate = 48000.0;

enum class Scenario
{
    valveOnToneDefaults,
    valveOff,
    toneGlides,
    dspBypass
};

void runProcessBlock(benchmark::State& state, Scenario scenario)
{
    const int n = static_cast<int>(state.range(0));
    BrasswickAudioProcessor p;
    p.valveBypassParam->setValue(scenario == Scenario::valveOff ? 0.0f : 1.0f);
    p.valveDriveParam->setValue(0.6f);
    p.valveBiasParam->setValue(0.4f);
    if (scenario == Scenario::dspBypass)
        p.dspBypassParam->setValue(1.0f);
    p.prepareToPlay(benchRate, n);

    const auto noise = TestSignals::noise(3, n, 0.5f);
    juce::AudioBuffer<float> block(2, n);
    juce::MidiBuffer midi;
    float bass = 0.2f;
    int samplesSinceToneChange = 0;

    for (auto _ : state)
    {
        // Counting samples rather than blocks keeps the change rate similar across lengths: a
        // change comes after 16 blocks of 32 or 2 of 256, and before every block of 1024 but the
        // first.
        if (scenario == Scenario::toneGlides && samplesSinceToneChange >= 512)
        {
            // A new tone value twice per glide keeps all three shelves gliding all the time.
            bass = bass > 0.5f ? 0.2f : 0.8f;
            p.bassParam->setValue(bass);
            p.trebleParam->setValue(1.0f - bass);
            p.harmonicsParam->setValue(bass);
            samplesSinceToneChange = 0;
        }
        // The block is processed in place, so without a refill each pass would work on the
        // previous pass's output.
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, noise.data(), n);
        p.processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        samplesSinceToneChange += n;
    }

    // The rate counts n samples per iteration; kInvert turns it into seconds per sample.
    state.counters["per_stereo_sample"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void processBlockValveOn(benchmark::State& state)
{
    runProcessBlock(state, Scenario::valveOnToneDefaults);
}
void processBlockValveOff(benchmark::State& state)
{
    runProcessBlock(state, Scenario::valveOff);
}
void processBlockToneGlides(benchmark::State& state)
{
    runProcessBlock(state, Scenario::toneGlides);
}
void processBlockDspBypass(benchmark::State& state)
{
    runProcessBlock(state, Scenario::dspBypass);
}
} // namespace

BENCHMARK(processBlockValveOn)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(processBlockValveOff)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(processBlockToneGlides)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(processBlockDspBypass)->Arg(256);
