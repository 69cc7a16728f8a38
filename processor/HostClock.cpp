#include "processor/HostClock.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

namespace
{
// Beyond these the host's clock is no clock: it is forgotten and reads as stopped at 120 BPM.
constexpr double maxBpm = 10000.0;
constexpr double maxQuarterNotes = 1.0e12;

bool usable (double bpm, double quarterNotes)
{
    return std::isfinite (bpm) && bpm >= 0.0 && bpm <= maxBpm && std::isfinite (quarterNotes)
           && std::abs (quarterNotes) <= maxQuarterNotes;
}
} // namespace

Transport HostClock::follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples,
                             double sampleRate) noexcept
{
    if (position.hasValue())
        take (*position, sampleRate);

    Transport t;
    t.hostSync = true;
    t.playing = known && playing;
    t.bpm = known ? bpm : 120.0;
    t.ppqPosition = known ? beat : 0.0;

    blockStartBeat = beat;
    blockLength = known && playing ? numSamples : 0;

    // The host's next position, should it send none: this one moved on by the block.
    if (known && playing && sampleRate > 0.0 && numSamples > 0)
    {
        beat += (double) numSamples * bpm / 60.0 / sampleRate;
        frame += numSamples;
        if (! usable (bpm, beat))
            *this = {};
    }
    return t;
}

void HostClock::take (const juce::AudioPlayHead::PositionInfo& position, double sampleRate) noexcept
{
    const bool rolled = known && playing;
    const double heldBeatsPerSample = sampleRate > 0.0 ? bpm / 60.0 / sampleRate : 0.0;

    if (const auto given = position.getBpm())
        bpm = *given;
    else if (! known)
        bpm = 120.0;

    if (const auto signature = position.getTimeSignature(); signature && signature->numerator > 0
                                                             && signature->denominator > 0)
        quarterNotesPerBar = signature->numerator * 4.0 / signature->denominator;

    const auto givenFrame = position.getTimeInSamples();
    const auto bar = position.getBarCount();
    // Rolling on from where the last block ended, the held position is where the host is; a start, a
    // relocation or a first position is not.
    const bool goesOn = rolled && (! givenFrame || (frameKnown && *givenFrame == frame));

    if (const auto quarterNotes = position.getPpqPosition())
    {
        // The host's own position, from its beat or from its bar and the beat in the bar. One within the
        // host's rounding of where the held position puts the host's sample time (the same place rolling
        // on; a resume, a loop or a relocation where the tempo did not change) is that same time: the
        // held time stays, so the pattern keeps its own time and a step on the boundary of two blocks is
        // judged on one side only. Anything further is a real jump, taken at once.
        const bool predictable = known && (givenFrame ? frameKnown : rolled);
        const double predicted = beat + (givenFrame && frameKnown ? (double) (*givenFrame - frame) * heldBeatsPerSample : 0.0);
        const double sameTime = std::max (sameTimeQuarterNotes, sameTimeSamples * heldBeatsPerSample);
        // Rolling on, the last block may have run at a tempo the host only now gives right (an LV2 host in
        // a meter of eighths or halves is read at the tempo of its beat unit until its second message shows
        // that it counts quarter notes): the last block's start moved on at the tempo given now is then
        // where the host is. Taking the host's rounded position instead would put every later step on a
        // sub-block boundary into the sub-block before it.
        const double givenBeatsPerSample = sampleRate > 0.0 ? bpm / 60.0 / sampleRate : 0.0;
        const double predictedAtGivenTempo = blockStartBeat + (double) blockLength * givenBeatsPerSample;
        if (predictable && std::abs (*quarterNotes - predicted) <= sameTime)
            beat = predicted;
        else if (goesOn && blockLength > 0
                 && std::abs (*quarterNotes - predictedAtGivenTempo) <= std::max (sameTimeQuarterNotes, sameTimeSamples * givenBeatsPerSample))
            beat = predictedAtGivenTempo;
        else
            beat = *quarterNotes;
    }
    else
    {
        // Only a bar that says otherwise moves a position that goes on; anything else places it anew.
        if (! goesOn || (bar && ! insideBar (beat, *bar)))
            beat = place (position, sampleRate);
    }

    playing = position.getIsPlaying();
    if (givenFrame)
    {
        frame = *givenFrame;
        frameKnown = true;
    }
    known = true;

    if (! usable (bpm, beat))
        *this = {};
}

double HostClock::place (const juce::AudioPlayHead::PositionInfo& position, double sampleRate) const noexcept
{
    const auto givenFrame = position.getTimeInSamples();
    const auto bar = position.getBarCount();
    const bool timed = givenFrame && sampleRate > 0.0;
    const double beatsPerSample = bpm / 60.0 / (sampleRate > 0.0 ? sampleRate : 1.0);

    // The held position carried to the host's sample time at today's tempo: right for a resume, and for
    // a relocation with no tempo change between the two places.
    const bool carried = known && frameKnown && timed;
    const double fromScore = carried ? beat + (double) (*givenFrame - frame) * beatsPerSample : 0.0;
    // The sample time at today's tempo: right when the tempo never changed.
    const double fromStart = timed ? (double) *givenFrame * beatsPerSample : 0.0;

    if (bar)
    {
        // Of the two, the one that falls in the bar the host names; else the bar's start.
        if (carried && insideBar (fromScore, *bar))
            return fromScore;
        if (timed && insideBar (fromStart, *bar))
            return fromStart;
        return (double) *bar * quarterNotesPerBar;
    }
    if (timed)
        return fromStart;
    return known ? beat : 0.0;
}

bool HostClock::insideBar (double quarterNotes, juce::int64 bar) const noexcept
{
    const double start = (double) bar * quarterNotesPerBar;
    return quarterNotes >= start - barTolerance && quarterNotes < start + quarterNotesPerBar + barTolerance;
}

} // namespace velk::morvast
