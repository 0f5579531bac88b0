#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class BrasswickAudioProcessor;

// One of the plug-in's ten host parameters, told apart by its id (0 to 9). Every new value is
// pushed at once into the processor's state.
class FloatParameter : public juce::AudioProcessorParameterWithID
{
public:
    enum Id
    {
        valveDrive = 0,
        valveBias,
        valveBypass,
        valveMode,
        bass,
        treble,
        harmonics,
        dspBypass,
        inputGain,
        outputGain,
        numIds
    };

    FloatParameter(BrasswickAudioProcessor& owner, int id, const juce::String& name, float defaultValue);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    juce::String getText(float value, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;

    int getId() const noexcept { return id; }

    // The stored attribute name and the host-facing id: the name without blanks.
    static juce::String attributeNameFor(const juce::String& name);

private:
    void apply(float v);

    const float defaultValue;
    std::atomic<float> value;
    const int id;
    const juce::String name;
    BrasswickAudioProcessor& owner;
};
