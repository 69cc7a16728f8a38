// What a struck voice sounds like, rendered through the engine: pitch, ring times, strikers, wire, pan.

#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace velk::test;

namespace
{
// The rate assumed wherever a harness is built without one; sample positions in those tests are
// counted at 48 kHz.
constexpr double rate = 48000.0;

// The rates a host may run the instrument at: pitch and ring times must not depend on it.
constexpr double hostRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

// Decay time to -60 dB of a ringing signal, from the RMS of two equal windows.
double ringTime (const std::vector<float>& x, size_t first, size_t second, size_t window, double sampleRate = rate)
{
    // RMS is an amplitude, hence the factor 20. Both windows have the same length, so the ratio
    // reflects only the decay between them.
    const double drop = 20.0 * std::log10 (rms (x, first, window) / rms (x, second, window));
    // Extends the measured slope to 60 dB: windows 0.15 s apart that differ by 18 dB give 60 *
    // 0.15 / 18 = 0.5 s. The second window must be later and quieter than the first.
    return 60.0 * ((double) (second - first) / sampleRate) / drop;
}

// A whole number of samples for a time at a rate.
size_t samplesAt (double seconds, double sampleRate) { return (size_t) std::lround (seconds * sampleRate); }

// Forms part of a test name, where GoogleTest accepts only letters, digits and underscores, so the
// rate is written as a whole number with no space.
std::string rateName (double sampleRate) { return std::to_string ((int) sampleRate) + "Hz"; }

juce::MidiMessage noteOn (int note, float velocity = 1.0f) { return juce::MidiMessage::noteOn (1, note, velocity); }
juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }
} // namespace

struct PitchCase
{
    const char* name;
    float tune, aSize;
    int keyNote;   // -1: a KIT strike on pad 1
    double expectedScale;   // of the part's fundamental, or of the key's frequency for KEYS notes
};

// GoogleTest prints parameters through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream& operator<< (std::ostream& out, const PitchCase& c) { return out << c.name; }

class VoicePitch : public ::testing::TestWithParam<std::tuple<PitchCase, double>> {};

TEST_P (VoicePitch, PartialsSitAtFundamentalTimesRatioTimesTuneWithinACent)
{
    const auto& [c, sampleRate] = GetParam();
    EngineHarness h (sampleRate);
    const float ratios[] = { 1.0f, 2.756f, 5.404f };
    // All three partials ring for 2 s, so the higher ones are still sounding while their frequency
    // is measured.
    h.setPart (0, 0, makePart (180.0f, { { ratios[0], 2.0f, 1.0f }, { ratios[1], 2.0f, 0.7f }, { ratios[2], 2.0f, 0.5f } }));
    h.set (0, PadParam::tune, c.tune);
    h.set (0, PadParam::aSize, c.aSize);

    std::vector<std::pair<int, juce::MidiMessage>> events;
    double base = 180.0;
    if (c.keyNote >= 0)
    {
        // In KEYS mode the note replaces the part's fundamental: note 57 is an octave below 69, so
        // the base becomes 220 Hz instead of 180.
        h.values[GlobalParam::playMode] = 1.0f;
        events.push_back ({ 0, noteOn (c.keyNote) });
        base = 440.0 * std::pow (2.0, (c.keyNote - 69) / 12.0);
    }
    else
    {
        h.engine->queueHit (0, 1.0f, true);
    }
    const auto out = h.render ((int) samplesAt (1.0, sampleRate), 512, events);

    for (float ratio : ratios)
    {
        // For A SIZE 2 the second partial is expected at 180 * 2.756 * 0.5 = 248.04 Hz.
        const double expected = base * ratio * c.expectedScale;
        // The analysis starts 50 ms in, after the strike itself. The search reaches 2 % around the
        // expected frequency, about 34 cents, so an error far above the one-cent tolerance is
        // still measured.
        const double measured = peakFrequency (out.left, samplesAt (0.05, sampleRate), samplesAt (0.5, sampleRate),
                                               expected, expected * 0.02, sampleRate);
        EXPECT_NEAR (cents (measured, expected), 0.0, 1.0) << c.name << " partial " << ratio << " at " << sampleRate;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, VoicePitch,
    ::testing::Combine (::testing::Values (PitchCase { "plain", 0.0f, 1.0f, -1, 1.0 },
                                           PitchCase { "tune +12 doubles", 12.0f, 1.0f, -1, 2.0 },
                                           PitchCase { "tune -7", -7.0f, 1.0f, -1, std::pow (2.0, -7.0 / 12.0) },
                                           PitchCase { "A SIZE 2 halves", 0.0f, 2.0f, -1, 0.5 },
                                           PitchCase { "KEYS note sets the pitch, size ignored", 0.0f, 2.0f, 57, 1.0 }),
                        ::testing::ValuesIn (hostRates)),
    [] (const auto& info)
    {
        // Combine varies its last generator fastest, so dividing the index by the number of rates
        // gives the case number: index 5 with four rates becomes case1_48000Hz.
        return "case" + std::to_string (info.index / std::size (hostRates)) + "_" + rateName (std::get<1> (info.param));
    });

// One parameter change and the ring time it must lead to. A slot of -1 leaves the pad at its
// defaults and so measures the part's own decay.
struct RingCase
{
    const char* name;
    int slot;
    float value;
    float modeRatio;
    double expected;   // seconds to -60 dB
};

std::ostream& operator<< (std::ostream& out, const RingCase& c) { return out << c.name; }

class VoiceRing : public ::testing::TestWithParam<std::tuple<RingCase, double>> {};

TEST_P (VoiceRing, RingTimeFollowsTheDecayRules)
{
    const auto& [c, sampleRate] = GetParam();
    EngineHarness h (sampleRate);
    // Dividing the fundamental by the ratio keeps the ringing mode at 300 Hz in every case: ratio
    // 2 sits on a 150 Hz fundamental. The material cases therefore test the ratio's effect and not
    // a different pitch.
    h.setPart (0, 0, makePart (300.0f / c.modeRatio, { { c.modeRatio, 0.5f, 1.0f } }));
    if (c.slot >= 0)
        h.set (0, c.slot, c.value);
    h.engine->queueHit (0, 1.0f, true);
    const auto out = h.render ((int) samplesAt (1.0, sampleRate));
    // The 20 ms windows hold six whole periods of 300 Hz, or three when A SIZE 2 halves the pitch,
    // so the RMS does not depend on where in the cycle a window starts.
    EXPECT_NEAR (ringTime (out.left, samplesAt (0.05, sampleRate), samplesAt (0.2, sampleRate),
                           samplesAt (0.02, sampleRate), sampleRate),
                 c.expected, c.expected * 0.03) << c.name << " at " << sampleRate;
}

INSTANTIATE_TEST_SUITE_P (Cases, VoiceRing,
    ::testing::Combine (
        ::testing::Values (RingCase { "the part's decay", -1, 0.0f, 1.0f, 0.5 },
                           RingCase { "A DECAY 2", PadParam::aDecay, 2.0f, 1.0f, 1.0 },
                           RingCase { "A SIZE 2: sqrt 2 longer", PadParam::aSize, 2.0f, 1.0f, 0.5 * std::sqrt (2.0) },
                           RingCase { "material 1 lengthens a high mode", PadParam::aMaterial, 1.0f, 2.0f, 0.5 * std::pow (2.0, 0.8) },
                           RingCase { "material 0 shortens it", PadParam::aMaterial, 0.0f, 2.0f, 0.5 * std::pow (2.0, -0.8) },
                           RingCase { "FELT 0.5", PadParam::felt, 0.5f, 1.0f, 0.5 * (1.0 - 0.46) }),
        ::testing::ValuesIn (hostRates)),
    [] (const auto& info)
    {
        return "case" + std::to_string (info.index / std::size (hostRates)) + "_" + rateName (std::get<1> (info.param));
    });

TEST (VoiceRing, HandAfterNoteOffLimitsEveryDecay)
{
    for (float hand : { 1.0f, 0.5f })
    {
        EngineHarness h;
        // The mode rings for 4 s on its own, far longer than either limit, so what is measured
        // after the note-off is the hand.
        h.setPart (0, 0, makePart (300.0f, { { 1.0f, 4.0f, 1.0f } }));
        h.set (0, PadParam::hand, hand);
        const auto out = h.render (24000, 512, { { 0, noteOn (36) }, { 4800, noteOff (36) } });
        // HAND 1 leaves 0.03 s and HAND 0.5 leaves 0.78 s.
        const double limit = (1.0 - hand) * (1.0 - hand) * 3.0 + 0.03;
        // The release takes hold at the sub-block holding the note-off (4800 is a sub-block start).
        const size_t gap = (size_t) std::min (limit * rate / 3.0, 4000.0);
        // Measuring starts 200 samples after the note-off, and each window of 160 samples is one
        // period of 300 Hz.
        EXPECT_NEAR (ringTime (out.left, 4800 + 200, 4800 + 200 + gap, 160), limit, limit * 0.05) << hand;
    }

    // A release from the screen does not damp.
    EngineHarness h;
    h.setPart (0, 0, makePart (300.0f, { { 1.0f, 4.0f, 1.0f } }));
    h.set (0, PadParam::hand, 1.0f);
    h.engine->queueHit (0, 1.0f, true);
    h.render (4800);
    // A false last argument is the release. HAND is at its strongest here, so an unchanged 4 s
    // ring shows that this path skips the damping.
    h.engine->queueHit (0, 0.0f, false);
    const auto out = h.render (24000);
    EXPECT_NEAR (ringTime (out.left, 1000, 13000, 960), 4.0, 0.15);
}

TEST (VoiceStriker, HitIsOneSoftenedImpulseThatStopsAfter400Samples)
{
    EngineHarness h;
    h.set (0, PadParam::aOn, 0.0f);   // the bare striker is heard at half level
    h.set (0, PadParam::level, 1.0f);
    h.set (0, PadParam::hard, 1.0f);
    h.engine->queueHit (0, 1.0f, true);
    const auto out = h.render (2048);

    // The one-pole lowpass at full hardness has its cutoff at 300 * 60 = 18000 Hz, which makes the
    // coefficient about 0.905. The first sample of a unit impulse is that coefficient, halved by
    // the bare-striker level: about 0.453.
    const float coefficient = 1.0f - std::exp (-2.0f * 3.14159265f * 300.0f * 60.0f / 48000.0f);
    EXPECT_NEAR (out.left[0], 0.5f * (3.0f - 2.0f) * coefficient, 1e-5f);
    EXPECT_LT (std::abs (out.left[50]), std::abs (out.left[0]));
    // The comparison is with exact zero: the striker has to stop, not just fade to something
    // small.
    for (size_t i = 402; i < out.size(); ++i)
        ASSERT_EQ (out.left[i], 0.0f) << i;
}

TEST (VoiceStriker, MalletContactShortensWithHardness)
{
    long peakAt[2] {};
    for (int i = 0; i < 2; ++i)
    {
        EngineHarness h;
        h.set (0, PadParam::aOn, 0.0f);
        h.set (0, PadParam::striker, 1.0f);
        h.set (0, PadParam::hard, (float) i);
        h.engine->queueHit (0, 1.0f, true);
        const auto out = h.render (2048);
        // The comparator ranks by magnitude, so a negative peak counts too; subtracting begin
        // turns the iterator into a sample index.
        peakAt[i] = std::max_element (out.left.begin(), out.left.end(),
                                      [] (float a, float b) { return std::abs (a) < std::abs (b); }) - out.left.begin();
    }
    // An 8 ms half sine through a 300 Hz lowpass against a 0.5 ms one through 18 kHz.
    EXPECT_GT (peakAt[0], 192);
    EXPECT_LT (peakAt[0], 384 + 160);
    EXPECT_LT (peakAt[1], 24);
}

TEST (VoiceStriker, ScrapeRubsForStrikeTimeThenStops)
{
    EngineHarness h;
    h.set (0, PadParam::aOn, 0.0f);
    h.set (0, PadParam::level, 1.0f);
    h.set (0, PadParam::striker, 2.0f);
    h.set (0, PadParam::strTime, 100.0f);
    h.engine->queueHit (0, 1.0f, true);
    const auto out = h.render (9600);
    EXPECT_GT (rms (out.left, 960, 2400), 1e-3);
    EXPECT_LT (rms (out.left, 0, 48), rms (out.left, 960, 2400));   // fades in over 240 samples
    // STRIKE TIME of 100 ms is 4800 samples; after 512 more the output has to be exactly zero.
    EXPECT_EQ (peakOf (out.left, 4800 + 512), 0.0f);
}

TEST (VoiceStriker, BowSustainsWhileHeldAndFadesAfterRelease)
{
    EngineHarness h;
    h.setPart (0, 0, makePart (220.0f, { { 1.0f, 1.0f, 1.0f }, { 2.3f, 0.8f, 0.5f } }));
    h.set (0, PadParam::striker, 3.0f);
    h.set (0, PadParam::strTime, 50.0f);
    const auto out = h.render (96000, 512, { { 0, noteOn (36) }, { 48000, noteOff (36) } });
    // The last 0.1 s before the note-off at 48000, long after the 50 ms STRIKE TIME has run out,
    // so the held note is what keeps the bow going.
    const double held = rms (out.left, 43200, 4800);
    EXPECT_GT (held, 1e-3);
    EXPECT_GT (held, 0.5 * rms (out.left, 19200, 4800));     // still sounding a second in
    EXPECT_LT (rms (out.left, 91200, 4800), held * 0.01);    // faded after the note-off

    // Struck from the screen it fades once STRIKE TIME has passed.
    EngineHarness screen;
    screen.setPart (0, 0, makePart (220.0f, { { 1.0f, 1.0f, 1.0f } }));
    screen.set (0, PadParam::striker, 3.0f);
    screen.set (0, PadParam::strTime, 50.0f);
    screen.engine->queueHit (0, 1.0f, true);
    const auto hitOut = screen.render (48000);
    // No release is queued here, so STRIKE TIME alone must end the stroke. The level of the held
    // note above serves as the reference, and a hundredth of it is 40 dB down.
    EXPECT_LT (rms (hitOut.left, 43200, 4800), held * 0.01);
}

TEST (VoiceStriker, BreathIsDarkerWhenSoft)
{
    double roughness[2] {};   // RMS of the first difference over the RMS: small for a dark noise
    for (int i = 0; i < 2; ++i)
    {
        EngineHarness h;
        h.set (0, PadParam::aOn, 0.0f);
        h.set (0, PadParam::striker, 4.0f);
        h.set (0, PadParam::hard, (float) i);
        // 500 ms is 24000 samples, the whole render, so the measured window lies inside the
        // breath.
        h.set (0, PadParam::strTime, 500.0f);
        h.engine->queueHit (0, 1.0f, true);
        const auto out = h.render (24000);
        std::vector<float> diff (out.size(), 0.0f);
        for (size_t t = 1; t < out.size(); ++t)
            diff[t] = out.left[t] - out.left[t - 1];
        EXPECT_GT (rms (out.left, 9600, 4800), 1e-4);
        // The ratio does not depend on loudness. White noise gives about 1.41, since the
        // difference of two independent samples has twice the power; neighbouring samples of dark
        // noise are alike and give far less.
        roughness[i] = rms (diff, 9600, 4800) / rms (out.left, 9600, 4800);
    }
    EXPECT_LT (roughness[0], 0.5);
    EXPECT_GT (roughness[1], 1.0);
}

TEST (VoiceStriker, DropBouncesEverCloserAndSofter)
{
    EngineHarness h;
    h.set (0, PadParam::aOn, 0.0f);
    h.set (0, PadParam::level, 1.0f);
    h.set (0, PadParam::striker, 5.0f);
    h.set (0, PadParam::hard, 1.0f);
    h.set (0, PadParam::strTime, 300.0f);
    h.engine->queueHit (0, 1.0f, true);
    const auto out = h.render (24000);

    // Where the bounces must land, by the bounce rule.
    std::vector<int> bounces;
    // STRIKE TIME of 300 ms is 14400 samples, so the starting interval is about 4364. It shrinks
    // before its first use: the bounces land at 0, 3054, 5192 and so on.
    float interval = 14400.0f / 3.3f, amplitude = 1.0f;
    int next = 0;
    while (true)
    {
        bounces.push_back (next);
        interval *= 0.7f;
        amplitude *= 0.72f;
        next = next + std::max (40, (int) interval);
        if (amplitude < 0.03f)
            break;
    }
    // The amplitude after ten bounces is 0.72^10, about 0.037, and after eleven about 0.027, which
    // is below 0.03 and ends the list.
    ASSERT_EQ (bounces.size(), 11u);
    // Higher than any expected sample, so the first bounce passes the comparison with its
    // predecessor.
    float previous = 10.0f;
    for (int at : bounces)
    {
        // The sample just before is subtracted, so what is left of the previous bounce does not
        // pass for a new one. The first bounce has no sample before it.
        const float jump = std::abs (out.left[(size_t) at]) - (at > 0 ? std::abs (out.left[(size_t) at - 1]) : 0.0f);
        EXPECT_GT (jump, 0.01f) << "bounce at " << at;
        EXPECT_LT (std::abs (out.left[(size_t) at]), previous) << "bounce at " << at;
        previous = std::abs (out.left[(size_t) at]) + 0.001f;
    }
}

TEST (VoiceStriker, TouchPlaysTheRecordedAttack)
{
    EngineHarness h;
    Part part = makePart (200.0f, { { 1.0f, 0.5f, 1.0f } });
    part.residueLength = 96;
    // Half a sine over 96 samples: it starts at 0 and peaks at 1 on sample 48, a shape that makes
    // a shifted or scaled playback show up.
    for (int i = 0; i < 96; ++i)
        part.residue[i] = std::sin ((float) i * 3.1415927f / 96.0f);
    h.setPart (0, 0, part);
    h.set (0, PadParam::aOn, 0.0f);
    h.set (0, PadParam::level, 1.0f);
    h.set (0, PadParam::striker, 6.0f);
    h.set (0, PadParam::hard, 1.0f);   // the raw attack, unsoftened
    h.engine->queueHit (0, 1.0f, true);
    const auto out = h.render (512);
    // Each sample is the recorded one times 0.14, halved because BODY A is off; the crest comes
    // out at 0.07. The comparison stops one sample short of the recording's end.
    for (int i = 0; i < 95; ++i)
        EXPECT_NEAR (out.left[(size_t) i], 0.5f * part.residue[i] * 0.14f, 1e-5f) << i;
    EXPECT_EQ (peakOf (out.left, 200), 0.0f);

    // Without a recorded attack the striker stops at once: silence.
    EngineHarness bare;
    bare.setPart (0, 0, makePart (200.0f, { { 1.0f, 0.5f, 1.0f } }));
    bare.set (0, PadParam::striker, 6.0f);
    bare.engine->queueHit (0, 1.0f, true);
    // BODY A stays at its default here, so the silence also shows that nothing reaches the body.
    EXPECT_EQ (peakOf (bare.render (512).left), 0.0f);
}

TEST (VoiceWire, WireCarriesBodyAIntoBodyB)
{
    // B's frequency is no multiple of A's, so harmonics of A do not land on the bin that stands
    // for B.
    const double fA = 200.0, fB = 317.0;
    const auto levelAtB = [&] (bool wireOn, int type, float amount, float velocity = 1.0f)
    {
        EngineHarness h;
        h.setPart (0, 0, makePart ((float) fA, { { 1.0f, 1.0f, 1.0f } }));
        h.setPart (0, 1, makePart ((float) fB, { { 1.0f, 1.0f, 1.0f } }));
        h.set (0, PadParam::wireOn, wireOn ? 1.0f : 0.0f);
        h.set (0, PadParam::wire, (float) type);
        h.set (0, PadParam::wireAmount, amount);
        h.set (0, PadParam::bLevel, 1.0f);
        // Full velocity response lets the quiet strikes below really drive BODY A less.
        h.set (0, PadParam::velocity, 1.0f);
        h.engine->queueHit (0, velocity, true);
        const auto out = h.render (24000);
        // Dividing by the level at A's frequency makes the result independent of how loud the
        // whole voice is.
        return spectrumAt (out.left, 0, 24000, fB, rate) / spectrumAt (out.left, 0, 24000, fA, rate);
    };

    EXPECT_LT (levelAtB (false, 0, 1.0f), 1e-3);
    EXPECT_GT (levelAtB (true, 0, 1.0f), 0.05);                              // LEAN
    EXPECT_GT (levelAtB (true, 0, 1.0f), 3.0 * levelAtB (true, 0, 0.2f));     // more wire, more B
    EXPECT_GT (levelAtB (true, 1, 1.0f), 0.05);                              // SYMPATHY
    // BUZZ rattles only while BODY A swings past the threshold: a quiet A leaves B silent,
    // and more WIRE AMOUNT lowers the threshold.
    EXPECT_LT (levelAtB (true, 2, 0.0f, 0.3f), 1e-4);
    // The same soft strike as above, so the difference comes from WIRE AMOUNT alone.
    EXPECT_GT (levelAtB (true, 2, 1.0f, 0.3f), 0.01);
}

TEST (VoicePan, ConstantPowerPanLaw)
{
    for (float pan : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        EngineHarness h;
        h.set (0, PadParam::pan, pan);
        h.engine->queueHit (0, 1.0f, true);
        const auto out = h.render (4800);

        EngineHarness centre;
        centre.engine->queueHit (0, 1.0f, true);
        const auto ref = centre.render (4800);

        // Maps pan -1 to 1 onto 0 to a quarter turn. At the centre both cosine and sine are 0.707,
        // which the factor sqrt 2 brings back to 1, so the centred render can be the reference;
        // hard left gives 1.414 on the left and 0 on the right.
        const double angle = (pan + 1.0) * M_PI / 4.0;
        for (size_t i = 0; i < out.size(); i += 97)
        {
            // Both channels are compared with the reference's left one, since a centred voice is
            // equal on both sides.
            EXPECT_NEAR (out.left[i], ref.left[i] * std::sqrt (2.0) * std::cos (angle), 1e-5) << pan;
            EXPECT_NEAR (out.right[i], ref.left[i] * std::sqrt (2.0) * std::sin (angle), 1e-5) << pan;
        }
    }
}

TEST (VoiceVelocity, ResponseScalesTheStrike)
{
    const auto peakFor = [] (float response, float velocity)
    {
        EngineHarness h;
        h.set (0, PadParam::velocity, response);
        // A low level keeps the voice further from its soft clip, which would flatten the louder
        // strike and shrink the difference under test.
        h.set (0, PadParam::level, 0.2f);
        h.engine->queueHit (0, velocity, true);
        return peakOf (h.render (4800).left);
    };
    EXPECT_FLOAT_EQ (peakFor (0.0f, 0.1f), peakFor (0.0f, 1.0f));   // VELOCITY 0: all strikes alike
    EXPECT_LT (peakFor (1.0f, 0.3f), 0.5f * peakFor (1.0f, 1.0f));
}
