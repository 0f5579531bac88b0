#include <benchmark/benchmark.h>

#include "AnalogFilter.h"
#include "EnhancerDynamics.h"
#include "HarmonicEnhancer.h"
#include "ValveCircuit.h"

#include "support/TestSignals.h"

// Time per stereo sample (one left and one right sample) at 48 kHz. Every iteration copies a
// fresh block of the same seeded signal in first, so each run sees a realistic, non-silent input;
// the copy is part of the measured time.
namespace
{
constexpr double benchSampleRate = 48000.0;

// Time per stereo sample, printed with its unit (e.g. "per_stereo_sample=52.1ns").
void reportPerStereoSample(benchmark::State& state, int blockLength)
{
    state.counters["per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(blockLength),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * blockLength);
}

// Runs `process` on a two-channel block refilled from the same seeded noise each iteration.
template <typename Process> void measureStereo(benchmark::State& state, int n, Process&& process)
{
    const auto inL = TestSignals::noise(1, n, 0.7f);
    const auto inR = TestSignals::noise(2, n, 0.7f);
    juce::AudioSampleBuffer buffer(2, n);
    for (auto _ : state)
    {
        buffer.copyFrom(0, 0, inL.data(), n);
        buffer.copyFrom(1, 0, inR.data(), n);
        process(buffer);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::DoNotOptimize(buffer.getReadPointer(1));
        benchmark::ClobberMemory();
    }
    reportPerStereoSample(state, n);
}

void BM_EnhancerDynamics(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    EnhancerDynamics d;
    d.setSampleRate(benchSampleRate);
    d.setBlockSize(n);
    d.setNumSamples(static_cast<double>(n));
    d.initialise();
    d.loadPreset();
    measureStereo(state, n,
                  [&](juce::AudioSampleBuffer& buffer)
                  { d.process(buffer.getWritePointer(0), buffer.getWritePointer(1)); });
}

// One low-pass section per channel, so two sections per stereo sample.
void BM_AnalogFilterStereo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    OrkelundDSP::AnalogFilter filters[2];
    for (auto& f : filters)
    {
        f.setSampleRate(benchSampleRate);
        f.setBlockSize(n);
        f.setNumSamples(static_cast<double>(n));
        f.prepare(OrkelundDSP::AnalogFilter::lowPass, 5020.0f, 1.0f);
    }
    measureStereo(state, n,
                  [&](juce::AudioSampleBuffer& buffer)
                  {
                      filters[0].processBlock(buffer.getWritePointer(0));
                      filters[1].processBlock(buffer.getWritePointer(1));
                  });
}

void BM_HarmonicEnhancer(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const float harmonics[10] = {1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    HarmonicEnhancer e;
    e.setSampleRate(benchSampleRate);
    e.setBlockSize(n);
    e.setNumSamples(static_cast<double>(n));
    e.prepare(harmonics, 20.0f, 20000.0f, 1.0f);
    e.setHighPass(250.0f);
    e.setMix(0.5f);
    measureStereo(state, n,
                  [&](juce::AudioSampleBuffer& buffer)
                  { e.process(buffer.getWritePointer(0), buffer.getWritePointer(1)); });
}

// Arguments: block length, program (5 triode, 6 pentode).
void BM_ValveCircuit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ValveCircuit c;
    c.setProgram(static_cast<int>(state.range(1)));
    c.activate();
    c.setSampleRate(benchSampleRate);
    c.setBlockSize(n);
    c.setNumSamples(static_cast<double>(n));
    c.prepare();
    measureStereo(state, n, [&](juce::AudioSampleBuffer& buffer) { c.process(buffer); });
}
} // namespace

BENCHMARK(BM_EnhancerDynamics)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_AnalogFilterStereo)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_HarmonicEnhancer)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_ValveCircuit)->ArgsProduct({{32, 256, 1024}, {5, 6}});
