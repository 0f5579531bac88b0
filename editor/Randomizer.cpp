/*
 * Draws random values for seven parameters and passes on those whose lock is open. One table,
 * indexed by lock, links the two numberings: draw uses it to file values under parameter ids, and
 * randomize searches it backwards to find the lock for each id.
 */
#include "Randomizer.h"

namespace
{
// Lock 2 holds parameter 4 and lock 5 holds parameter 2, so the two indices must not be
// interchanged. Each id from 0 to 6 appears once, which lets draw fill every slot.
constexpr std::array<int, Randomizer::numLocks> parameterIds{0, 1, 4, 5, 6, 2, 3};

float knobValue(juce::Random& random)
{
    return static_cast<float>(random.nextInt(100)) / 100.0f;
}

float switchValue(juce::Random& random)
{
    return random.nextBool() ? 1.0f : 0.0f;
}
} // namespace

int Randomizer::parameterIdForLock(int lockIndex)
{
    return juce::isPositiveAndBelow(lockIndex, numLocks) ? parameterIds[static_cast<size_t>(lockIndex)] : -1;
}

int Randomizer::lockIndexForParameter(int parameterId)
{
    for (int lock = 0; lock < numLocks; ++lock)
        if (parameterIds[static_cast<size_t>(lock)] == parameterId)
            return lock;
    return -1;
}

std::array<float, Randomizer::numRandomized> Randomizer::draw(juce::Random& random)
{
    // The order of the draws is fixed: the five knobs by lock index, then the two switches.
    std::array<float, numRandomized> values{};
    for (int lock = driveLock; lock <= harmonicsLock; ++lock)
        values[static_cast<size_t>(parameterIdForLock(lock))] = knobValue(random);
    for (int lock = valveBypassLock; lock <= valveModeLock; ++lock)
        values[static_cast<size_t>(parameterIdForLock(lock))] = switchValue(random);
    return values;
}

void Randomizer::randomize(juce::Random& random, const std::function<bool(int lockIndex)>& isLocked,
                           const std::function<void(int parameterId, float value)>& apply)
{
    const auto values = draw(random);
    // For parameter 2, isLocked is asked about lock 5, while apply gets the 2.
    for (int id = 0; id < numRandomized; ++id)
        if (!isLocked(lockIndexForParameter(id)))
            apply(id, values[static_cast<size_t>(id)]);
}
