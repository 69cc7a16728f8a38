#pragma once

// The quarter-note position and tempo of an LV2 host that sends the bar and the beat within it and no
// `time:beat` (Ardour, jalv), for the LV2 wrapper (framework/juce_LV2_Client.patch includes this file).
//
// Hosts disagree on what `time:barBeat`'s fraction and `time:beatsPerMinute` count when the meter's beat
// is not a quarter note. The LV2 time vocabulary, and jalv under a JACK timebase master, count beats of
// the beat unit in both. Ardour 7 counts quarter notes in the tempo and in the fraction of barBeat, whose
// whole part counts the meter's beats (in 7/8 the fraction runs 0 to 0.5 within each eighth, in 2/2 from
// 0 to 2 within each half). Within a beat both readings move consistently, so one message cannot tell
// them apart; the host shows which it speaks when its position, rolling on from one message to the next
// across a beat or given as the sample time over a steady tempo, agrees with one reading only, and that
// reading then holds. Until then a host that sends its position in every block as it rolls on is read as
// Ardour reads, one that speaks only at changes (jalv) as the vocabulary says. In meters of quarter notes
// the two readings are the same.
//
// Neither host says where a bar starts in quarter notes, and bar x bar length holds only while the meter
// never changed: rolling on through a meter change, the new meter's first bar starts where the old
// meter's last bar ends, and that is kept for later relocations into either meter.
//
// Rolling on (the host's sample time where the last message's has moved on to), a position that says
// otherwise is no place to jump to (Ardour 7 in 2/2 ends the first bar a quarter note early and counts
// the next from there): the time carried on from the last message holds. Audio thread; allocates nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace velk::lv2
{

class HostTime
{
public:
    explicit HostTime (double sampleRateIn) noexcept : sampleRate (sampleRateIn) {}

    struct Place
    {
        double quarterNotes = 0.0, barStart = 0.0, quartersPerMinute = 120.0;
    };

    // As each block starts, before its messages.
    void startBlock (uint32_t numSamples) noexcept
    {
        last.samplesSince += lastBlockLength;
        lastBlockLength = numSamples;
    }

    // A message with no usable bar: what follows it is not rolling on from anything.
    void forget() noexcept { last.known = false; }

    // The tempo alone, in quarter notes, as the host's reading so far gives it.
    double quartersPerMinute (double bpm, int32_t beatUnit) const noexcept
    {
        return reading == Reading::quarters ? bpm : bpm * 4.0 / (double) beatUnit;
    }

    // A message with the bar (from 0), the beat in the bar, the meter, the tempo, and the sample time if
    // sent. Needs beatsPerBar > 0, beatUnit > 0, bpm > 0, bar >= 0.
    Place place (int64_t bar, double barBeat, double beatsPerBar, int32_t beatUnit, double bpm,
                 std::optional<int64_t> frame, bool rolling) noexcept
    {
        const auto quartersPerBeat = 4.0 / (double) beatUnit;
        const auto quartersPerBar = beatsPerBar * quartersPerBeat;
        const bool rolledOn = last.known && last.rolling && rolling && frame.has_value()
                              && *frame == last.frame + last.samplesSince;
        const bool sameMeter = last.known && last.beatsPerBar == beatsPerBar && last.beatUnit == beatUnit;
        const auto learnt = barStart (bar, beatsPerBar, beatUnit, rolledOn && ! sameMeter && bar == last.bar + 1);
        auto meterStart = learnt.value_or ((double) bar * quartersPerBar);

        if (! first.known)
            first = { true, beatsPerBar, beatUnit, bpm };
        meterEverChanged = meterEverChanged || first.beatsPerBar != beatsPerBar || first.beatUnit != beatUnit;
        steadyTempo = steadyTempo && first.bpm == bpm;

        const auto hear = [&] (Reading r, double hint)
        {
            auto inBar = barBeat * quartersPerBeat;
            if (r == Reading::quarters)
            {
                // Which whole beat the fraction belongs to: in meters of halves it runs past one, so the
                // beat is the one that lands nearest to where the host is expected.
                const auto whole = std::floor (barBeat);
                inBar = whole * quartersPerBeat + (barBeat - whole);
                for (double back = 1.0; back < quartersPerBeat && back <= whole; back += 1.0)
                {
                    const auto candidate = (whole - back) * quartersPerBeat + (barBeat - whole) + back;
                    if (std::abs (meterStart + candidate - hint) < std::abs (meterStart + inBar - hint))
                        inBar = candidate;
                }
            }
            return Heard { meterStart + inBar, r == Reading::quarters ? bpm : bpm * quartersPerBeat };
        };
        const auto expected = [&] (const Heard& h) { return h.quarterNotes + (double) last.samplesSince * h.perSample (sampleRate); };
        const auto fromStart = [&] (Reading r)
        {
            return frame.has_value() ? (double) *frame * (r == Reading::quarters ? bpm : bpm * quartersPerBeat) / 60.0 / sampleRate : 0.0;
        };
        const auto hint = [&] (Reading r) { return rolledOn && sameMeter ? expected (last.heard[index (r)]) : fromStart (r); };

        Heard units, quarters;
        if (beatUnit == 4 || reading != Reading::unknown)
        {
            const auto r = beatUnit == 4 ? Reading::units : reading;
            units = quarters = hear (r, hint (r));
        }
        else
        {
            units = hear (Reading::units, hint (Reading::units));
            quarters = hear (Reading::quarters, hint (Reading::quarters));

            const auto decide = [this] (double unitsOff, double quartersOff)
            {
                constexpr double agrees = 1.0 / 128.0, differs = 1.0 / 16.0;
                if (unitsOff < agrees && quartersOff > differs)
                    reading = Reading::units;
                else if (quartersOff < agrees && unitsOff > differs)
                    reading = Reading::quarters;
            };
            if (rolledOn && sameMeter)
                decide (std::abs (units.quarterNotes - expected (last.heard[0])),
                        std::abs (quarters.quarterNotes - expected (last.heard[1])));
            if (reading == Reading::unknown && frame.has_value() && *frame > 0)
                decide (std::abs (units.quarterNotes - fromStart (Reading::units)),
                        std::abs (quarters.quarterNotes - fromStart (Reading::quarters)));
        }

        const auto provisional = reading == Reading::unknown && rolledOn && sameMeter ? Reading::quarters : reading;
        const bool byQuarters = provisional == Reading::quarters && beatUnit != 4;
        auto& heard = byQuarters ? quarters : units;

        const auto carried = expected (last.heard[byQuarters ? 1 : 0]);
        if (rolledOn && std::abs (heard.quarterNotes - carried) > 1.0 / 32.0)
        {
            meterStart += carried - heard.quarterNotes;
            heard.quarterNotes = carried;
        }
        else if (! learnt.has_value() && meterEverChanged && steadyTempo && frame.has_value())
        {
            // A bar in a meter this instance never rolled into from the bar before (jalv speaks only at
            // changes, so a meter change passes unseen): over a tempo that never changed, the sample time
            // says where the bar starts, if it puts it on the meter's beats.
            const auto shift = (double) *frame * heard.perSample (sampleRate) - heard.quarterNotes;
            const auto beats = std::round (shift / quartersPerBeat);
            if (std::abs (shift - beats * quartersPerBeat) < 1.0 / 128.0)
            {
                meterStart += beats * quartersPerBeat;
                heard.quarterNotes += beats * quartersPerBeat;
            }
        }

        const Place result { heard.quarterNotes, meterStart, heard.perMinute };
        last.known = true;
        last.rolling = rolling;
        last.frame = frame.value_or (0);
        last.samplesSince = 0;
        last.bar = bar;
        last.barStart = meterStart;
        last.quartersPerBar = quartersPerBar;
        last.beatsPerBar = beatsPerBar;
        last.beatUnit = beatUnit;
        last.heard = { units, quarters };
        return result;
    }

private:
    enum class Reading { unknown, units, quarters };
    static int index (Reading r) noexcept { return r == Reading::quarters ? 1 : 0; }

    struct Heard
    {
        double quarterNotes = 0.0, perMinute = 120.0;   // quarter notes
        double perSample (double rate) const noexcept { return perMinute / 60.0 / rate; }
    };

    // Where the bar starts in quarter notes, if known: bars are counted from the last meter change this
    // instance rolled through before the bar, or from the start in the meter before the first such change.
    // `rolledIntoNewMeter` says the host has just rolled on from the bar before into a new meter.
    std::optional<double> barStart (int64_t bar, double beatsPerBar, int32_t beatUnit, bool rolledIntoNewMeter) noexcept
    {
        const auto quartersPerBar = beatsPerBar * 4.0 / (double) beatUnit;
        if (rolledIntoNewMeter)
        {
            const auto start = last.barStart + last.quartersPerBar;
            while (numMeters > 0 && meters[(size_t) numMeters - 1].firstBar >= bar)
                --numMeters;
            if (numMeters == (int) meters.size())
            {
                std::move (meters.begin() + 1, meters.end(), meters.begin());
                --numMeters;
            }
            meters[(size_t) numMeters++] = { bar, start, beatsPerBar, beatUnit, last.beatsPerBar, last.beatUnit };
            return start;
        }
        for (auto i = numMeters; --i >= 0;)
        {
            const auto& m = meters[(size_t) i];
            if (m.firstBar <= bar)
            {
                if (m.beatsPerBar == beatsPerBar && m.beatUnit == beatUnit)
                    return m.start + (double) (bar - m.firstBar) * quartersPerBar;
                return std::nullopt;
            }
        }
        if (numMeters > 0 && meters[0].beatsPerBarBefore == beatsPerBar && meters[0].beatUnitBefore == beatUnit)
            return (double) bar * quartersPerBar;
        return std::nullopt;
    }

    struct Meter
    {
        int64_t firstBar = 0;
        double start = 0.0, beatsPerBar = 4.0;
        int32_t beatUnit = 4;
        double beatsPerBarBefore = 4.0;
        int32_t beatUnitBefore = 4;
    };

    struct Last
    {
        bool known = false, rolling = false;
        int64_t frame = 0, samplesSince = 0, bar = 0;
        double barStart = 0.0, quartersPerBar = 4.0, beatsPerBar = 4.0;
        int32_t beatUnit = 4;
        std::array<Heard, 2> heard {};
    };

    struct First
    {
        bool known = false;
        double beatsPerBar = 4.0;
        int32_t beatUnit = 4;
        double bpm = 120.0;
    };

    double sampleRate;
    Reading reading = Reading::unknown;
    Last last;
    First first;
    bool meterEverChanged = false, steadyTempo = true;
    int64_t lastBlockLength = 0;
    std::array<Meter, 16> meters {};
    int numMeters = 0;
};

} // namespace velk::lv2
