#include "EditorTestSupport.h"

#include <cmath>

namespace EditorTest
{
ParameterRecorder::ParameterRecorder(BrasswickAudioProcessor& processorToWatch) : processor(processorToWatch)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener(this);
}

ParameterRecorder::~ParameterRecorder()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(this);
}

void ParameterRecorder::parameterValueChanged(int index, float value)
{
    calls.push_back({index, Kind::value, value});
}

void ParameterRecorder::parameterGestureChanged(int index, bool starting)
{
    calls.push_back({index, starting ? Kind::begin : Kind::end, 0.0f});
}

void storeLevels(LevelMeter& meter, float left, float right)
{
    // The slowest meter falls over 5 s; half a minute leaves no trace of the level before.
    constexpr int blockSamples = 44100;
    juce::AudioBuffer<float> block(2, blockSamples);
    juce::FloatVectorOperations::fill(block.getWritePointer(0), left, blockSamples);
    juce::FloatVectorOperations::fill(block.getWritePointer(1), right, blockSamples);
    for (int second = 0; second < 30; ++second)
        meter.process(block);
}

float levelForReading(int reading)
{
    // The reading n covers dB + 3 in [n, n + 1) above 0, (n - 1, n] below it, (-1, 1) at 0.
    const double db = reading > 0 ? reading - 2.5 : reading < 0 ? reading - 3.5 : -3.0;
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

void EditorFixture::TearDown()
{
    close();
}

BrasswickAudioProcessorEditor& EditorFixture::open()
{
    editor = std::make_unique<BrasswickAudioProcessorEditor>(processor);
    return *editor;
}

void EditorFixture::close()
{
    editor.reset();
}
} // namespace EditorTest
