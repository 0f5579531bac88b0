#pragma once

#include "FloatParameter.h"
#include "PresetLocations.h"
#include "SettingsXml.h"

#include <LevelMeter.h>
#include <LinearSmoother.h>
#include <Resistor.h>
#include <ToneEngine.h>
#include <ValveEngine.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The host-facing processor: ten parameters, the block chain around the valve and tone
// engines, the start-up and preset mute, host state and preset files.
class BrasswickAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    static constexpr int numRandomLocks = 10;

    BrasswickAudioProcessor();
    ~BrasswickAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Preset files.
    void loadPreset(const juce::String& path);
    juce::Result savePreset(juce::File file);

    // The chain on a two-channel buffer, for every supported layout.
    void processStereoBlock(juce::AudioBuffer<float>& buffer);

    // Parameter hand-overs, called by FloatParameter::setValue under the callback lock.
    void setDriveTarget(float target) { driveSmoother.setValue(target); }
    void setBiasTarget(float target) { biasSmoother.setValue(target); }
    void setInputGainTarget(float target) { inputGainSmoother.setValue(target); }
    void setOutputGainTarget(float target) { outputGainSmoother.setValue(target); }
    void setValveOn(bool on) { valveOn = on; }
    void setDspBypass(bool on) { dspBypass.store(on, std::memory_order_relaxed); }
    void setBass(float v) { toneEngine.setBass(v); }
    void setTreble(float v) { toneEngine.setTreble(v); }
    void setHarmonics(float v) { toneEngine.setHarmonics(v); }
    // Valve Mode: suspends processing around the program change.
    void setValveModeSuspended(float v);

    // For the editor.
    const LevelMeter& getOutputLevelMeter() const noexcept { return outputLevelMeter; }
    const LevelMeter& getValveLevelMeter() const noexcept { return valveLevelMeter; }
    bool getDspBypass() const noexcept { return dspBypass.load(std::memory_order_relaxed); }
    int getActivePage() const noexcept { return activePage.load(std::memory_order_relaxed); }
    void setActivePage(int page) noexcept { activePage.store(page, std::memory_order_relaxed); }
    bool getRandomLock(int index) const noexcept;
    void setRandomLock(int index, bool locked) noexcept;
    juce::String getPresetName() const;
    void setPresetName(const juce::String& name);
    const PresetLocations& getPresetLocations() const noexcept { return presetLocations; }

    FloatParameter* valveDriveParam = nullptr;
    FloatParameter* valveBiasParam = nullptr;
    FloatParameter* valveBypassParam = nullptr;
    FloatParameter* valveModeParam = nullptr;
    FloatParameter* bassParam = nullptr;
    FloatParameter* trebleParam = nullptr;
    FloatParameter* harmonicsParam = nullptr;
    FloatParameter* dspBypassParam = nullptr;
    FloatParameter* inputGainParam = nullptr;
    FloatParameter* outputGainParam = nullptr;

    // Read-only views for tests and the benchmarks.
    int getMuteCounter() const noexcept { return muteCounter.load(std::memory_order_relaxed); }
    bool isValveOn() const noexcept { return valveOn; }
    const ValveEngine& getValveEngine() const noexcept { return valveEngine; }
    const LinearSmoother& getDriveSmoother() const noexcept { return driveSmoother; }
    const LinearSmoother& getInputGainSmoother() const noexcept { return inputGainSmoother; }

private:
    // Counted suspension: an operation that suspends inside another one (a Valve Mode change
    // during a state restore) must not resume processing early.
    class ScopedSuspension
    {
    public:
        explicit ScopedSuspension(BrasswickAudioProcessor& p);
        ~ScopedSuspension();
        ScopedSuspension(const ScopedSuspension&) = delete;
        ScopedSuspension& operator=(const ScopedSuspension&) = delete;

    private:
        BrasswickAudioProcessor& processor;
    };

    void beginSuspension();
    void endSuspension();
    void initialiseDsp();
    void createParameters();
    void setValveMode(float v);
    void loadDefaultPreset();
    // Host state and preset files share the settings element; a preset carries only the
    // ten parameters, the host state also the page, the preset name and the locks.
    SettingsXml createSettingsElement(bool withHostFields) const;
    void restoreSettings(const SettingsXml& settings, bool withHostFields);
    void applyMute(juce::AudioBuffer<float>& buffer);

    std::atomic<int> activePage{1};
    juce::String presetName;
    std::atomic<bool> dspBypass{false};
    bool valveOn = false;
    LinearSmoother inputGainSmoother{0.01f};
    LinearSmoother outputGainSmoother{0.01f};
    LinearSmoother driveSmoother{0.01f};
    LinearSmoother biasSmoother{0.01f};
    ValveEngine valveEngine;
    ToneEngine toneEngine;
    std::array<std::atomic<bool>, numRandomLocks> randomLocks{};
    std::atomic<int> muteCounter{-2};
    LevelMeter outputLevelMeter;
    LevelMeter valveLevelMeter;
    OrkelundDSP::Resistor safetyClipper;
    juce::AudioBuffer<float> monoWorkBuffer{2, 128};
    PresetLocations presetLocations;
    int suspensionDepth = 0; // guarded by the callback lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrasswickAudioProcessor)
};
