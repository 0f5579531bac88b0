/*
 * Bridges host parameter values in 0..1 to the processor's settings. A value entering through
 * setValue is checked and clamped, stored in an atomic that getValue reads without a lock, then
 * handed to the owner by apply. The id picks the target setter, the curve and the matching
 * DisplayText formatter and parser, so a new id needs a case in each of the three switches.
 */
#include "FloatParameter.h"

#include "BrasswickAudioProcessor.h"
#include "DisplayText.h"

#include <cmath>

FloatParameter::FloatParameter(BrasswickAudioProcessor& ownerToUse, int idToUse,
                               const juce::String& nameToUse, float defaultValueToUse)
    : juce::AudioProcessorParameterWithID(juce::ParameterID{attributeNameFor(nameToUse), 1}, nameToUse),
      defaultValue(defaultValueToUse), value(defaultValueToUse), id(idToUse), name(nameToUse),
      owner(ownerToUse)
{
    // The member is already initialised; this call pushes the default into the owner, whose
    // smoothers and engines must therefore exist by now.
    setValue(defaultValueToUse);
}

// The ID follows from the display name, so renaming a parameter also changes the ID that hosts use
// to find it.
juce::String FloatParameter::attributeNameFor(const juce::String& parameterName)
{
    return parameterName.removeCharacters(" ");
}

float FloatParameter::getValue() const
{
    return value.load(std::memory_order_relaxed);
}

void FloatParameter::setValue(float newValue)
{
    // Hosts, state chunks and number parsers can all deliver NaN, infinity or values out of
    // range; a negative value would turn the gain power law into NaN inside the filters.
    if (std::isfinite(newValue))
    {
        const float v = juce::jlimit(0.0f, 1.0f, newValue);
        // Stores the clamped value before any curve, so getValue returns the host's scale.
        value.store(v, std::memory_order_relaxed);
        apply(v);
    }
    // Also reached when a non-finite value was dropped and the old one kept.
    owner.notifyParameterChanged();
}

void FloatParameter::apply(float v)
{
    if (id == valveMode)
    {
        // The program change rewrites the circuit, so no block may run meanwhile.
        owner.setValveModeSuspended(v);
        return;
    }

    const juce::ScopedLock lock(owner.getCallbackLock());
    // Keeps 0 and 1 in place and lowers what lies between: 0.5 becomes about 0.435.
    const auto powerLaw = [](float x) { return static_cast<float>(std::pow(static_cast<double>(x), 1.2)); };
    switch (id)
    {
    case valveDrive: owner.setDriveTarget(powerLaw(v)); break;
    case valveBias: owner.setBiasTarget(v); break;
    // Exactly 0.5 counts as on, in agreement with switchText.
    case valveBypass: owner.setValveOn(v >= 0.5f); break;
    case bass: owner.setBass(v); break;
    case treble: owner.setTreble(v); break;
    case harmonics: owner.setHarmonics(v); break;
    case dspBypass: owner.setDspBypass(v >= 0.5f); break;
    case inputGain: owner.setInputGainTarget(powerLaw(v)); break;
    case outputGain: owner.setOutputGainTarget(powerLaw(v)); break;
    default: break;
    }
}

float FloatParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String FloatParameter::getName(int) const
{
    return name;
}

juce::String FloatParameter::getLabel() const
{
    return {};
}

int FloatParameter::getNumSteps() const
{
    return 1000;
}

// Ignores the length limit; 0.5 reads "10.0dB" for bass but "5.00" for inputGain.
juce::String FloatParameter::getText(float v, int) const
{
    switch (id)
    {
    case valveDrive:
    case bass:
    case treble: return DisplayText::decibelText(v);
    case valveBias:
    case harmonics:
    case inputGain:
    case outputGain: return DisplayText::plainText(v);
    case valveBypass:
    case dspBypass: return DisplayText::switchText(v);
    case valveMode: return DisplayText::modeText(v);
    default: return "NA";
    }
}

float FloatParameter::getValueForText(const juce::String& text) const
{
    switch (id)
    {
    // The parser's exponent of about 1/1.2 cancels the power law in apply: "6dB" parses to about
    // 0.16, which reaches the smoother as about 0.11.
    case valveDrive: return DisplayText::parseDriveDecibels(text);
    case bass:
    case treble: return DisplayText::parseDecibels(text);
    case valveBias:
    case harmonics:
    case inputGain:
    case outputGain: return DisplayText::parsePlain(text);
    case valveBypass:
    case dspBypass: return DisplayText::parseSwitch(text);
    case valveMode: return DisplayText::parseMode(text);
    default: return 0.0f;
    }
}
