#include "BrasswickAudioProcessor.h"

#include <cmath>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double rampSeconds = 0.01;
constexpr int extraSmootherStepsPerBlock = 128;
constexpr int muteAfterConstruction = -2;
} // namespace

BrasswickAudioProcessor::ScopedSuspension::ScopedSuspension(BrasswickAudioProcessor& p) : processor(p)
{
    processor.beginSuspension();
}

BrasswickAudioProcessor::ScopedSuspension::~ScopedSuspension()
{
    processor.endSuspension();
}

BrasswickAudioProcessor::BrasswickAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto* smoother : {&inputGainSmoother, &outputGainSmoother, &driveSmoother, &biasSmoother})
        smoother->reset(fallbackSampleRate, rampSeconds);

    {
        const ScopedSuspension suspension(*this);
        setPresetName("01 - Default");
        initialiseDsp();
        activePage.store(1, std::memory_order_relaxed);
        valveOn = false;
        toneEngine.setBass(0.25f);
        toneEngine.setTreble(0.75f);
        muteCounter.store(muteAfterConstruction, std::memory_order_relaxed);
        createParameters();
    }

    for (auto& lock : randomLocks)
        lock.store(false, std::memory_order_relaxed);

    loadDefaultPreset();
}

BrasswickAudioProcessor::~BrasswickAudioProcessor() = default;

void BrasswickAudioProcessor::initialiseDsp()
{
    dspBypass.store(false, std::memory_order_relaxed);
    outputLevelMeter.setAttackTime(300.0f);
    outputLevelMeter.setReleaseTime(300.0f);
    valveLevelMeter.setAttackTime(1000.0f);
    valveLevelMeter.setReleaseTime(5000.0f);
    safetyClipper.setLevel(1.5f);
}

void BrasswickAudioProcessor::createParameters()
{
    struct Definition
    {
        FloatParameter* BrasswickAudioProcessor::*field;
        const char* name;
        float defaultValue;
    };
    static constexpr Definition definitions[FloatParameter::numIds] = {
        {&BrasswickAudioProcessor::valveDriveParam, "Valve Drive", 0.0f},
        {&BrasswickAudioProcessor::valveBiasParam, "Valve Bias", 0.0f},
        {&BrasswickAudioProcessor::valveBypassParam, "Valve Bypass", 0.0f},
        {&BrasswickAudioProcessor::valveModeParam, "Valve Mode", 0.0f},
        {&BrasswickAudioProcessor::bassParam, "Bass", 0.25f},
        {&BrasswickAudioProcessor::trebleParam, "Treble", 0.75f},
        {&BrasswickAudioProcessor::harmonicsParam, "Harmonics", 0.0f},
        {&BrasswickAudioProcessor::dspBypassParam, "DSP Bypass", 0.0f},
        {&BrasswickAudioProcessor::inputGainParam, "Input Gain", 1.0f},
        // The missing t is the parameter's published name: hosts and stored state use it.
        {&BrasswickAudioProcessor::outputGainParam, "Ouput Gain", 1.0f},
    };

    for (int id = 0; id < FloatParameter::numIds; ++id)
    {
        const auto& definition = definitions[id];
        auto parameter = std::make_unique<FloatParameter>(*this, id, definition.name, definition.defaultValue);
        this->*definition.field = parameter.get();
        addParameter(parameter.release());
    }
}

const juce::String BrasswickAudioProcessor::getName() const
{
    return "Brasswick";
}

void BrasswickAudioProcessor::beginSuspension()
{
    const juce::ScopedLock lock(getCallbackLock());
    if (suspensionDepth++ == 0)
        suspendProcessing(true);
}

void BrasswickAudioProcessor::endSuspension()
{
    const juce::ScopedLock lock(getCallbackLock());
    if (--suspensionDepth == 0)
        suspendProcessing(false);
}

void BrasswickAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    const ScopedSuspension suspension(*this);
    const juce::ScopedLock lock(getCallbackLock());

    const double rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    const int blockLength = juce::jmax(0, samplesPerBlock);

    for (auto* smoother : {&inputGainSmoother, &outputGainSmoother, &driveSmoother, &biasSmoother})
        smoother->reset(rate, rampSeconds);

    monoWorkBuffer.setSize(2, blockLength, false, false, true);

    outputLevelMeter.setSampleRate(static_cast<float>(rate));
    valveLevelMeter.setSampleRate(static_cast<float>(rate));

    toneEngine.prepare(rate, static_cast<double>(blockLength));
    valveEngine.prepare(rate, static_cast<double>(blockLength));
}

void BrasswickAudioProcessor::releaseResources()
{
}

bool BrasswickAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;

    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    return (in == mono && (out == mono || out == stereo)) || (in == stereo && out == stereo);
}

void BrasswickAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Meters and filters decaying in silence would otherwise go subnormal.
    const juce::ScopedNoDenormals noDenormals;

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    if (numIn == 2 && numOut == 2 && buffer.getNumChannels() >= 2)
    {
        processStereoBlock(buffer);
    }
    else if (numIn == 1 && (numOut == 1 || numOut == 2) && buffer.getNumChannels() >= numOut)
    {
        if (monoWorkBuffer.getNumSamples() != n)
            monoWorkBuffer.setSize(2, n, false, false, true);
        monoWorkBuffer.copyFrom(0, 0, buffer, 0, 0, n);
        monoWorkBuffer.copyFrom(1, 0, buffer, 0, 0, n);
        processStereoBlock(monoWorkBuffer);
        buffer.copyFrom(0, 0, monoWorkBuffer, 0, 0, n);
        if (numOut == 2)
            buffer.copyFrom(1, 0, monoWorkBuffer, 1, 0, n);
    }
}

void BrasswickAudioProcessor::processStereoBlock(juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (!dspBypass.load(std::memory_order_relaxed))
    {
        valveEngine.setBias(biasSmoother.getNextValue());
        valveEngine.setDrive(driveSmoother.getNextValue());
        // Drive and bias move 129 steps a block whatever its length.
        for (int i = 0; i < extraSmootherStepsPerBlock; ++i)
        {
            biasSmoother.getNextValue();
            driveSmoother.getNextValue();
        }

        float* left = buffer.getWritePointer(0);
        float* right = buffer.getWritePointer(1);

        for (int i = 0; i < n; ++i)
        {
            const float g = inputGainSmoother.getNextValue();
            left[i] *= g;
            right[i] *= g;
        }

        safetyClipper.processBlock(buffer);

        if (valveOn)
            valveEngine.process(buffer);
        toneEngine.process(buffer);

        outputLevelMeter.process(buffer);
        valveLevelMeter.process(buffer);

        safetyClipper.processBlock(buffer);

        for (int i = 0; i < n; ++i)
        {
            const float g = outputGainSmoother.getNextValue();
            left[i] *= g;
            right[i] *= g;
        }
    }

    applyMute(buffer);
}

void BrasswickAudioProcessor::applyMute(juce::AudioBuffer<float>& buffer)
{
    const int counter = muteCounter.load(std::memory_order_relaxed);
    if (counter >= 2)
        return;

    const int n = buffer.getNumSamples();
    if (counter <= 0)
    {
        buffer.clear();
        muteCounter.store(counter + 1, std::memory_order_relaxed);
        return;
    }

    if (n > 0)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp(channel, 0, n, 0.0f, 1.0f);
    muteCounter.store(2, std::memory_order_relaxed);
}

void BrasswickAudioProcessor::setValveModeSuspended(float v)
{
    const ScopedSuspension suspension(*this);
    const juce::ScopedLock lock(getCallbackLock());
    setValveMode(v);
}

void BrasswickAudioProcessor::setValveMode(float v)
{
    if (std::isnan(v))
        return;
    constexpr int triode = 5;
    constexpr int pentode = 6;
    valveEngine.circuit.setProgram(v < 0.5f ? pentode : triode);
    valveEngine.reapplyDriveAndBias();
}

bool BrasswickAudioProcessor::getRandomLock(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, numRandomLocks) && randomLocks[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void BrasswickAudioProcessor::setRandomLock(int index, bool locked) noexcept
{
    if (juce::isPositiveAndBelow(index, numRandomLocks))
        randomLocks[static_cast<size_t>(index)].store(locked, std::memory_order_relaxed);
}

juce::String BrasswickAudioProcessor::getPresetName() const
{
    const juce::ScopedLock lock(getCallbackLock());
    return presetName;
}

void BrasswickAudioProcessor::setPresetName(const juce::String& name)
{
    const juce::ScopedLock lock(getCallbackLock());
    presetName = name;
}

double BrasswickAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool BrasswickAudioProcessor::acceptsMidi() const
{
    return false;
}

bool BrasswickAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* BrasswickAudioProcessor::createEditor()
{
    // Until the plug-in has its own window, hosts show their own parameter controls.
    return nullptr;
}

bool BrasswickAudioProcessor::hasEditor() const
{
    return false;
}

int BrasswickAudioProcessor::getNumPrograms()
{
    return 1;
}

int BrasswickAudioProcessor::getCurrentProgram()
{
    return 0;
}

void BrasswickAudioProcessor::setCurrentProgram(int)
{
}

const juce::String BrasswickAudioProcessor::getProgramName(int)
{
    return {};
}

void BrasswickAudioProcessor::changeProgramName(int, const juce::String&)
{
}

// ---- host state and preset files ----------------------------------------------------------

void BrasswickAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
}

void BrasswickAudioProcessor::setStateInformation(const void*, int)
{
}

void BrasswickAudioProcessor::loadPreset(const juce::String&)
{
}

juce::Result BrasswickAudioProcessor::savePreset(juce::File)
{
    return juce::Result::fail("Presets are not available yet");
}

void BrasswickAudioProcessor::loadDefaultPreset()
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrasswickAudioProcessor();
}
