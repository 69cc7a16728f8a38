#pragma once

#include <array>

#include <juce_core/juce_core.h>

#include "processor/VaivenBlend.h"
#include "processor/VaivenRanges.h"
#include "sound/ParamTable.h"

namespace velk::morvast
{

// Stations of the morph: 0 is always the knobs (the current parameter values), 1 to 7 the shores.
constexpr int numStations = 8;

// The morph kind of a table index: the clock, swing, output, tempo and VAIVÉN's own settings are never
// morphed; other Float parameters blend; switches, choices and counts step.
MorphKind morphKindOf (int index);

// Hands shores 1 to 7 to the audio thread in normalised form. The message thread stages under the lock
// (blocking, only for a copy); the audio thread tries the lock once per block and copies only when the
// version moved, so an idle ferry costs one try and one comparison.
class Ferry
{
public:
    Ferry();

    // Message thread: stage shores 1 to 7 at once (entry k null: shore k empty; entry 0 is never used),
    // under one hold of the lock and one version, so the audio thread takes all seven or none. The 290
    // plain values of each are normalised (non-finite ones take their default, all are clamped).
    void stageShores (const std::array<const std::array<float, morvast::numParams>*, numStations>& plainShores,
                      const ParamRanges& ranges);

    enum class HandOver
    {
        unchanged, // lock taken, nothing new staged
        copied,    // the live shores now match what was staged
        busy       // the lock was held elsewhere; the live shores stay as they were
    };

    // Audio thread, once per block: one try of the lock; copies the staged shores when their version moved.
    HandOver receive() noexcept;

    // Audio thread: the live normalised values of shore `shore`, or nullptr when it is empty or no shore number.
    const float* liveShore (int shore) const noexcept
    {
        return shore >= 1 && shore < numStations && livePresent[(size_t) shore] ? live[(size_t) shore].data()
                                                                                  : nullptr;
    }

    // Fixed after construction; read without a lock by both threads and the views.
    std::array<int, morvast::numParams> kinds {};
    int count = morvast::numParams;

private:
    void raiseVersion() noexcept { version = (int) ((unsigned) version + 1u); }

    juce::SpinLock lock;
    std::array<std::array<float, morvast::numParams>, numStations> staged {};
    std::array<bool, numStations> stagedPresent {};
    int version = 0;

    // The audio thread's own copies.
    std::array<std::array<float, morvast::numParams>, numStations> live {};
    std::array<bool, numStations> livePresent {};
    int liveVersion = 0;

    friend struct FerryTestAccess;

    JUCE_DECLARE_NON_COPYABLE (Ferry)
};

} // namespace velk::morvast
