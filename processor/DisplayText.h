#pragma once

#include <juce_core/juce_core.h>

// The parameters' display texts and text parses, as pure functions so that tests can pin them.
namespace DisplayText
{
// Fixed-point text of a double with the magnitude rounded half up at the last decimal,
// a minus sign for negative numbers and no exponent (JUCE 7's String(double, n) rounds
// exact ties to even, which shows 1.25 as "1.2").
juce::String formatFixed(double value, int decimals);

juce::String decibelText(float value); // value x 20 with one decimal, then "dB"
juce::String plainText(float value);   // value x 10 with two decimals
juce::String switchText(float value);  // "off" / "on"
juce::String modeText(float value);    // "pentode" / "triode"

float parseDecibels(const juce::String& text);      // normalised shelf gain for a dB text
float parseDriveDecibels(const juce::String& text); // the same, through the drive's power law
float parsePlain(const juce::String& text);         // inverse of plainText, clamped to 0..1
float parseSwitch(const juce::String& text);        // 0 when the text holds "off"
float parseMode(const juce::String& text);          // 0 when the text holds "pentode"
} // namespace DisplayText
