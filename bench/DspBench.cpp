#include <benchmark/benchmark.h>

#include "AnalogFilter.h"
#include "EnhancerDynamics.h"
#include "FastMath.h"
#include "HarmonicEnhancer.h"
#include "ValveCircuit.h"

#include "support/TestSignals.h"

#include <vector>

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

// The per-sample math on four lanes. Throughput: a block of independent inputs over the range
// the DSP uses. Latency: each call takes the previous one's result (through the same cheap
// map, so the time includes one add), which is what bounds a chain like log -> dB -> exp.
// Times are per four-lane call.
constexpr int mathLength = 1024;

template <typename Op> void measureMathThroughput(benchmark::State& state, float low, float high, Op op)
{
    std::vector<float> in(mathLength), out(mathLength);
    for (int i = 0; i < mathLength; ++i)
        in[static_cast<size_t>(i)] =
            low + (high - low) * static_cast<float>((i * 613) % mathLength) / mathLength;
    for (auto _ : state)
    {
        for (int i = 0; i < mathLength; i += 4)
            Simd::store(out.data() + i, op(Simd::load(in.data() + i)));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_call"] = benchmark::Counter(
        mathLength / 4.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Op> void measureMathLatency(benchmark::State& state, float start, float offset, Op op)
{
    constexpr int chain = 256;
    Simd::F4 x = Simd::set(start, start * 0.9f, start * 1.1f, start * 0.8f);
    for (auto _ : state)
    {
        for (int i = 0; i < chain; ++i)
            x = op(x) + Simd::splat(offset);
        benchmark::DoNotOptimize(x);
    }
    state.counters["per_call"] = benchmark::Counter(chain, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_Exp2Throughput(benchmark::State& state)
{
    measureMathThroughput(state, -30.0f, 2.0f, [](Simd::F4 x) { return FastMath::exp2(x); });
}
void BM_ExpThroughput(benchmark::State& state)
{
    measureMathThroughput(state, -10.0f, 10.0f, [](Simd::F4 x) { return FastMath::exp(x); });
}
void BM_LogThroughput(benchmark::State& state)
{
    measureMathThroughput(state, 1.0e-6f, 20.0f, [](Simd::F4 x) { return FastMath::log(x); });
}
void BM_Exp2Latency(benchmark::State& state)
{
    measureMathLatency(state, 0.5f, -1.0f, [](Simd::F4 x) { return FastMath::exp2(x); });
}
void BM_ExpLatency(benchmark::State& state)
{
    measureMathLatency(state, 0.5f, -1.0f, [](Simd::F4 x) { return FastMath::exp(x); });
}
void BM_LogLatency(benchmark::State& state)
{
    measureMathLatency(state, 0.5f, 2.0f, [](Simd::F4 x) { return FastMath::log(x); });
}

EnhancerDynamics presetDynamics()
{
    EnhancerDynamics d;
    d.setSampleRate(benchSampleRate);
    d.setBlockSize(1024);
    d.setNumSamples(1024.0);
    d.initialise();
    d.loadPreset();
    return d;
}

void BM_GainForThroughput(benchmark::State& state)
{
    const EnhancerDynamics d = presetDynamics();
    measureMathThroughput(state, 1.0e-4f, 1.0f, [&d](Simd::F4 x) { return d.gainFor(x); });
}
void BM_GainForLatency(benchmark::State& state)
{
    const EnhancerDynamics d = presetDynamics();
    measureMathLatency(state, 0.3f, 0.0f, [&d](Simd::F4 x) { return d.gainFor(x); });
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
BENCHMARK(BM_Exp2Throughput);
BENCHMARK(BM_ExpThroughput);
BENCHMARK(BM_LogThroughput);
BENCHMARK(BM_Exp2Latency);
BENCHMARK(BM_ExpLatency);
BENCHMARK(BM_LogLatency);
BENCHMARK(BM_GainForThroughput);
BENCHMARK(BM_GainForLatency);
