/*
 * Checks the ten automatable parameters of the processor: their order, names, ids, defaults, texts
 * and text parsing, and what a new value does to the smoothers, the switches and the valve circuit
 * behind it. Each test builds its own processor, sets values through the parameter objects and
 * reads the effect back from the processor or its valve engine. The listener test also needs a
 * message thread and a temporary home. The locale test records its results before it switches the
 * locale and compares them afterwards, so the order of its steps matters.
 */
#include <BrasswickAudioProcessor.h>

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Expected
{
    const char* name;
    const char* id;
    float defaultValue;
    const char* defaultText;
};

// Rows stand in id order, because the test compares row i with the parameter of id i. Defaults are
// normalised to 0..1 and the texts scale them linearly: 0.25 shows as 5.0dB (times 20), 1.0 as
// 10.00 (times 10). The ids, OuputGain included, are also the attribute names in the preset texts
// of PresetFilesTest.cpp.
const Expected expectedParameters[] = {
    {"Valve Drive", "ValveDrive", 0.0f, "0.0dB"},
    {"Valve Bias", "ValveBias", 0.0f, "0.00"},
    {"Valve Bypass", "ValveBypass", 0.0f, "off"},
    {"Valve Mode", "ValveMode", 0.0f, "pentode"},
    {"Bass", "Bass", 0.25f, "5.0dB"},
    {"Treble", "Treble", 0.75f, "15.0dB"},
    {"Harmonics", "Harmonics", 0.0f, "0.00"},
    {"DSP Bypass", "DSPBypass", 0.0f, "off"},
    {"Input Gain", "InputGain", 1.0f, "10.00"},
    {"Ouput Gain", "OuputGain", 1.0f, "10.00"},
};
} // namespace

TEST(Parameters, TenParametersWithNamesIdsDefaultsAndTexts)
{
    BrasswickAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Ends the test on any other count, since the loop below indexes the parameters up to 9.
    ASSERT_EQ(parameters.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const auto& e = expectedParameters[i];
        auto* p = dynamic_cast<FloatParameter*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getId(), i);
        EXPECT_EQ(p->getParameterIndex(), i);
        EXPECT_EQ(p->getName(4), juce::String(e.name)) << "names are never truncated";
        EXPECT_EQ(p->getParameterID(), juce::String(e.id));
        EXPECT_EQ(p->getDefaultValue(), e.defaultValue);
        EXPECT_EQ(p->getValue(), e.defaultValue);
        // The length limit of 1 has no effect on the text either: a switch at its default reads
        // off, not o.
        EXPECT_EQ(p->getText(p->getValue(), 1), juce::String(e.defaultText));
        EXPECT_EQ(p->getNumSteps(), 1000);
        EXPECT_EQ(p->getLabel(), juce::String());
        EXPECT_TRUE(p->isAutomatable());
    }
}

// No setValue call comes before these checks, so the freshly constructed state alone has to agree
// with the defaults of the table.
TEST(Parameters, DefaultsReachTheProcessorState)
{
    BrasswickAudioProcessor processor;
    EXPECT_EQ(processor.getDriveSmoother().getTargetValue(), 0.0f);
    EXPECT_EQ(processor.getInputGainSmoother().getTargetValue(), 1.0f);
    EXPECT_FALSE(processor.isValveOn());
    EXPECT_FALSE(processor.getDspBypass());
    EXPECT_EQ(processor.getValveEngine().circuit.getProgram(), ValveCircuit::pentodeProgram);
    EXPECT_FALSE(processor.isSuspended());
}

TEST(Parameters, NonFiniteValuesAreIgnoredAndOthersClamped)
{
    BrasswickAudioProcessor processor;
    auto* drive = processor.valveDriveParam;
    drive->setValue(0.3f);
    drive->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(drive->getValue(), 0.3f);
    drive->setValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(drive->getValue(), 0.3f);
    drive->setValue(-1.0f);
    EXPECT_EQ(drive->getValue(), 0.0f);
    EXPECT_EQ(processor.getDriveSmoother().getTargetValue(), 0.0f);
    drive->setValue(7.0f);
    EXPECT_EQ(drive->getValue(), 1.0f);
    EXPECT_EQ(processor.getDriveSmoother().getTargetValue(), 1.0f);
}

// The target gain is the value raised to 1.2: 0.5 gives 0.5^1.2 = 0.4352753, for input gain and
// drive alike. Zero has to give exactly 0, hence the comparison without a tolerance.
TEST(Parameters, GainsFollowThePowerLaw)
{
    BrasswickAudioProcessor processor;
    processor.inputGainParam->setValue(0.5f);
    EXPECT_NEAR(processor.getInputGainSmoother().getTargetValue(), 0.4352753f, 1e-7f);
    processor.valveDriveParam->setValue(0.5f);
    EXPECT_NEAR(processor.getDriveSmoother().getTargetValue(), 0.4352753f, 1e-7f);
    processor.inputGainParam->setValue(0.0f);
    EXPECT_EQ(processor.getInputGainSmoother().getTargetValue(), 0.0f);
}

TEST(Parameters, SwitchThresholds)
{
    BrasswickAudioProcessor processor;
    // The two bypass parameters work in opposite senses: 0.5 and above turns the valve on here,
    // while the same value on the DSP bypass turns the bypass on. The threshold itself belongs to
    // the upper half, so 0.4999 is already the other state.
    processor.valveBypassParam->setValue(0.5f);
    EXPECT_TRUE(processor.isValveOn());
    processor.valveBypassParam->setValue(0.4999f);
    EXPECT_FALSE(processor.isValveOn());
    processor.dspBypassParam->setValue(0.5f);
    EXPECT_TRUE(processor.getDspBypass());
    processor.dspBypassParam->setValue(0.4999f);
    EXPECT_FALSE(processor.getDspBypass());

    processor.valveModeParam->setValue(0.5f);
    EXPECT_EQ(processor.getValveEngine().circuit.getProgram(), ValveCircuit::triodeProgram);
    processor.valveModeParam->setValue(0.4999f);
    EXPECT_EQ(processor.getValveEngine().circuit.getProgram(), ValveCircuit::pentodeProgram);
    EXPECT_FALSE(processor.isSuspended());
}

// A mode change selects another program in the circuit. The drive and bias set earlier have to
// survive it in both directions, instead of being replaced by values of the new program.
TEST(Parameters, ValveModeKeepsTheEnginesDriveAndBias)
{
    BrasswickAudioProcessor processor;
    processor.prepareToPlay(44100.0, 256);
    processor.valveDriveParam->setValue(1.0f);
    processor.valveBiasParam->setValue(1.0f);
    juce::AudioBuffer<float> block(2, 256);
    juce::MidiBuffer midi;
    // Runs 6 * 256 = 1536 samples, about 35 ms at 44.1 kHz, with the new drive and bias before the
    // mode changes.
    for (int i = 0; i < 6; ++i)
    {
        block.clear();
        processor.processBlock(block, midi);
    }
    processor.valveModeParam->setValue(1.0f);
    // Held by reference, so the checks after the second mode change read the live circuit and not
    // a copy of its earlier state.
    const auto& circuit = processor.getValveEngine().circuit;
    EXPECT_EQ(circuit.getParameter(ValveCircuit::driveIndex), 100);
    EXPECT_EQ(circuit.getParameter(ValveCircuit::biasIndex), 112);
    processor.valveBiasParam->setValue(0.5f);
    for (int i = 0; i < 6; ++i)
        processor.processBlock(block, midi);
    processor.valveModeParam->setValue(0.0f);
    EXPECT_EQ(circuit.getParameter(ValveCircuit::driveIndex), 100);
    EXPECT_EQ(circuit.getParameter(ValveCircuit::biasIndex), 91);
}

// Each id parses typed text by its own rule: a text that two rules read differently tells them apart.
TEST(Parameters, EachParameterParsesTextByItsOwnRule)
{
    BrasswickAudioProcessor p;
    struct Case
    {
        const char* text;
        float expected[10]; // by id
    };
    // The shelf rule turns decibels into (10^(dB/20) - 1) / 9, so 10 dB gives (3.1623 - 1) / 9 =
    // 0.24025. Drive raises that result to 1/1.2, which undoes its power law and gives 0.30471.
    // The plain rule divides by 10.
    constexpr float drive10Db = 0.3047129f, shelf10Db = 0.2402531f, plainTen = 1.0f;
    // The two switch rules know a single word each: off, or pentode for the valve mode, gives 0,
    // and every other text in these rows gives 1. Numeric rules read a text without a number as 0.
    const Case cases[] = {
        // decibel parse (drive with its own power), plain, "off" test and "pentode" test
        {"10.0dB",
         {drive10Db, plainTen, 1.0f, 1.0f, shelf10Db, shelf10Db, plainTen, 1.0f, plainTen, plainTen}},
        {"2.50", {0.0641802f, 0.25f, 1.0f, 1.0f, 0.0370579f, 0.0370579f, 0.25f, 1.0f, 0.25f, 0.25f}},
        {"off", {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"pentode", {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}},
    };
    const auto& parameters = p.getParameters();
    ASSERT_EQ(parameters.size(), 10);
    for (const auto& c : cases)
        for (int id = 0; id < 10; ++id)
            EXPECT_NEAR(parameters[id]->getValueForText(c.text), c.expected[id], 1e-6f)
                << "id " << id << ", text " << c.text;
}

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace

// On the message thread every parameter change, equal values included, and every preset load
// reach a registered listener (a burst may merge into one callback, so each is dispatched).
TEST(Parameters, EveryChangeAndPresetLoadSendsTheChangeMessage)
{
    // Declared first and so destroyed last, which keeps the message manager alive for as long as
    // the processor and the listener exist.
    const juce::ScopedJuceInitialiser_GUI messageThread;
    ASSERT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    // Has to exist before the processor, whose constructor looks for a default preset in the
    // user's home.
    const TemporaryHome home;
    BrasswickAudioProcessor p;
    ChangeCounter listener;
    p.addChangeListener(&listener);
    p.noteMessageThread(); // as the editor does when it starts listening

    int expected = 0;
    // Dispatches after a single change and expects exactly one more callback. Setting the count to
    // the expected value afterwards keeps one failure from repeating in all later steps.
    auto dispatchAndCount = [&](const std::string& what)
    {
        p.dispatchPendingMessages();
        EXPECT_EQ(listener.count, ++expected) << what;
        listener.count = expected;
    };
    for (auto* parameter : p.getParameters())
    {
        const auto name = parameter->getName(100).toStdString();
        parameter->setValue(0.7f);
        dispatchAndCount(name);
        parameter->setValue(0.7f);
        dispatchAndCount(name + " again");
        parameter->setValueNotifyingHost(0.2f);
        dispatchAndCount(name + " from the editor");
    }

    const juce::File preset = home.presetsFolder().getChildFile("A.mvp");
    ASSERT_TRUE(p.savePreset(preset).wasOk());
    p.loadPreset(preset.getFullPathName());
    p.dispatchPendingMessages();
    // Saving and loading are dispatched together here, so the check asks for at least one further
    // callback and not for an exact number.
    EXPECT_GT(listener.count, expected) << "preset load";
    // The listener is destroyed before the processor, which would otherwise keep a pointer to it.
    p.removeChangeListener(&listener);
}

namespace
{
// Switches the C and the C++ global locale to one with a decimal comma, as Qt and GTK hosts
// do with setlocale(LC_ALL, ""), and puts both back afterwards.
class ScopedCommaLocale
{
public:
    // A null name only queries the locale. The result is copied into a string because later
    // setlocale calls may overwrite the returned buffer.
    ScopedCommaLocale() : previousCLocale(std::setlocale(LC_ALL, nullptr)), previousCppLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        {
            // A name can be installed and still use a point, so the decimal separator is tested
            // too; the loop then goes on to the next name.
            if (std::setlocale(LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',')
            {
                active = name;
                try
                {
                    // The C++ library may reject a name that the C library accepts. The exception
                    // is swallowed, and the test goes on with only the C locale switched.
                    std::locale::global(std::locale(name));
                }
                catch (const std::runtime_error&)
                {
                }
                return;
            }
        }
        std::setlocale(LC_ALL, previousCLocale.c_str());
    }

    ~ScopedCommaLocale()
    {
        std::setlocale(LC_ALL, previousCLocale.c_str());
        std::locale::global(previousCppLocale);
    }

    // A copy would restore the locales a second time when it is destroyed.
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // Null when no installed locale has a decimal comma; the C locale is then back at its previous
    // setting.
    const char* name() const noexcept { return active; }

private:
    std::string previousCLocale;
    std::locale previousCppLocale;
    const char* active = nullptr;
};
} // namespace

// Every parameter's text and parse, in a process whose locale writes 2,5 for 2.5.
TEST(Parameters, TextsAndParsesIgnoreTheHostsLocale)
{
    BrasswickAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    const float values[] = {0.0f, 0.0026f, 0.123f, 0.0625f, 0.75f, 1.0f};
    const char* const texts[] = {"12.5 db", "7.1dB", "2.50", "1.23", "off", "on", "pentode", "triode", "abc"};

    // Reference results, taken before the locale changes. The second pass walks parameters, values
    // and texts in the same order, so two running indices are enough to find the matching entry.
    std::vector<juce::String> classicTexts;
    std::vector<float> classicParses;
    for (auto* p : parameters)
    {
        for (const float v : values)
            classicTexts.push_back(p->getText(v, 1024));
        for (const char* t : texts)
            classicParses.push_back(p->getValueForText(t));
    }

    const ScopedCommaLocale commaLocale;
    if (commaLocale.name() == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/test.sh generates de_DE.UTF-8)";

    size_t textIndex = 0;
    size_t parseIndex = 0;
    for (auto* p : parameters)
    {
        SCOPED_TRACE(p->getName(1024));
        for (const float v : values)
        {
            const auto text = p->getText(v, 1024);
            EXPECT_EQ(text, classicTexts[textIndex++]) << "value " << v << " under " << commaLocale.name();
            EXPECT_FALSE(text.containsChar(',')) << text;
        }
        for (const char* t : texts)
            EXPECT_EQ(p->getValueForText(t), classicParses[parseIndex++]) << "text " << t;
    }

    // Fixed results, independent of the first pass: 0.123 * 20 = 2.46 shows as 2.5dB, 0.123 * 10
    // as 1.23, and 12.5 dB parses to (4.2170 - 1) / 9 = 0.35744. A parse that stopped at the point
    // would read 12 and 2 instead.
    EXPECT_EQ(processor.valveDriveParam->getText(0.123f, 1024), juce::String("2.5dB"));
    EXPECT_EQ(processor.valveBiasParam->getText(0.123f, 1024), juce::String("1.23"));
    EXPECT_NEAR(processor.bassParam->getValueForText("12.5 db"), 0.3574406f, 1e-6f);
    EXPECT_FLOAT_EQ(processor.harmonicsParam->getValueForText("2.50"), 0.25f);
}
