/*
 * Sorts parameters into morph kinds and passes shores between two threads. stageShores fills the
 * staged arrays and raises the version under the lock; receive copies them into the live arrays
 * when that version differs from the one it last took.
 */
#include "processor/VaivenFerry.h"

namespace velk::morvast
{

using namespace velk::morvast;

MorphKind morphKindOf (int index)
{
    switch (index)
    {
        case playMode: case seqOn: case seqRate: case swing: case output: case tempo:
            return notMorphed;
        default:
            break;
    }
    // Relies on the table's order: any parameter placed at or after vaivenOn stays out of the
    // morph.
    if (index >= vaivenOn)
        return notMorphed;
    return getParamSpec (index).kind == ParamSpec::Float ? blended : stepped;
}

Ferry::Ferry()
{
    for (int i = 0; i < count; ++i)
        kinds[(size_t) i] = morphKindOf (i);
}

void Ferry::stageShores (const std::array<const std::array<float, numParams>*, numStations>& plainShores,
                         const ParamRanges& ranges)
{
    // Normalised outside the lock, so the hold is only the copy.
    std::array<std::array<float, numParams>, numStations> normalised;
    for (size_t k = 1; k < (size_t) numStations; ++k)
        if (const auto* plain = plainShores[k])
            for (int i = 0; i < numParams; ++i)
                normalised[k][(size_t) i] = ranges.normalise (i, (*plain)[(size_t) i]);

    const juce::SpinLock::ScopedLockType hold (lock);
    for (size_t k = 1; k < (size_t) numStations; ++k)
    {
        // An empty shore's row in normalised was never filled, so only its flag is passed on.
        stagedPresent[k] = plainShores[k] != nullptr;
        if (stagedPresent[k])
            staged[k] = normalised[k];
    }
    raiseVersion();
}

Ferry::HandOver Ferry::receive() noexcept
{
    const juce::SpinLock::ScopedTryLockType attempt (lock);
    // Waiting could stall the audio block; liveVersion is left alone, so a later call still finds
    // the change.
    if (! attempt.isLocked())
        return HandOver::busy;
    if (liveVersion == version)
        return HandOver::unchanged;

    for (size_t k = 1; k < (size_t) numStations; ++k)
    {
        livePresent[k] = stagedPresent[k];
        if (stagedPresent[k])
            live[k] = staged[k];
    }
    liveVersion = version;
    return HandOver::copied;
}

} // namespace velk::morvast
