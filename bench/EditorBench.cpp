// The editor's opening time (construction to its first painted snapshot) and the cost of one
// 33 ms tick. Headless: nothing is shown on a screen.
#include <BrasswickAudioProcessor.h>
#include <BrasswickAudioProcessorEditor.h>

#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
// One processor in a throw-away HOME with JUCE's GUI running, for one benchmark run.
struct EditorBench
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    BrasswickAudioProcessor processor;
};

double openAndPaint(BrasswickAudioProcessor& processor)
{
    const auto start = std::chrono::steady_clock::now();
    auto editor = std::make_unique<BrasswickAudioProcessorEditor>(processor);
    const auto picture = editor->createComponentSnapshot(editor->getLocalBounds());
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(picture.getPixelAt(200, 200));
    return std::chrono::duration<double>(end - start).count();
}

// The first opening in the process also decodes every picture; later ones share them.
void editorFirstOpening(benchmark::State& state)
{
    EditorBench bench;
    for (auto _ : state)
        state.SetIterationTime(openAndPaint(bench.processor));
}
BENCHMARK(editorFirstOpening)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void editorOpening(benchmark::State& state)
{
    EditorBench bench;
    openAndPaint(bench.processor);
    for (auto _ : state)
        state.SetIterationTime(openAndPaint(bench.processor));
}
BENCHMARK(editorOpening)->UseManualTime()->Unit(benchmark::kMillisecond);

// A tick with nothing to do: silent meters, no parameter change.
void editorTickIdle(benchmark::State& state)
{
    EditorBench bench;
    BrasswickAudioProcessorEditor editor(bench.processor);
    editor.stopTimer();
    editor.timerCallback();
    for (auto _ : state)
        editor.timerCallback();
}
BENCHMARK(editorTickIdle)->Unit(benchmark::kMicrosecond);

// A busy tick: both meters move and a parameter changed on another thread is pulled in.
void editorTickBusy(benchmark::State& state)
{
    EditorBench bench;
    auto& p = bench.processor;
    BrasswickAudioProcessorEditor editor(p);
    editor.stopTimer();
    juce::AudioBuffer<float> loud(2, 44100);
    juce::AudioBuffer<float> quiet(2, 44100);
    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::fill(loud.getWritePointer(c), 0.9f, 44100);
        juce::FloatVectorOperations::fill(quiet.getWritePointer(c), 0.05f, 44100);
    }
    bool high = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        high = !high;
        p.getOutputLevelMeter().process(high ? loud : quiet);
        std::thread([&p, high] { p.valveDriveParam->setValue(high ? 0.7f : 0.2f); }).join();
        state.ResumeTiming();
        editor.timerCallback();
    }
}
BENCHMARK(editorTickBusy)->Iterations(500)->Unit(benchmark::kMicrosecond);
} // namespace
