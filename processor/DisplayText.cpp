#include "DisplayText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace DisplayText
{
namespace
{
// Rounds a string of decimal digits (no point) half up at its last kept digit.
juce::String roundDigitsHalfUp(const std::string& digits, size_t keep)
{
    std::string kept = digits.substr(0, keep);
    if (keep < digits.size() && digits[keep] >= '5')
    {
        size_t i = kept.size();
        for (;;)
        {
            if (i == 0)
            {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '9')
            {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
    }
    return juce::String(kept);
}
} // namespace

juce::String formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");

    // The exact binary value, with a point whatever the process locale says (hosts set a
    // decimal-comma locale); 60 decimals hold every digit that matters for the half-up
    // decision of the magnitudes shown here.
    char text[512];
    const auto printed = std::to_chars(text, text + sizeof(text), std::fabs(value), std::chars_format::fixed, 60);
    const std::string exact(text, printed.ptr);
    const size_t point = exact.find('.');
    const std::string integerPart = exact.substr(0, point);
    const std::string digits = integerPart + exact.substr(point + 1);

    const juce::String rounded =
        roundDigitsHalfUp(digits, integerPart.size() + static_cast<size_t>(decimals));
    const int integerLength = rounded.length() - decimals;
    juce::String result = value < 0.0 ? "-" : "";
    result << rounded.substring(0, integerLength);
    if (decimals > 0)
        result << "." << rounded.substring(integerLength);
    return result;
}

juce::String decibelText(float value)
{
    return formatFixed(static_cast<double>(value * 20.0f), 1) + "dB";
}

juce::String plainText(float value)
{
    return formatFixed(static_cast<double>(value * 10.0f), 2);
}

juce::String switchText(float value)
{
    return value < 0.5f ? "off" : "on";
}

juce::String modeText(float value)
{
    return value < 0.5f ? "pentode" : "triode";
}

float parseDecibels(const juce::String& text)
{
    const juce::String number = text.toLowerCase().removeCharacters("db");
    float x = static_cast<float>(number.getDoubleValue());
    if (std::isnan(x))
        x = 0.0f; // like a text without a number
    if (x > 20.0f)
        x = 20.0f;
    if (x < 0.0f)
        x = 0.0f;
    const float gain = std::pow(10.0f, x * 0.05f);
    return (gain - 1.0f) * 0.11111111f; // the float nearest 1/9: 20 dB gives exactly 1
}

float parseDriveDecibels(const juce::String& text)
{
    return std::pow(parseDecibels(text), 0.8333333f);
}

float parsePlain(const juce::String& text)
{
    const float x = static_cast<float>(text.getDoubleValue()) / 10.0f;
    if (!(x > 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

float parseSwitch(const juce::String& text)
{
    return text.contains("off") ? 0.0f : 1.0f;
}

float parseMode(const juce::String& text)
{
    return text.contains("pentode") ? 0.0f : 1.0f;
}
} // namespace DisplayText
