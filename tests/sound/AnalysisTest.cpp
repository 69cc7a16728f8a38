/*
 * Feeds synthetic strikes of known modes to the analysis and checks the part that comes back:
 * frequencies, ring times, amplitudes, the residue and the error texts. A signal goes in either
 * through a 32-bit WAV file and analyseFile, which also covers reading and mixing channels, or
 * straight from memory through analyse. Both routes return an Analysed, so a test can look at the
 * part, the error or both. Where two inputs must count as the same recording, the resulting parts
 * are compared byte for byte instead of within a tolerance.
 */
#include "sound/Analysis.h"
#include "sound/RecordingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace velk::morvast;
using fixtures::ModeSpec;

namespace
{

// Writes 32-bit float samples, so values beyond full scale, infinities and NaN reach the reader as
// they are. The check is EXPECT because ASSERT cannot be used in a function that returns a value;
// the file is returned even when writing failed.
juce::File writeFloatWav (const juce::String& name, const fixtures::Recording& recording)
{
    juce::WavAudioFormat wav;
    auto file = fixtures::folder().getChildFile (name);
    EXPECT_TRUE (fixtures::writeWithJuce (wav, file, recording, 32));
    return file;
}

// The outcome of one analysis. The part can be partly filled when ok is false, as the short
// recording test shows for the residue.
struct Analysed
{
    bool ok = false;
    Part part;
    juce::String error;
};

// Takes the long way, through a file in the fixtures folder, so each name should be used for one
// recording only.
Analysed analyseRecording (const juce::String& name, const fixtures::Recording& recording)
{
    Analysed a;
    a.ok = analyseFile (writeFloatWav (name, recording), a.part, a.error);
    return a;
}

// Skips the file and the mixing of channels: one channel of samples goes straight to analyse.
Analysed analyseSignal (const std::vector<float>& x, double sampleRate)
{
    Analysed a;
    a.ok = analyse (x.data(), (int64_t) x.size(), sampleRate, a.part, a.error);
    return a;
}

// Ratios are stored relative to the fundamental, so this gives back hertz: ratio 2.5 over 100 Hz
// is 250 Hz.
float frequencyOf (const Part& part, int mode) { return part.ratio[mode] * part.fundamental; }

// Index of the mode nearest to `hz`, or -1 when none lies within 0.5 %.
int modeNear (const Part& part, double hz)
{
    // Callers must check for -1 before indexing. The window is 2.2 Hz either side at 440 Hz, and
    // of several modes inside it the nearest wins.
    int best = -1;
    for (int m = 0; m < part.numModes; ++m)
        if (std::abs (frequencyOf (part, m) / hz - 1.0) < 0.005
            && (best < 0 || std::abs (frequencyOf (part, m) - hz) < std::abs (frequencyOf (part, best) - hz)))
            best = m;
    return best;
}

// Compares the whole object, unused array entries included, so even a stale value behind the last
// mode counts as a difference.
bool samePart (const Part& a, const Part& b) { return std::memcmp (&a, &b, sizeof (Part)) == 0; }

// The strongest amplitude is 1, so the analysis' normalised amplitudes can be compared with these
// directly. Together they add up to 2, which float files hold without clipping.
const std::vector<ModeSpec> bar { { 210.0, 1.0, 1.6 }, { 578.8, 0.6, 0.9 }, { 1134.8, 0.4, 0.5 } };

} // namespace

TEST (Analysis, DecayingSineGivesOneModeOfRatioOneRingingTwoSeconds)
{
    const auto a = analyseRecording ("sine440.wav",
                                     fixtures::mono (fixtures::strike ({ { 440.0, 0.8, 2.0 } }, 3.0, 44100.0), 44100.0));
    ASSERT_TRUE (a.ok) << a.error;
    EXPECT_TRUE (a.error.isEmpty());
    ASSERT_EQ (a.part.numModes, 1);
    EXPECT_NEAR (a.part.fundamental, 440.0f, 0.5f);
    // The only mode is its own fundamental, 440 / 440, and its amplitude of 0.8 is scaled to 1
    // because amplitudes are relative to the strongest mode.
    EXPECT_FLOAT_EQ (a.part.ratio[0], 1.0f);
    EXPECT_FLOAT_EQ (a.part.amp[0], 1.0f);
    EXPECT_NEAR (a.part.decay[0], 2.0f, 0.1f);
}

TEST (Analysis, ThreeModeBarRecoversItsModesAndRingTimes)
{
    const auto a = analyseRecording ("bar.wav", fixtures::mono (fixtures::strike (bar, 3.0, 48000.0), 48000.0));
    ASSERT_TRUE (a.ok) << a.error;
    ASSERT_EQ (a.part.numModes, 3);
    EXPECT_NEAR (a.part.fundamental, 210.0f, 0.3f);
    // Modes are looked up by frequency, so this loop does not depend on their order; the order is
    // checked on its own afterwards.
    for (const auto& mode : bar)
    {
        const int m = modeNear (a.part, mode.hz);
        ASSERT_GE (m, 0) << mode.hz;
        EXPECT_NEAR (frequencyOf (a.part, m), mode.hz, 0.3) << mode.hz;
        // Five percent of the ring time, 0.08 s for the 1.6 s mode. Amplitudes get a wider margin
        // of 15 percent.
        EXPECT_NEAR (a.part.decay[m], mode.ring, 0.05 * mode.ring) << mode.hz;
        EXPECT_NEAR (a.part.amp[m], mode.amp, 0.15 * mode.amp) << mode.hz;
    }
    // Lowest first.
    EXPECT_LT (a.part.ratio[0], a.part.ratio[1]);
    EXPECT_LT (a.part.ratio[1], a.part.ratio[2]);
}

TEST (Analysis, PeaksCloserThanTwentyOneCentsKeepOnlyTheStronger)
{
    struct Case { double cents; int modes; };
    for (const Case c : { Case { 15.0, 1 }, Case { 30.0, 2 } })
    {
        // An octave has 1200 cents, so 15 cents above 4000 Hz is about 4034.8 Hz and 30 cents is
        // about 4069.9 Hz.
        const double upper = 4000.0 * std::pow (2.0, c.cents / 1200.0);
        const auto a = analyseSignal (fixtures::strike ({ { 4000.0, 1.0, 1.0 }, { upper, 0.5, 1.0 } }, 2.0, 48000.0),
                                      48000.0);
        ASSERT_TRUE (a.ok) << a.error;
        ASSERT_EQ (a.part.numModes, c.modes) << c.cents;
        EXPECT_GE (modeNear (a.part, 4000.0), 0);
        // The upper peak must be found exactly when two modes are expected. At 15 cents it lies
        // 0.86 % from 4000 Hz, outside modeNear's window, so the lower mode cannot pass for it.
        EXPECT_EQ (modeNear (a.part, upper) >= 0, c.modes == 2) << c.cents;
        EXPECT_NEAR (a.part.fundamental, 4000.0f, 2.0f);
    }
}

TEST (Analysis, FundamentalIsTheLowestStrongModeFromFiftyFiveHertz)
{
    struct Case { double upperAmp; double expected; };
    // A 40 Hz mode is the strongest; the 100 Hz mode names the part only with a fifth of its weight.
    for (const Case c : { Case { 0.3, 100.0 }, Case { 0.1, 40.0 } })
    {
        const auto a = analyseSignal (fixtures::strike ({ { 40.0, 1.0, 1.0 }, { 100.0, c.upperAmp, 1.0 } }, 3.0, 48000.0),
                                      48000.0);
        ASSERT_TRUE (a.ok) << a.error;
        ASSERT_EQ (a.part.numModes, 2);
        EXPECT_NEAR (a.part.fundamental, c.expected, 0.5) << c.upperAmp;
        const int low = modeNear (a.part, 40.0);
        ASSERT_GE (low, 0);
        // The 40 Hz mode keeps its place below the fundamental: its ratio is 0.4 when the 100 Hz
        // mode names the part, and 1 when it names the part itself.
        EXPECT_NEAR (a.part.ratio[low], 40.0 / c.expected, 0.01);
        EXPECT_FLOAT_EQ (a.part.amp[low], 1.0f);
    }
}

TEST (Analysis, RatiosStayWithinWhatThePartTextReadsBack)
{
    // The extremes are the limits the ratios are held to, or 1 for the mode that is the
    // fundamental.
    struct Case { std::vector<ModeSpec> modes; float lowestRatio; float highestRatio; };
    const Case cases[] {
        // Strong 5 kHz mode with a faint 40 Hz hum: 40 / 5000 would fall below 0.01.
        { { { 5000.0, 1.0, 1.0 }, { 40.0, 0.1, 1.0 } }, 0.01f, 1.0f },
        // Strong 38 Hz mode (no strong mode above 55 Hz) with a faint 15.9 kHz partial: 418 would exceed 400.
        { { { 38.0, 1.0, 1.0 }, { 15900.0, 0.05, 1.0 } }, 1.0f, 400.0f },
    };
    for (const auto& c : cases)
    {
        const auto a = analyseSignal (fixtures::strike (c.modes, 3.0, 48000.0), 48000.0);
        ASSERT_TRUE (a.ok) << a.error;
        ASSERT_EQ (a.part.numModes, 2);
        // Only the first numModes entries are in use, so the search stops there.
        const auto [lo, hi] = std::minmax_element (a.part.ratio, a.part.ratio + a.part.numModes);
        EXPECT_FLOAT_EQ (*lo, c.lowestRatio);
        EXPECT_FLOAT_EQ (*hi, c.highestRatio);

        Part reloaded;
        // Writes the part as text and parses it again: a ratio outside the range the text accepts
        // would not come back the same.
        ASSERT_TRUE (fromText (toText (a.part), reloaded));
        // Near 400 neighbouring floats are about 3e-5 apart, so a margin of 1e-5 asks for the very
        // same value there.
        for (int m = 0; m < a.part.numModes; ++m)
            EXPECT_NEAR (reloaded.ratio[m], a.part.ratio[m], 1e-5f);
    }
}

TEST (Analysis, NoRingTimeExceedsThirtyPercentOverTheLongestOverall)
{
    // Rings far longer than the 6 s read: the overall ring time tops out at 8 s, a mode at 1.3 times that.
    const auto a = analyseRecording ("endless.wav",
                                     fixtures::mono (fixtures::strike ({ { 300.0, 0.8, 20.0 } }, 7.0, 48000.0), 48000.0));
    ASSERT_TRUE (a.ok) << a.error;
    ASSERT_EQ (a.part.numModes, 1);
    EXPECT_FLOAT_EQ (a.part.decay[0], 10.4f);
}

TEST (Analysis, StereoGivesTheSamePartAsItsMonoMixAndExtraChannelsAreIgnored)
{
    const auto left = fixtures::strike (bar, 2.0, 48000.0);
    // The right channel has its own modes and its own start at 60 ms, so a reader that took only
    // one channel would give a different part.
    const auto right = fixtures::strike ({ { 330.0, 0.7, 1.2 }, { 905.0, 0.5, 0.6 } }, 2.0, 48000.0, 0.06);
    // The expected mix is half of each channel, in plain float arithmetic. The parts are compared
    // byte for byte below, so changing this expression could change the last bits and fail the
    // test.
    std::vector<float> mix (left.size());
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = left[i] * 0.5f + right[i] * 0.5f;

    fixtures::Recording stereo { 48000.0, { left, right } };
    fixtures::Recording six { 48000.0, { left, right } };
    // Channels three to six carry loud modes at 2200, 2300, 2400 and 2500 Hz, which would show up
    // in the part if they were mixed in.
    for (int c = 2; c < 6; ++c)
        six.channels.push_back (fixtures::strike ({ { 2000.0 + 100.0 * c, 1.0, 2.0 } }, 2.0, 48000.0, 0.01));

    const auto fromMono = analyseRecording ("mix.wav", fixtures::mono (mix, 48000.0));
    const auto fromStereo = analyseRecording ("stereo.wav", stereo);
    const auto fromSix = analyseRecording ("six.wav", six);
    ASSERT_TRUE (fromMono.ok) << fromMono.error;
    ASSERT_TRUE (fromStereo.ok) << fromStereo.error;
    ASSERT_TRUE (fromSix.ok) << fromSix.error;
    // Three modes from the left and two from the right: proof that both channels are in the mix
    // before the parts are compared.
    EXPECT_GE (fromMono.part.numModes, 5);
    EXPECT_TRUE (samePart (fromStereo.part, fromMono.part));
    EXPECT_TRUE (samePart (fromSix.part, fromMono.part));
}

TEST (Analysis, ReadsOnlyTheFirstSixSeconds)
{
    auto ten = fixtures::strike ({ { 180.0, 0.9, 9.0 }, { 700.0, 0.4, 3.0 } }, 10.0, 48000.0);
    ten[(size_t) (8.0 * 48000.0)] = 1.0f;   // a knock after 6 s must change nothing
    // The same samples cut at exactly 288000, so the two files agree over the stretch that is read
    // and differ only beyond it.
    std::vector<float> six (ten.begin(), ten.begin() + (ptrdiff_t) (6 * 48000));

    const auto fromTen = analyseRecording ("ten.wav", fixtures::mono (ten, 48000.0));
    const auto fromSix = analyseRecording ("six-seconds.wav", fixtures::mono (six, 48000.0));
    ASSERT_TRUE (fromTen.ok) << fromTen.error;
    ASSERT_TRUE (fromSix.ok) << fromSix.error;
    EXPECT_TRUE (samePart (fromTen.part, fromSix.part));
}

TEST (Analysis, ResidueIsTheAttackAtFortyEightKilohertzFadedAndNormalised)
{
    // step is how many input samples make one residue sample at 48 kHz: at 96 kHz residue sample
    // 100 is input sample onset + 200.
    struct Case { double sampleRate; int step; };
    for (const Case c : { Case { 48000.0, 1 }, Case { 96000.0, 2 } })
    {
        const double lead = 0.05;
        const auto x = fixtures::strike (bar, 1.0, c.sampleRate, lead);
        const auto a = analyseSignal (x, c.sampleRate);
        ASSERT_TRUE (a.ok) << a.error;
        ASSERT_EQ (a.part.residueLength, 2048);

        // The strike's first sample is its loudest, so the onset is the strike and the residue starts at 1.
        const auto onset = (size_t) std::llround (lead * c.sampleRate);
        EXPECT_FLOAT_EQ (a.part.residue[0], 1.0f);
        // The residue is scaled by its loudest sample, here the one at the onset, so the expected
        // values are scaled the same way.
        const float scale = 1.0f / x[onset];
        for (int i : { 1, 100, 777, 1536 })
            EXPECT_NEAR (a.part.residue[i], x[onset + (size_t) (i * c.step)] * scale, 1e-5f) << i;
        // The last quarter fades to nothing in steps of 1/513.
        for (int i : { 1537, 1800, 2047 })
            EXPECT_NEAR (a.part.residue[i], x[onset + (size_t) (i * c.step)] * scale * (2048 - i) / 513.0f, 1e-5f) << i;
    }
}

TEST (Analysis, ShortRecordingGivesAShortResidueFadedOverItsOwnLastQuarter)
{
    // 70 ms of silence, then 1000 samples of ringing: the residue ends one sample short of the recording.
    const double lead = 0.07;
    // 3360 silent samples and 1000 of ringing, about 91 ms in all. That is long enough to be
    // analysed, but only some 21 ms are left after the strike.
    auto x = fixtures::strike ({ { 500.0, 0.9, 0.5 } }, lead + 1000.0 / 48000.0, 48000.0, lead);
    const auto a = analyseSignal (x, 48000.0);
    // The strike leaves less than 40 ms to ring: the analysis fails, but the part already holds its residue.
    EXPECT_FALSE (a.ok);
    EXPECT_EQ (a.error, analysisText::nothingRings);
    EXPECT_EQ (a.part.residueLength, 999);
    EXPECT_EQ (a.part.numModes, 0);
    // The fade follows the residue's real length and not the full 2048: 3 * 999 / 4 is 749 in
    // integer arithmetic.
    const int fadeStart = 3 * 999 / 4;
    EXPECT_LT (std::abs (a.part.residue[998]), std::abs (a.part.residue[fadeStart]));
}

TEST (Analysis, FailuresGiveTheirTexts)
{
    struct Case { const char* name; fixtures::Recording recording; const char* text; };
    // Two and a half seconds of silence before the only knock: expected to count as silent,
    // although the file is not empty.
    std::vector<float> lateKnock ((size_t) (3 * 48000), 0.0f);
    lateKnock[(size_t) (2.5 * 48000)] = 0.9f;
    // A single sample 10 ms in: there is an onset, but nothing after it that could be a mode.
    std::vector<float> impulse ((size_t) 48000, 0.0f);
    impulse[480] = 0.9f;
    // A decay with a time constant of 20 ms and no oscillation. It has energy after the onset and
    // still no frequency to name.
    std::vector<float> thud ((size_t) 48000, 0.0f);
    for (size_t i = 480; i < thud.size(); ++i)
        thud[i] = (float) (0.9 * std::exp (-(double) (i - 480) / (0.02 * 48000)));

    // The cut recording lasts 90 ms with its strike at 60 ms, so only 30 ms are left to ring. The
    // 70 ms one is refused earlier, for its length.
    const Case cases[] {
        { "seventy-ms.wav", fixtures::mono (fixtures::strike (bar, 0.07, 44100.0, 0.0), 44100.0), analysisText::tooShort },
        { "four-khz.wav", fixtures::mono (fixtures::strike (bar, 1.0, 4000.0), 4000.0), analysisText::tooShort },
        { "silence.wav", fixtures::mono (std::vector<float> (48000, 0.0f), 48000.0), analysisText::silent },
        { "late-knock.wav", fixtures::mono (lateKnock, 48000.0), analysisText::silent },
        { "cut.wav", fixtures::mono (fixtures::strike (bar, 0.09, 48000.0, 0.06), 48000.0), analysisText::nothingRings },
        { "impulse.wav", fixtures::mono (impulse, 48000.0), analysisText::onlyNoise },
        { "thud.wav", fixtures::mono (thud, 48000.0), analysisText::onlyNoise },
    };
    for (const auto& c : cases)
    {
        const auto a = analyseRecording (c.name, c.recording);
        EXPECT_FALSE (a.ok) << c.name;
        EXPECT_EQ (a.error, juce::String (c.text)) << c.name;
    }

    // Files that are no recordings at all.
    const auto text = fixtures::folder().getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are my notes, not a recording"));
    const auto mp3 = fixtures::folder().getChildFile ("notes.mp3");
    ASSERT_TRUE (mp3.replaceWithText ("these are my notes, not a recording"));
    const auto wrongExtension = writeFloatWav ("bar.txt", fixtures::mono (fixtures::strike (bar, 1.0, 48000.0), 48000.0));
    // Five different reasons for one text: plain text under the names of a WAV and an MP3, a real
    // WAV under a foreign extension, a file that does not exist and a folder.
    for (const auto& file : { text, mp3, wrongExtension, fixtures::folder().getChildFile ("missing.wav"),
                              fixtures::folder() })
    {
        Part part;
        juce::String error;
        EXPECT_FALSE (analyseFile (file, part, error)) << file.getFileName();
        EXPECT_EQ (error, analysisText::notReadable) << file.getFileName();
    }
}

TEST (Analysis, StopRequestAbandonsTheAnalysis)
{
    const auto file = writeFloatWav ("stop.wav", fixtures::mono (fixtures::strike (bar, 6.0, 48000.0), 48000.0));
    // With 0 the very first poll asks to stop; with 8 the ninth does. The analysis therefore has
    // to poll at least nine times on this file, which spreads the stops over its course.
    for (int allowedPolls : { 0, 1, 3, 8 })
    {
        int polls = 0;
        Part part;
        juce::String error;
        // The callback returns true to stop. The counter goes up on each call, so the first
        // allowedPolls calls return false.
        EXPECT_FALSE (analyseFile (file, part, error, [&] { return polls++ >= allowedPolls; })) << allowedPolls;
        EXPECT_EQ (error, analysisText::stopped);
    }

    // A poll that never asks to stop changes nothing.
    Part polled, unpolled;
    juce::String error;
    ASSERT_TRUE (analyseFile (file, polled, error, [] { return false; }));
    ASSERT_TRUE (analyseFile (file, unpolled, error));
    EXPECT_TRUE (samePart (polled, unpolled));
}

TEST (Analysis, SamplesThatAreNoNumbersCountAsSilence)
{
    auto clean = fixtures::strike (bar, 2.0, 48000.0);
    // The clean copy has real zeros at the places where the damaged one gets its NaN and
    // infinities, so equal parts mean that such samples were read as silence.
    for (size_t at : { 30000u, 30001u, 50000u, 70000u })
        clean[at] = 0.0f;
    auto damaged = clean;
    damaged[30000] = std::numeric_limits<float>::quiet_NaN();
    damaged[30001] = std::numeric_limits<float>::infinity();
    damaged[50000] = -std::numeric_limits<float>::infinity();
    damaged[70000] = std::numeric_limits<float>::quiet_NaN();

    const auto fromClean = analyseRecording ("clean.wav", fixtures::mono (clean, 48000.0));
    const auto fromDamaged = analyseRecording ("damaged.wav", fixtures::mono (damaged, 48000.0));
    ASSERT_TRUE (fromClean.ok) << fromClean.error;
    ASSERT_TRUE (fromDamaged.ok) << fromDamaged.error;
    EXPECT_TRUE (samePart (fromDamaged.part, fromClean.part));

    // Fed straight to the analysis, overflowing samples name no mode and fail like noise.
    std::vector<float> overflowing (48000, 3e38f);
    // Alternating signs close to the largest float, about 3.4e38: the difference of two neighbours
    // already overflows to infinity.
    for (size_t i = 0; i < overflowing.size(); i += 2)
        overflowing[i] = -3e38f;
    const auto a = analyseSignal (overflowing, 48000.0);
    EXPECT_FALSE (a.ok);
}
