/*
 * Checks how a Part is written by toText, read by fromText and summed up by describePart. Tests
 * pass a built Part or a literal text through these functions and compare results, so a change of
 * format or limit shows here. Bad input must either be refused with the target untouched or give a
 * record within the limits in expectSane. Each test builds its own Parts and shares no state.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "sound/Part.h"

using namespace velk::morvast;

namespace
{
// Ratio, decay and amp of the single mode are all 1, and other fields keep their defaults. For
// more modes, raise numModes and fill the slots from index 1.
Part oneMode (float fundamental = 220.0f)
{
    Part p;
    p.fundamental = fundamental;
    p.numModes = 1;
    p.ratio[0] = p.decay[0] = p.amp[0] = 1.0f;
    return p;
}

// The ASSERTs on the two counts stand before the loops they bound, so a bad count ends the helper
// before it can index past an array. They leave only this helper, not the calling test.
void expectSane (const Part& p)
{
    EXPECT_TRUE (std::isfinite (p.fundamental));
    EXPECT_GE (p.fundamental, 8.0f);
    EXPECT_LE (p.fundamental, 20000.0f);
    ASSERT_GE (p.numModes, 1);
    ASSERT_LE (p.numModes, 32);
    for (int i = 0; i < p.numModes; ++i)
    {
        // Phrased as comparisons that must hold, so a NaN fails too: comparing with NaN gives
        // false.
        EXPECT_TRUE (p.ratio[i] >= 0.01f && p.ratio[i] <= 400.0f) << p.ratio[i];
        EXPECT_TRUE (p.decay[i] >= 0.02f && p.decay[i] <= 30.0f) << p.decay[i];
        EXPECT_TRUE (p.amp[i] >= 0.0f && p.amp[i] <= 1.0f) << p.amp[i];
    }
    ASSERT_GE (p.residueLength, 0);
    ASSERT_LE (p.residueLength, 2048);
    for (int i = 0; i < p.residueLength; ++i)
        EXPECT_TRUE (p.residue[i] >= -1.0f && p.residue[i] <= 1.0f);
}
} // namespace

TEST (PartText, ExactTexts)
{
    // Semicolons split version, fundamental (four decimals), mode count, modes and residue. A mode
    // is ratio, decay and amp to 5, 4 and 5 decimals, with a space before the next mode.
    EXPECT_EQ (toText (oneMode()), "v1;220.0000;1;1.00000,1.0000,1.00000;0.");
    EXPECT_EQ (toText (Part()), "v1;220.0000;0;;0.");

    Part p = oneMode (58.0f);
    p.numModes = 2;
    p.ratio[1] = 1.52f;
    p.decay[1] = 0.42f;
    p.amp[1] = 0.6f;
    EXPECT_EQ (toText (p), "v1;58.0000;2;1.00000,1.0000,1.00000 1.52000,0.4200,0.60000;0.");

    Part up = oneMode();
    up.residueLength = 1;
    up.residue[0] = 1.0f;
    EXPECT_TRUE (toText (up).endsWith (";2.++G"));
    up.residue[0] = -1.0f;
    EXPECT_TRUE (toText (up).endsWith (";2.A.H"));
    up.residue[0] = -3.0f;   // beyond ±1 is limited to ±32767, never −32768
    EXPECT_TRUE (toText (up).endsWith (";2.A.H"));

    Part full = oneMode();
    full.residueLength = 2048;
    const auto residue = toText (full).fromLastOccurrenceOf (";", false, false);
    EXPECT_TRUE (residue.startsWith ("4096."));
    // 2048 samples make 4096 bytes, or 32768 bits. At six bits a character that takes 5462
    // characters, after the five of "4096.".
    EXPECT_EQ (residue.length(), 5 + 5462);
}

TEST (PartText, RoundTrip)
{
    Part p;
    p.fundamental = 123.456f;
    p.numModes = 32;
    // Values stay inside the reader's limits (ratio 0.5 to 42.97, decay 0.05 to 9.35, amp 1 to
    // 1/32), so differences come from rounding and not from clamping.
    for (int i = 0; i < 32; ++i)
    {
        p.ratio[i] = 0.5f + 1.37f * (float) i;
        p.decay[i] = 0.05f + 0.3f * (float) i;
        p.amp[i] = 1.0f / (float) (i + 1);
    }
    p.residueLength = 2048;
    for (int i = 0; i < 2048; ++i)
        p.residue[i] = std::sin ((float) i * 0.1f) * std::exp (-(float) i / 500.0f);

    Part back;
    ASSERT_TRUE (fromText (toText (p), back));
    // The tolerances for the decimal fields are one unit of the last decimal written, which is
    // twice the largest rounding error.
    EXPECT_NEAR (back.fundamental, p.fundamental, 1e-4);
    ASSERT_EQ (back.numModes, 32);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_NEAR (back.ratio[i], p.ratio[i], 1e-5);
        EXPECT_NEAR (back.decay[i], p.decay[i], 1e-4);
        EXPECT_NEAR (back.amp[i], p.amp[i], 1e-5);
    }
    ASSERT_EQ (back.residueLength, 2048);
    for (int i = 0; i < 2048; ++i)
        EXPECT_NEAR (back.residue[i], p.residue[i], 1.0 / 32767.0);

    // A second trip is exact: the text is a fixed point.
    EXPECT_EQ (toText (back), toText (p));
}

TEST (PartText, ReadingClampsToRanges)
{
    Part p = oneMode (2.0f);
    p.ratio[0] = 1000.0f;
    p.decay[0] = 0.001f;
    Part back;
    ASSERT_TRUE (fromText (toText (p), back));
    EXPECT_EQ (back.fundamental, 8.0f);
    EXPECT_EQ (back.ratio[0], 400.0f);
    EXPECT_EQ (back.decay[0], 0.02f);
}

TEST (PartText, ReaderCases)
{
    struct Case { const char* text; bool ok; int modes; float fundamental; int residue; };
    // The stated mode count is not trusted: 5 with one entry gives one mode. An entry without
    // three fields, such as x, is skipped, and a text left with no mode is refused, even the one
    // toText writes for a default Part. The version must match exactly. An unreadable fundamental
    // becomes 8, and a residue without a dot counts as empty.
    const Case cases[] = {
        { "v1;220.0000;0;;0.", false, 0, 0, 0 },
        { "v1;100.0000;5;1.00000,1.0000,1.00000;0.", true, 1, 100.0f, 0 },
        { "v1;100;1;2,3", false, 0, 0, 0 },
        { "v1;100;1;2,3,4 x 5,6,7", true, 2, 100.0f, 0 },
        { "V1;100;1;1,1,1", false, 0, 0, 0 },
        { "v2;100;1;1,1,1", false, 0, 0, 0 },
        { " v1;100;1;1,1,1", false, 0, 0, 0 },
        { "v1;abc;1;1,1,1", true, 1, 8.0f, 0 },
        { "v1;220;1;1,1,1", true, 1, 220.0f, 0 },
        { "v1;220;1;1,1,1;nodot", true, 1, 220.0f, 0 },
        { "v1;220;1;1,1,1;2.++G;extra;pieces", true, 1, 220.0f, 1 },
        { "v1;220;1;1,1,1;3.++G", true, 1, 220.0f, 2 },
        { "v1;220;1", false, 0, 0, 0 },
        { "", false, 0, 0, 0 },
        { "v1;;;", false, 0, 0, 0 },
        { "v1;220;1;  1,1,1  ", true, 1, 220.0f, 0 },
    };
    for (const auto& c : cases)
    {
        Part target = oneMode (333.0f);
        // No case expects 7 modes or 333 Hz, so these values reveal a write to the target by a
        // refused read.
        target.numModes = 7;
        const bool ok = fromText (c.text, target);
        EXPECT_EQ (ok, c.ok) << c.text;
        if (ok)
        {
            EXPECT_EQ (target.numModes, c.modes) << c.text;
            EXPECT_EQ (target.fundamental, c.fundamental) << c.text;
            EXPECT_EQ (target.residueLength, c.residue) << c.text;
        }
        else
        {
            EXPECT_EQ (target.numModes, 7) << "target untouched: " << c.text;
            EXPECT_EQ (target.fundamental, 333.0f);
        }
    }

    // An odd final byte yields one last sample of 0.
    Part odd;
    ASSERT_TRUE (fromText ("v1;220;1;1,1,1;3.++G", odd));
    EXPECT_EQ (odd.residue[0], 1.0f);
    EXPECT_EQ (odd.residue[1], 0.0f);
}

TEST (PartText, ThirtyThreeEntriesGiveThirtyTwoModes)
{
    juce::String modes;
    for (int i = 0; i < 33; ++i)
        modes << (i ? " " : "") << juce::String (i + 1) << ",1,1";
    Part p;
    ASSERT_TRUE (fromText ("v1;100;33;" + modes, p));
    EXPECT_EQ (p.numModes, 32);
    EXPECT_EQ (p.ratio[31], 32.0f);
}

// An exponent too long for an int reads as missing (0, then the least of each range), never as the
// 10 the framework's number reader made of it; a huge finite number clamps to the most.
TEST (PartText, HugeExponentsReadAsMissingNeverAsTen)
{
    struct Case { const char* number; float fundamental, ratio, decay, amp; };
    // 4294967297 is 2^32 + 1 and would wrap to 1 in a 32-bit int, making the number 10. 1e400 has
    // a short exponent but exceeds a double, so it counts as missing too. Leading zeros do no
    // harm: 1e0000000000001 is a true 10, and only amp clamps it.
    const Case cases[] = {
        { "1e4294967297",    8.0f, 0.01f, 0.02f, 0.0f },
        { "1e4294967296",    8.0f, 0.01f, 0.02f, 0.0f },
        { "1e+4294967297",   8.0f, 0.01f, 0.02f, 0.0f },
        { "-1e4294967297",   8.0f, 0.01f, 0.02f, 0.0f },
        { "9e2147483648",    8.0f, 0.01f, 0.02f, 0.0f },
        { "1e400",           8.0f, 0.01f, 0.02f, 0.0f },
        { "1e-4294967297",   8.0f, 0.01f, 0.02f, 0.0f },
        { "1e300",           20000.0f, 400.0f, 30.0f, 1.0f },
        { "1e0000000000001", 10.0f, 10.0f, 10.0f, 1.0f },
        { "5e-1",            8.0f, 0.5f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        const juce::String n (c.number);
        Part p;
        ASSERT_TRUE (fromText ("v1;" + n + ";1;" + n + "," + n + "," + n, p));
        EXPECT_EQ (p.fundamental, c.fundamental);
        EXPECT_EQ (p.ratio[0], c.ratio);
        EXPECT_EQ (p.decay[0], c.decay);
        EXPECT_EQ (p.amp[0], c.amp);
    }
}

TEST (PartText, HostileTextsNeverBreakTheRecord)
{
    // 16000 characters carry 12000 bytes, enough for the 9000 stated, so 4500 samples are present
    // and must be cut to 2048.
    const juce::String oversized = "v1;220;1;1,1,1;9000." + juce::String::repeatedString ("++++", 4000);
    const char* cases[] = {
        "v1;nan;1;nan,nan,nan",
        "v1;inf;1;inf,-inf,inf",
        "v1;-inf;1;1e40,1e-40,-1e40",
        "v1;1e300;1;-5,-5,-5",
        "v1;220;1;1,1,1;-1.AAAA",
        "v1;220;1;1,1,1;200000000.",
        "v1;220;1;1,1,1;99999999999999999999999.AAAA",
        "v1;220;1;1,1,1;.AAAA",
        "v1;220;1;1,1,1;abc.AAAA",
        "v1;220;1;1,1,1;4.\xff\xfe~~~~",
        "v1;220;1;,,, ,, 1,,1 nan,1,1",
    };
    for (const char* text : cases)
    {
        Part p;
        if (fromText (juce::String::fromUTF8 (text), p))
            expectSane (p);
    }

    Part big;
    ASSERT_TRUE (fromText (oversized, big));
    expectSane (big);
    EXPECT_EQ (big.residueLength, 2048);

    Part neg;
    ASSERT_TRUE (fromText ("v1;220;1;1,1,1;-1.AAAA", neg));
    EXPECT_EQ (neg.residueLength, 0);
    Part nanPart;
    ASSERT_TRUE (fromText ("v1;nan;1;nan,nan,nan", nanPart));
    EXPECT_EQ (nanPart.fundamental, 8.0f);
    EXPECT_EQ (nanPart.ratio[0], 0.01f);
    EXPECT_EQ (nanPart.amp[0], 0.0f);
}

TEST (PartText, Describe)
{
    EXPECT_EQ (describePart (Part()), "0 MODES  |  A3  220 Hz  |  RINGS 0.00 s");

    Part box = oneMode (58.0f);
    box.numModes = 8;
    // Only mode 3 rings for 0.42 s, so the summary must search for the longest decay, not take the
    // first.
    for (int i = 0; i < 8; ++i)
        box.decay[i] = i == 3 ? 0.42f : 0.1f;
    EXPECT_EQ (describePart (box), "8 MODES  |  A#1  58 Hz  |  RINGS 0.42 s");

    Part long_ = oneMode (261.63f);
    long_.decay[0] = 2.345f;
    EXPECT_EQ (describePart (long_), "1 MODES  |  C4  262 Hz  |  RINGS 2.3 s");

    // Below C0 the octave numbers go negative, with floor division for the note.
    EXPECT_EQ (describePart (oneMode (8.0f)), "1 MODES  |  C-1  8 Hz  |  RINGS 1.0 s");
    EXPECT_EQ (describePart (oneMode (4.0f)), "1 MODES  |  C-2  4 Hz  |  RINGS 1.0 s");
    // With A4 as note 69, 7.5 Hz rounds to note −1. Floor division by 12 gives −1, hence octave −2
    // and remainder 11, a B; truncation would give octave −1.
    EXPECT_EQ (describePart (oneMode (7.5f)), "1 MODES  |  B-2  8 Hz  |  RINGS 1.0 s");
}

TEST (PartText, SafeForBrokenRecords)
{
    for (float f : { 0.0f, -440.0f, std::nanf (""), INFINITY, -INFINITY, 1e30f })
    {
        Part p = oneMode (f);
        p.numModes = 1000;        // clamped before any loop
        p.residueLength = -20;
        const auto summary = describePart (p);
        EXPECT_TRUE (summary.startsWith ("32 MODES  |  ")) << summary;
        const auto text = toText (p);
        EXPECT_TRUE (text.endsWith (";0.")) << text;
    }
}
