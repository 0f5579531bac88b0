#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

// The randomizer of the seven sound-shaping controls and the one table of their lock indices.
// The lock index is a control's place among the processor's lock flags, not its parameter id.
class Randomizer
{
public:
    static constexpr int numLocks = 7;
    static constexpr int numRandomized = 7; // parameter ids 0 to 6

    enum LockIndex
    {
        driveLock = 0,
        biasLock = 1,
        bassLock = 2,
        trebleLock = 3,
        harmonicsLock = 4,
        valveBypassLock = 5,
        valveModeLock = 6
    };

    // Drive, Bias, Bass, Treble, Harmonics, Valve Bypass, Valve Mode.
    static int parameterIdForLock(int lockIndex);
    // -1 for a parameter without a lock (DSP bypass and the two gains).
    static int lockIndexForParameter(int parameterId);

    // One draw of all seven values, indexed by parameter id 0 to 6: five knob values
    // nextInt(100) / 100 (so never 1.0), then the two switches from nextBool. All seven are
    // drawn every time, whatever is locked, so the sequence does not depend on the locks.
    static std::array<float, numRandomized> draw(juce::Random& random);

    // Draws, then hands every unlocked value to apply, in parameter-id order.
    static void randomize(juce::Random& random, const std::function<bool(int lockIndex)>& isLocked,
                          const std::function<void(int parameterId, float value)>& apply);
};
