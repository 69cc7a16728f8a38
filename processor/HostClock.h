#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "sound/Engine.h"

namespace velk::morvast
{

// Follows a host's clock. The LV2 wrapper hands on its position with gaps: a host may send a
// position in every block or only when the transport changes (a start, a relocation, a new tempo), and
// a block in which it sent none has none. The wrapper gives the quarter-note position from the host's
// `time:beat` or, as Ardour and jalv send it, from the bar and the beat in the bar, so it holds across
// any tempo map; between positions, the last one moves on by each block's length while the host rolls.
// A position with neither is placed from what came (the bar, the sample time, the tempo, the position
// already held). The VST3 wrapper gives the quarter-note position in every block. Either way, while the
// host rolls on, its position is taken only when it has really jumped (a relocation, a loop, a tempo
// change mid-block): its rounding moves nothing. So a step sounds once, on the host's beat, whichever way
// the host speaks. Audio thread only; allocates nothing.
class HostClock
{
public:
    // The transport at the start of a block of `numSamples` samples, given what the host's play head
    // said in that block (nothing when it sent no position).
    Transport follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples,
                      double sampleRate) noexcept;

    // The tolerance between the held position and the host's bar, in quarter notes: smaller than any
    // step, larger than what rounding and a host's own tempo ramp within a block leave.
    static constexpr double barTolerance = 1.0 / 64.0;

    // While the host rolls on, a position of its own this close to the held one (carried on from the
    // last block at its tempo) is the same time: hosts round their position (Ardour to 1/1920 of a quarter
    // note, up to half of that either way, in both formats; a 32-bit float beat in the bar in LV2), and a
    // step on a block boundary judged against a position rounded either way would be struck twice or a
    // sub-block early. Two of Ardour's ticks, in quarter notes; and never less than a sample.
    static constexpr double sameTimeQuarterNotes = 2.0 / 1920.0;
    static constexpr double sameTimeSamples = 1.0;

private:
    void take (const juce::AudioPlayHead::PositionInfo& position, double sampleRate) noexcept;
    double place (const juce::AudioPlayHead::PositionInfo& position, double sampleRate) const noexcept;
    bool insideBar (double quarterNotes, juce::int64 bar) const noexcept;

    bool known = false;               // a usable position has come
    bool playing = false;
    double bpm = 120.0;
    double beat = 0.0;                // quarter notes at the start of the coming block
    double quarterNotesPerBar = 4.0;
    bool frameKnown = false;
    juce::int64 frame = 0;            // the host's sample time at the start of the coming block
    double blockStartBeat = 0.0;      // quarter notes at the start of the last block
    int blockLength = 0;              // the last block's samples, if it rolled
};

} // namespace velk::morvast
