/*
 * Pins down how parameter values from 0 to 1 become display text and how typed text becomes a
 * value again. Tables of cases cover rounding, the decibel and plain scales, the switch and mode
 * words, and what the parsers do with out-of-range or unreadable input.
 */
#include <DisplayText.h>

#include <gtest/gtest.h>

#include <limits>

TEST(DisplayText, FormatFixedRoundsHalfUp)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // 1.25 and 0.625 are exact in binary, so they are true ties: rounding half to even would give
    // 1.2 and 0.62. The case -1.25 shows ties moving away from zero.
    const Case cases[] = {
        {1.25, 1, "1.3"},      {0.625, 2, "0.63"},         {0.0, 1, "0.0"},
        {20.0, 1, "20.0"},     {2.46, 1, "2.5"},           {9.96, 1, "10.0"},
        {99.995, 2, "100.00"}, {-1.25, 1, "-1.3"},         {0.005, 2, "0.01"},
        {1.0, 0, "1"},         {123456.0, 2, "123456.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayText::formatFixed(c.value, c.decimals), juce::String(c.text)) << c.value;
}

TEST(DisplayText, ParameterTexts)
{
    struct Case
    {
        float value;
        const char* decibels;
        const char* plain;
    };
    // Decibels are 20 times the value and plain text 10 times: 0.0625 gives 1.25 and 0.625, shown
    // as 1.3 and 0.63.
    const Case cases[] = {
        {0.0f, "0.0dB", "0.00"},   {0.25f, "5.0dB", "2.50"},   {1.0f, "20.0dB", "10.00"},
        {0.123f, "2.5dB", "1.23"}, {0.0026f, "0.1dB", "0.03"}, {0.0625f, "1.3dB", "0.63"},
        {0.75f, "15.0dB", "7.50"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DisplayText::decibelText(c.value), juce::String(c.decibels)) << c.value;
        EXPECT_EQ(DisplayText::plainText(c.value), juce::String(c.plain)) << c.value;
    }
    EXPECT_EQ(DisplayText::switchText(0.5f), "on");
    EXPECT_EQ(DisplayText::switchText(0.4999f), "off");
    EXPECT_EQ(DisplayText::modeText(0.5f), "triode");
    EXPECT_EQ(DisplayText::modeText(0.4999f), "pentode");
}

TEST(DisplayText, DecibelParse)
{
    struct Case
    {
        const char* text;
        float shelf;
    };
    // The expected value is (10^(dB/20) - 1) / 9, held to 0..1: 10 dB gives (3.16228 - 1) / 9 =
    // 0.24025. Text without a number and nan give 0.
    const Case cases[] = {
        {"-3 dB", 0.0f}, {"25dB", 1.0f}, {"abc", 0.0f}, {"12.5 db", 0.3574406f}, {"10.0dB", 0.2402531f},
        {"20dB", 1.0f},  {"0dB", 0.0f},  {"nan", 0.0f}, {"inf dB", 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DisplayText::parseDecibels(c.text), c.shelf, 1e-6f) << c.text;

    EXPECT_EQ(DisplayText::parseDecibels("20dB"), 1.0f); // exactly, through the 1/9 constant
    // Drive follows another curve: 10 dB is 0.3047 here against 0.2403 for the shelf, though both
    // reach 1 at 20 dB.
    EXPECT_NEAR(DisplayText::parseDriveDecibels("12.5 db"), 0.4242969f, 1e-6f);
    EXPECT_NEAR(DisplayText::parseDriveDecibels("10.0dB"), 0.3047129f, 1e-6f);
    EXPECT_EQ(DisplayText::parseDriveDecibels("20dB"), 1.0f);
}

TEST(DisplayText, SwitchModeAndPlainParse)
{
    EXPECT_EQ(DisplayText::parseSwitch("off"), 0.0f);
    EXPECT_EQ(DisplayText::parseSwitch("bypass off"), 0.0f);
    // The match is case-sensitive, and text without a lower-case "off" reads as on.
    EXPECT_EQ(DisplayText::parseSwitch("Off"), 1.0f);
    EXPECT_EQ(DisplayText::parseSwitch("OFF"), 1.0f);
    EXPECT_EQ(DisplayText::parseMode("pentode"), 0.0f);
    EXPECT_EQ(DisplayText::parseMode("Pentode"), 1.0f);
    EXPECT_EQ(DisplayText::parseMode("triode"), 1.0f);

    EXPECT_FLOAT_EQ(DisplayText::parsePlain("2.50"), 0.25f);
    EXPECT_EQ(DisplayText::parsePlain("10.00"), 1.0f);
    EXPECT_EQ(DisplayText::parsePlain("12"), 1.0f);
    EXPECT_EQ(DisplayText::parsePlain("-3"), 0.0f);
    EXPECT_EQ(DisplayText::parsePlain("nan"), 0.0f);
    // 0.37 is shown as 3.70 and has to come back as exactly the same float.
    EXPECT_EQ(DisplayText::parsePlain(DisplayText::plainText(0.37f)), 0.37f);
}
