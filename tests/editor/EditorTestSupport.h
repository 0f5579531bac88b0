#pragma once

#include "EditorTestAccess.h"

#include <BrasswickAudioProcessor.h>
#include <BrasswickAudioProcessorEditor.h>
#include <support/TemporaryHome.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace EditorTest
{
// Every parameter value and gesture the host would hear of, in order.
class ParameterRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        value,
        begin,
        end
    };
    struct Call
    {
        int index;
        Kind kind;
        float value;
    };

    explicit ParameterRecorder(BrasswickAudioProcessor& processorToWatch);
    ~ParameterRecorder() override;
    ParameterRecorder(const ParameterRecorder&) = delete;
    ParameterRecorder& operator=(const ParameterRecorder&) = delete;

    void parameterValueChanged(int index, float value) override;
    void parameterGestureChanged(int index, bool starting) override;

    std::vector<Call> calls;

private:
    BrasswickAudioProcessor& processor;
};

// Puts the levels into a meter through its own envelope: a long constant block settles it to
// within a rounding step of the level.
void storeLevels(LevelMeter& meter, float left, float right);

// A level whose meter reading (dB + 3, truncated toward zero) is the given one, well inside it.
float levelForReading(int reading);

// A processor in a fresh HOME, and an editor on it once open() is called.
class EditorFixture : public testing::Test
{
protected:
    void TearDown() override;

    BrasswickAudioProcessorEditor& open();
    void close();
    EditorTestAccess controls() { return EditorTestAccess(*editor); }

    TemporaryHome home;
    BrasswickAudioProcessor processor;
    std::unique_ptr<BrasswickAudioProcessorEditor> editor;
};
} // namespace EditorTest
