#include "BrasswickAudioProcessor.h"

#include <BlockLoops.h>
#include <FastPaths.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double rampSeconds = 0.01;
constexpr int extraSmootherStepsPerBlock = 128;
constexpr int muteAfterConstruction = -2;

float silenceIfNaN(float x) noexcept
{
    return std::isnan(x) ? 0.0f : x;
}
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
        auto parameter =
            std::make_unique<FloatParameter>(*this, id, definition.name, definition.defaultValue);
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
    prepareChain(sampleRate, samplesPerBlock);
    announceValuesToLv2Host();
}

void BrasswickAudioProcessor::announceValuesToLv2Host()
{
    // JUCE 7's LV2 wrapper answers no patch:Get and passes a value on only when its listener
    // hears of a change, so a host's controls would show 0 for every parameter. Telling the
    // listener the current values, unchanged, has it send them with the next block.
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

void BrasswickAudioProcessor::prepareChain(double sampleRate, int samplesPerBlock)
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

    // Every prepare starts the engines afresh, so that a render never depends on what the
    // plug-in played before it.
    toneEngine.prepare(rate, static_cast<double>(blockLength));
    valveEngine.prepare(rate, static_cast<double>(blockLength));
}

void BrasswickAudioProcessor::releaseResources() {}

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

void BrasswickAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The framework's default clears the outputs above the input count, so mono in, stereo
    // out would play on the left only; like the DSP bypass, the input reaches every output.
    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom(1, 0, buffer, 0, 0, buffer.getNumSamples());
}

BRASSWICK_BLOCK_LOOPS void BrasswickAudioProcessor::processStereoBlock(juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (!dspBypass.load(std::memory_order_relaxed))
    {
        valveEngine.setBias(biasSmoother.getNextValue());
        valveEngine.setDrive(driveSmoother.getNextValue());
        // Drive and bias move 129 steps a block whatever its length.
        biasSmoother.skip(extraSmootherStepsPerBlock);
        driveSmoother.skip(extraSmootherStepsPerBlock);

        float* left = buffer.getWritePointer(0);
        float* right = buffer.getWritePointer(1);

        // A NaN would pass both clippers and stay in every recursive filter for good, so it
        // enters as silence (as does infinity times a gain of 0); infinity itself is clipped.
        if (FastPaths::enabled && n > 0 && !inputGainSmoother.isRamping())
        {
            // The gain, the guard and the clipper in one pass.
            const float g = inputGainSmoother.holdTarget();
            const Clipper clipper = safetyClipper.getClipper();
            for (int i = 0; i < n; ++i)
            {
                left[i] = clipper.clip(silenceIfNaN(left[i] * g));
                right[i] = clipper.clip(silenceIfNaN(right[i] * g));
            }
        }
        else
        {
            inputGainSmoother.applyTo(left, right, n);
            for (int i = 0; i < n; ++i)
            {
                left[i] = silenceIfNaN(left[i]);
                right[i] = silenceIfNaN(right[i]);
            }
            safetyClipper.processBlock(buffer);
        }

        if (valveOn)
            valveEngine.process(buffer);
        LevelMeter::Pair meters = LevelMeter::beginPair(outputLevelMeter, valveLevelMeter);
        if (toneEngine.processFollowing(buffer, meters))
        {
            LevelMeter::endPair(outputLevelMeter, valveLevelMeter, meters);
        }
        else
        {
            toneEngine.process(buffer);
            LevelMeter::processPair(outputLevelMeter, valveLevelMeter, buffer);
        }

        if (FastPaths::enabled && n > 0 && !outputGainSmoother.isRamping())
        {
            const float g = outputGainSmoother.holdTarget();
            const Clipper clipper = safetyClipper.getClipper();
            for (int i = 0; i < n; ++i)
            {
                left[i] = clipper.clip(left[i]) * g;
                right[i] = clipper.clip(right[i]) * g;
            }
        }
        else
        {
            safetyClipper.processBlock(buffer);
            outputGainSmoother.applyTo(left, right, n);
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
    const int program = v < 0.5f ? ValveCircuit::pentodeProgram : ValveCircuit::triodeProgram;
    // Selecting the program in force again would only clear the circuit's filters, a thump
    // on every state reload or automation resend of an unchanged mode.
    if (program != valveEngine.circuit.getProgram())
        valveEngine.changeProgram(program);
    else
        valveEngine.reapplyDriveAndBias();
}

bool BrasswickAudioProcessor::getRandomLock(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, numRandomLocks) &&
           randomLocks[static_cast<size_t>(index)].load(std::memory_order_relaxed);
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

bool BrasswickAudioProcessor::hasEditor() const
{
    return true;
}

void BrasswickAudioProcessor::notifyParameterChanged() noexcept
{
    // Comparing thread ids takes no lock, unlike asking the message manager.
    if (juce::Thread::getCurrentThreadId() == messageThread.load(std::memory_order_relaxed))
        sendChangeMessage();
    else
        changedOffMessageThread.store(true, std::memory_order_release);
}

void BrasswickAudioProcessor::noteMessageThread() noexcept
{
    messageThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
}

bool BrasswickAudioProcessor::takeParameterChanges() noexcept
{
    // Acquire pairs with the release above: the values stored before the flag are seen.
    return changedOffMessageThread.exchange(false, std::memory_order_acq_rel);
}

int BrasswickAudioProcessor::getNumPrograms()
{
    return 1;
}

int BrasswickAudioProcessor::getCurrentProgram()
{
    return 0;
}

void BrasswickAudioProcessor::setCurrentProgram(int) {}

const juce::String BrasswickAudioProcessor::getProgramName(int index)
{
    // Hosts list the one program by this name; an empty one fails Steinberg's validator.
    return index == 0 ? "Default" : juce::String();
}

void BrasswickAudioProcessor::changeProgramName(int, const juce::String&) {}

// ---- host state and preset files ----------------------------------------------------------

namespace
{
constexpr int muteAfterPresetLoad = -5;
const char* const defaultPresetName = "01 - Default";

juce::String attributeNameOf(const FloatParameter& parameter)
{
    return FloatParameter::attributeNameFor(parameter.getName(std::numeric_limits<int>::max()));
}
} // namespace

SettingsXml BrasswickAudioProcessor::createSettingsElement(bool withHostFields, const RestorePlan* plan) const
{
    SettingsXml settings(SettingsXml::tagFor(getName()));

    const juce::ScopedLock lock(getCallbackLock());
    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<FloatParameter*>(parameter))
        {
            float value = floatParameter->getValue();
            if (plan != nullptr)
                for (const auto& [planned, plannedValue] : plan->values)
                    if (planned == floatParameter)
                        value = plannedValue;
            settings.addAttribute(attributeNameOf(*floatParameter),
                                  SettingsXml::numberText(static_cast<double>(value)));
        }
    }

    if (withHostFields)
    {
        const bool planned = plan != nullptr && plan->withHostFields;
        const int page = planned && plan->page ? *plan->page : activePage.load(std::memory_order_relaxed);
        settings.addAttribute("ActivePage", juce::String(page));
        settings.addAttribute("Preset", planned ? plan->presetName : presetName);
        for (int i = 0; i < numRandomLocks; ++i)
        {
            const bool locked = planned ? plan->locks[static_cast<size_t>(i)] : getRandomLock(i);
            settings.addAttribute("lock" + juce::String(i), locked ? "1" : "0");
        }
    }
    return settings;
}

void BrasswickAudioProcessor::restoreSettings(const SettingsXml& settings, bool withHostFields)
{
    // Everything is worked out before anything changes.
    RestorePlan plan;
    plan.withHostFields = withHostFields;
    const auto& parameters = getParameters();
    for (int k = 0; k < parameters.size(); ++k)
        if (auto* parameter = dynamic_cast<FloatParameter*>(parameters[k]))
            if (settings.getAttributeName(k) == attributeNameOf(*parameter))
                if (const auto value = SettingsXml::readParameterValue(settings.getAttributeValue(k)))
                    plan.values.emplace_back(parameter, *value);

    const auto pageText = settings.findAttribute("ActivePage");
    plan.page = pageText ? SettingsXml::readPage(*pageText) : std::optional<int>(0);
    plan.presetName = settings.findAttribute("Preset").value_or(juce::String());
    for (int i = 0; i < numRandomLocks; ++i)
    {
        const auto lockText = settings.findAttribute("lock" + juce::String(i));
        plan.locks[static_cast<size_t>(i)] = lockText && SettingsXml::readBool(*lockText);
    }

    // Saves from here on return the state as it will be, not a mix of old and new values.
    auto target = createSettingsElement(true, &plan);
    juce::uint64 thisRestore = 0;
    {
        const std::lock_guard<std::mutex> guard(restoreMutex);
        stateBeingRestored = std::move(target);
        thisRestore = ++restoresStarted;
    }

    // The host's parameter and gesture callbacks run inside these calls. They are made without
    // holding the callback lock, which a host's audio thread takes for every block: a host
    // that locks its own state in those callbacks could otherwise deadlock against it. The
    // caller has suspended processing, so no block sees a partly restored set, and each
    // setValue takes the lock itself for its hand-over.
    for (const auto& [parameter, value] : plan.values)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }

    if (withHostFields)
    {
        const juce::ScopedLock lock(getCallbackLock());
        if (plan.page)
            activePage.store(*plan.page, std::memory_order_relaxed);
        presetName = plan.presetName;
        for (int i = 0; i < numRandomLocks; ++i)
            setRandomLock(i, plan.locks[static_cast<size_t>(i)]);
    }

    const std::lock_guard<std::mutex> guard(restoreMutex);
    if (restoresStarted == thisRestore)
        stateBeingRestored.reset();
}

SettingsXml BrasswickAudioProcessor::createHostStateElement() const
{
    // The live values count only when no restore began while they were read; the loop ends
    // as soon as one read sees no restore start, or a restore is under way.
    for (;;)
    {
        juce::uint64 restoresBefore = 0;
        {
            const std::lock_guard<std::mutex> guard(restoreMutex);
            if (stateBeingRestored)
                return *stateBeingRestored;
            restoresBefore = restoresStarted;
        }

        auto settings = createSettingsElement(true);

        const std::lock_guard<std::mutex> guard(restoreMutex);
        if (restoresStarted == restoresBefore)
            return settings;
    }
}

void BrasswickAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    createHostStateElement().writeChunk(destData);
}

void BrasswickAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    {
        const ScopedSuspension suspension(*this);
        const auto settings = SettingsXml::fromChunk(data, sizeInBytes);
        if (!settings || !settings->hasTagName(SettingsXml::tagFor(getName())))
            return;
        restoreSettings(*settings, true);
    }
    // The parameters that the state left as they were have not been announced yet.
    announceValuesToLv2Host();
}

void BrasswickAudioProcessor::loadPreset(const juce::String& path)
{
    // Only a preset file in the presets folder is read, whoever hands us the path.
    if (!juce::File::isAbsolutePath(path))
        return;
    const juce::File file(path);
    if (!presetLocations.isPresetFile(file))
        return;

    const ScopedSuspension suspension(*this);
    muteCounter.store(muteAfterPresetLoad, std::memory_order_relaxed);

    const auto settings = SettingsXml::readPresetFile(file);
    if (settings && settings->hasTagName(SettingsXml::tagFor(getName())))
    {
        restoreSettings(*settings, false);
        notifyParameterChanged();
    }
}

juce::Result BrasswickAudioProcessor::savePreset(juce::File file)
{
    if (presetLocations.getPresetsFolder().isEmpty())
        return juce::Result::fail("The presets folder could not be created.");
    if (!presetLocations.isPresetFile(file))
        return juce::Result::fail("The preset cannot be saved under this name: " + file.getFileName());

    const auto result = SettingsXml::writePresetFile(file, createSettingsElement(false));
    if (result.failed())
        return result;

    setPresetName(file.getFileNameWithoutExtension());
    return juce::Result::ok();
}

void BrasswickAudioProcessor::loadDefaultPreset()
{
    // Only read: hosts instantiate plug-ins to scan them, and the LV2 build runs this
    // constructor to write its manifest, so creating the folder here would leave it in every
    // scanning user's and builder's home. The editor makes it when presets are listed or saved.
    const auto file = presetLocations.findPresetFile(defaultPresetName);
    if (file.existsAsFile())
        loadPreset(file.getFullPathName());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrasswickAudioProcessor();
}
