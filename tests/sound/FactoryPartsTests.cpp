/*
 * Checks the built-in list of modal parts against a written-out table, against parts spelled out
 * number by number, against rules the stored parts must meet, and through their text form and
 * back. A part holds parallel arrays of frequency ratio, decay and amplitude per mode, plus a
 * short residue signal. The list has 37 entries: the first seven are ideals, and the thirty from
 * index 7 on pair one to one with the stored texts, so several tests rely on positions. The last
 * tests call makeIdeal directly and pin what it computes for each shape.
 */
#include "sound/FactoryParts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velk::morvast;

namespace
{

// Fundamentals are compared with EXPECT_EQ, so each literal has to convert to the very float the
// library holds.
struct Row
{
    const char* name;
    const char* kind;
    float fundamental;
    int modes;
};

// The whole list: names, kinds, order, fundamentals and mode counts.
const Row expectedRows[] = {
    { "CARDBOARD BOX", "IDEAL", 58.0f, 8 },   { "STRING", "IDEAL", 110.0f, 32 },
    { "BAR", "IDEAL", 440.0f, 12 },           { "SKIN", "IDEAL", 90.0f, 20 },
    { "PLATE", "IDEAL", 180.0f, 32 },         { "TUBE", "IDEAL", 220.0f, 16 },
    { "BELL", "IDEAL", 440.0f, 12 },
    { "DARK IRON", "METAL", 70.5382f, 32 },   { "LOW IRON", "METAL", 65.7808f, 14 },
    { "OPEN IRON", "METAL", 61.2973f, 32 },   { "HIGH IRON", "METAL", 589.6995f, 32 },
    { "STRUCK PIPE", "METAL", 60.3938f, 32 }, { "LID", "METAL", 62.3051f, 32 },
    { "GATE", "METAL", 79.8926f, 32 },        { "SHEET", "METAL", 80.3858f, 32 },
    { "ENGINE HOUSING", "MACHINES", 56.5530f, 32 }, { "GEAR", "MACHINES", 449.3052f, 32 },
    { "PLATFORM", "TRANSIT", 57.2786f, 32 },  { "CARRIAGE", "TRANSIT", 57.5093f, 32 },
    { "RAIL", "TRANSIT", 58.4075f, 32 },      { "WATER TANK", "WATER", 56.4275f, 32 },
    { "GLASS BOWL", "GLASS", 172.1408f, 32 }, { "WINE GLASS", "GLASS", 1501.4187f, 32 },
    { "GLASS RIM", "GLASS", 1314.6024f, 32 }, { "JAR", "GLASS", 169.9976f, 32 },
    { "WINDOW", "GLASS", 108.6732f, 32 },     { "BOTTLE", "GLASS", 162.4476f, 32 },
    { "THIN GLASS", "GLASS", 165.2503f, 32 }, { "FLOOR TOM", "SKIN", 84.1510f, 12 },
    { "TOM", "SKIN", 83.6415f, 17 },          { "CRATE", "WOOD", 61.8520f, 32 },
    { "BLOCK", "WOOD", 364.9129f, 22 },       { "TABLE", "WOOD", 77.1891f, 32 },
    { "DRAWER", "WOOD", 73.2486f, 32 },       { "TAUT WIRE", "WIRE", 330.5886f, 32 },
    { "LOW WIRE", "WIRE", 185.3684f, 32 },    { "THIN WIRE", "WIRE", 207.8040f, 27 },
};

// The same texts the library compiles in, to compare the text forms byte for byte.
struct StoredText
{
    const char* name;
    const char* kind;
    const char* text;
};
// Rows must stay in the order of the parts from index 7 on: the text test pairs them by position
// and uses the name only to label a failure.
const StoredText storedTexts[] = {
#include "sound/FactoryPartTexts.inc"
};

} // namespace

TEST (FactoryParts, ListHoldsEveryRowInOrder)
{
    const auto& parts = getFactoryParts();
    // Stops on a wrong count, because the loop indexes both lists with the same i.
    ASSERT_EQ (parts.size(), std::size (expectedRows));
    for (size_t i = 0; i < parts.size(); ++i)
    {
        SCOPED_TRACE (expectedRows[i].name);
        EXPECT_EQ (parts[i].name, expectedRows[i].name);
        EXPECT_EQ (parts[i].kind, expectedRows[i].kind);
        EXPECT_EQ (parts[i].part.fundamental, expectedRows[i].fundamental);
        EXPECT_EQ (parts[i].part.numModes, expectedRows[i].modes);
    }
    EXPECT_EQ (&getFactoryParts(), &parts);   // built once, the same list every time
}

TEST (FactoryParts, NineKindsInOrder)
{
    juce::StringArray kinds;
    // A kind is added only when it differs from the last one added, so a kind split into two
    // blocks would appear twice in the joined text.
    for (const auto& p : getFactoryParts())
        if (kinds.isEmpty() || kinds[kinds.size() - 1] != p.kind)
            kinds.add (p.kind);
    // Each kind is one block: the drawer's headers appear once each.
    EXPECT_EQ (kinds.joinIntoString (","), "IDEAL,METAL,MACHINES,TRANSIT,WATER,GLASS,SKIN,WOOD,WIRE");
}

TEST (FactoryParts, CardboardBoxIsWrittenOut)
{
    const auto& box = getFactoryParts()[0];
    EXPECT_EQ (box.name, "CARDBOARD BOX");
    const float ratios[] = { 1.0f, 1.52f, 2.17f, 2.61f, 3.48f, 4.9f, 6.3f, 8.1f };
    const float decays[] = { 0.42f, 0.25f, 0.17f, 0.12f, 0.08f, 0.06f, 0.05f, 0.04f };
    const float amps[] = { 1.0f, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f, 0.05f };
    ASSERT_EQ (box.part.numModes, 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (box.part.ratio[i], ratios[i]);
        EXPECT_EQ (box.part.decay[i], decays[i]);
        EXPECT_EQ (box.part.amp[i], amps[i]);
    }
    // The residue is half a sine wave over 96 samples: sample 48 is sin(pi/2) = 1 and sample 95 is
    // sin(95 pi/96), about 0.0327. Sample 96 lies just past the used length and must still read as
    // zero.
    ASSERT_EQ (box.part.residueLength, 96);
    EXPECT_EQ (box.part.residue[0], 0.0f);
    EXPECT_EQ (box.part.residue[48], std::sin (48.0f * 3.1415927f / 96.0f));
    EXPECT_NEAR (box.part.residue[48], 1.0f, 1.0e-6f);
    EXPECT_NEAR (box.part.residue[95], 0.0327f, 5.0e-4f);
    EXPECT_EQ (box.part.residue[96], 0.0f);
    EXPECT_EQ (describePart (box.part), "8 MODES  |  A#1  58 Hz  |  RINGS 0.42 s");
}

TEST (FactoryParts, FloorTomKeepsItsMeasuredModes)
{
    const auto& tom = getFactoryParts()[28];
    ASSERT_EQ (tom.name, "FLOOR TOM");
    // Columns are ratio, decay and amplitude, the order in which the text form writes each mode.
    const float modes[12][3] = {
        { 1.00000f, 1.0854f, 1.00000f }, { 2.99815f, 0.7092f, 0.01176f }, { 3.60625f, 1.5427f, 0.00374f },
        { 3.93046f, 1.5942f, 0.00359f }, { 4.82721f, 0.8724f, 0.00584f }, { 4.89540f, 0.8724f, 0.00635f },
        { 5.48420f, 1.4530f, 0.00288f }, { 6.61901f, 0.8321f, 0.00322f }, { 6.95092f, 0.7569f, 0.00297f },
        { 7.78399f, 0.7821f, 0.00182f }, { 8.04632f, 0.8446f, 0.00136f }, { 8.48522f, 0.7349f, 0.00179f } };
    EXPECT_EQ (tom.part.fundamental, 84.1510f);
    ASSERT_EQ (tom.part.numModes, 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (tom.part.ratio[i], modes[i][0]);
        EXPECT_EQ (tom.part.decay[i], modes[i][1]);
        EXPECT_EQ (tom.part.amp[i], modes[i][2]);
    }
    EXPECT_EQ (tom.part.residueLength, 2048);
    EXPECT_TRUE (toText (tom.part).startsWith (
        "v1;84.1510;12;1.00000,1.0854,1.00000 2.99815,0.7092,0.01176 3.60625,1.5427,0.00374 "));
}

TEST (FactoryParts, StoredPartsLookAnalysed)
{
    const auto& parts = getFactoryParts();
    // Skips the seven ideals, which need not meet these rules: the box, for one, has a residue of
    // 96 samples, not 2048.
    for (size_t i = 7; i < parts.size(); ++i)
    {
        const auto& p = parts[i].part;
        SCOPED_TRACE (parts[i].name);

        // A mode's weight is sqrt(decay) * amplitude, so a long quiet mode can outweigh a short
        // loud one: 4 s at 0.6 gives 1.2, while 0.25 s at 1.0 gives 0.5.
        float loudest = 0.0f, heaviest = 0.0f;
        bool hasFundamental = false;
        for (int m = 0; m < p.numModes; ++m)
        {
            if (m > 0)
            {
                EXPECT_LT (p.ratio[m - 1], p.ratio[m]);   // ascending frequency
            }
            EXPECT_GE (p.decay[m], 0.02f);
            EXPECT_LE (p.decay[m], 10.4f);                // the analysis' cap
            loudest = std::max (loudest, p.amp[m]);
            heaviest = std::max (heaviest, std::sqrt (p.decay[m]) * p.amp[m]);
            hasFundamental = hasFundamental || p.ratio[m] == 1.0f;
        }
        EXPECT_EQ (loudest, 1.0f);
        EXPECT_TRUE (hasFundamental);

        // The fundamental is the lowest strong mode at or above 55 Hz, as the analysis names it.
        for (int m = 0; m < p.numModes && p.ratio[m] < 1.0f; ++m)
            if (p.ratio[m] * p.fundamental >= 55.0f)
            {
                // Modes under the fundamental may exist if they lie below 55 Hz or weigh less than
                // a fifth of the heaviest. With a fundamental of 589.6995 Hz, ratio 0.1 is 58.97
                // Hz and gets checked, while 0.09 is 53.07 Hz and is skipped.
                EXPECT_LT (std::sqrt (p.decay[m]) * p.amp[m], 0.2f * heaviest);
            }

        // A recorded attack: 2048 samples, peak-normalised, faded over the last quarter.
        ASSERT_EQ (p.residueLength, 2048);
        float peak = 0.0f;
        for (int s = 0; s < 2048; ++s)
            peak = std::max (peak, std::abs (p.residue[s]));
        EXPECT_NEAR (peak, 1.0f, 1.0e-4f);
        // The last quarter is 512 samples. A linear fade that would reach zero one step after the
        // end leaves a factor of 1/513 on the last sample.
        EXPECT_LE (std::abs (p.residue[2047]), 1.0f / 513.0f + 1.0e-4f);
    }
}

TEST (FactoryParts, StoredTextsAreTheirOwnTextForms)
{
    // The generator writes exactly what toText writes for the part it reads back.
    const auto& parts = getFactoryParts();
    // 37 parts less the seven ideals; the offset 7 below depends on that split.
    ASSERT_EQ (std::size (storedTexts), 30u);
    for (size_t i = 0; i < std::size (storedTexts); ++i)
    {
        SCOPED_TRACE (storedTexts[i].name);
        EXPECT_EQ (toText (parts[7 + i].part), storedTexts[i].text);
    }
}

TEST (FactoryParts, EveryPartRoundTripsThroughItsTextForm)
{
    for (const auto& named : getFactoryParts())
    {
        SCOPED_TRACE (named.name);
        const auto& p = named.part;
        Part back;
        ASSERT_TRUE (fromText (toText (p), back));
        EXPECT_NEAR (back.fundamental, p.fundamental, 1.0e-4f);
        ASSERT_EQ (back.numModes, p.numModes);
        for (int m = 0; m < p.numModes; ++m)
        {
            // The tolerances follow the decimals in the text: five for ratio and amplitude, four
            // for decay and fundamental. The one for the ratio grows with its size because floats
            // get coarser.
            EXPECT_NEAR (back.ratio[m], p.ratio[m], 1.0e-5f * std::max (1.0f, p.ratio[m]));
            EXPECT_NEAR (back.decay[m], p.decay[m], 1.0e-4f);
            EXPECT_NEAR (back.amp[m], p.amp[m], 1.0e-5f);
        }
        ASSERT_EQ (back.residueLength, p.residueLength);
        for (int s = 0; s < p.residueLength; ++s)
            EXPECT_NEAR (back.residue[s], p.residue[s], 1.0f / 32767.0f);
    }
}

TEST (FactoryParts, FindFactoryPart)
{
    // The whole name has to match, case and blanks included: TOM finds 29 and not FLOOR TOM at 28,
    // while a trailing space, a prefix or a kind such as WIRE gives -1.
    const struct { const char* name; int index; } cases[] = {
        { "CARDBOARD BOX", 0 }, { "BELL", 6 }, { "FLOOR TOM", 28 }, { "TOM", 29 }, { "THIN WIRE", 36 },
        { "tom", -1 }, { "", -1 }, { "WIRE", -1 }, { "TOM ", -1 }, { "CARDBOARD", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (findFactoryPart (c.name), c.index) << c.name;
}

TEST (IdealShapes, CharacteristicValues)
{
    // The expected ratios fit a stiff string, n * sqrt(1 + 0.0004 n^2), which stretches the upper
    // modes: n = 2 gives 2.0016 and n = 32 gives 37.9925. The decays fit 3 / sqrt(n): 3, 2.12,
    // 1.73.
    const auto string = makeIdeal (Ideal::string, 110.0f);
    ASSERT_EQ (string.numModes, 32);
    EXPECT_EQ (string.fundamental, 110.0f);
    EXPECT_NEAR (string.ratio[0], 1.0002f, 1.0e-4f);
    EXPECT_NEAR (string.ratio[1], 2.0016f, 1.0e-4f);
    EXPECT_NEAR (string.ratio[2], 3.0054f, 1.0e-4f);
    EXPECT_NEAR (string.ratio[3], 4.0128f, 1.0e-4f);
    EXPECT_NEAR (string.ratio[31], 37.9925f, 1.0e-3f);
    EXPECT_NEAR (string.decay[0], 3.0f, 1.0e-3f);
    EXPECT_NEAR (string.decay[1], 2.12f, 5.0e-3f);
    EXPECT_NEAR (string.decay[2], 1.73f, 5.0e-3f);
    EXPECT_NEAR (string.amp[1], 0.5f, 1.0e-6f);

    // The ratios fit ((2i + 3) / 3)^2 for index i: 1 at i = 0, 25/9 at i = 1 and 625/9, about
    // 69.44, at i = 11.
    const auto bar = makeIdeal (Ideal::bar, 440.0f);
    ASSERT_EQ (bar.numModes, 12);
    EXPECT_EQ (bar.ratio[0], 1.0f);
    EXPECT_NEAR (bar.ratio[1], 2.7778f, 1.0e-4f);   // (5/3)^2
    EXPECT_NEAR (bar.ratio[11], (float) (625.0 / 9.0), 1.0e-3f);
    EXPECT_EQ (bar.decay[0], 2.2f);

    const auto skin = makeIdeal (Ideal::skin, 90.0f);
    ASSERT_EQ (skin.numModes, 20);
    EXPECT_EQ (skin.ratio[1], 1.594f);
    EXPECT_EQ (skin.ratio[19], 5.65f);
    EXPECT_NEAR (skin.decay[1], 0.6f / 1.594f, 1.0e-6f);

    // The ratios fit (m^2 + 1.37 n^2) / 2.37 over pairs m, n, sorted by size: (2,1) gives 5.37 /
    // 2.37 = 2.2658, (1,2) gives 6.48 / 2.37 = 2.7342 and (2,2) gives 4.
    const auto plate = makeIdeal (Ideal::plate, 180.0f);
    ASSERT_EQ (plate.numModes, 32);
    EXPECT_EQ (plate.ratio[0], 1.0f);
    EXPECT_NEAR (plate.ratio[1], 2.2658f, 1.0e-4f);
    EXPECT_NEAR (plate.ratio[2], 2.7342f, 1.0e-4f);
    EXPECT_NEAR (plate.ratio[3], 4.0f, 1.0e-5f);
    EXPECT_NEAR (plate.ratio[4], 4.3755f, 1.0e-4f);
    EXPECT_NEAR (plate.ratio[30], 27.5612f, 1.0e-3f);
    EXPECT_NEAR (plate.ratio[31], 31.3587f, 1.0e-3f);
    for (int i = 1; i < 32; ++i)
        EXPECT_LE (plate.ratio[i - 1], plate.ratio[i]);

    const auto tube = makeIdeal (Ideal::tube, 220.0f);
    ASSERT_EQ (tube.numModes, 16);
    EXPECT_EQ (tube.ratio[15], 31.0f);
    EXPECT_NEAR (tube.amp[1], 0.435f, 1.0e-3f);
    EXPECT_NEAR (tube.amp[2], 0.268f, 1.0e-3f);
    EXPECT_NEAR (tube.amp[15], 0.0359f, 1.0e-4f);

    const auto bell = makeIdeal (Ideal::bell, 440.0f);
    ASSERT_EQ (bell.numModes, 12);
    // The bell's first mode lies an octave under the named fundamental, at 220 Hz for 440, and
    // rings longer than the next one.
    EXPECT_EQ (bell.ratio[0], 0.5f);
    EXPECT_NEAR (bell.decay[0], 6.83f, 5.0e-3f);
    EXPECT_EQ (bell.decay[1], 5.0f);
    EXPECT_EQ (bell.ratio[11], 8.215f);
}

TEST (IdealShapes, CommonShapeOfEveryIdeal)
{
    // The shapes are the enum values 0 to 5; adding one means changing this bound and the
    // unknown-shape test below.
    for (int s = 0; s < 6; ++s)
    {
        SCOPED_TRACE (s);
        const auto p = makeIdeal ((Ideal) s, 123.0f);
        EXPECT_EQ (p.fundamental, 123.0f);
        EXPECT_EQ (p.amp[0], 1.0f);
        for (int i = 0; i < p.numModes; ++i)
        {
            EXPECT_GE (p.decay[i], 0.02f);
            EXPECT_LE (p.decay[i], 30.0f);
        }
        for (int i = p.numModes; i < Part::maxModes; ++i)
            EXPECT_EQ (p.ratio[i], 0.0f);
        // The residue rises to 1 at sample 24, a quarter of the way in, and dips to -0.4 at sample
        // 72, back at zero by the end.
        ASSERT_EQ (p.residueLength, 96);
        EXPECT_EQ (p.residue[0], 0.0f);
        EXPECT_NEAR (p.residue[24], 1.0f, 1.0e-6f);
        EXPECT_NEAR (p.residue[72], -0.4f, 1.0e-6f);
        EXPECT_EQ (p.residue[96], 0.0f);
    }
}

TEST (IdealShapes, UnknownShapeHasNoModes)
{
    // Values outside 0 to 5 give a part without modes, yet the fundamental and residue are still
    // filled in, so only numModes tells that the shape was unknown.
    for (int s : { -1, 6, 1000 })
    {
        const auto p = makeIdeal ((Ideal) s, 77.0f);
        EXPECT_EQ (p.fundamental, 77.0f);
        EXPECT_EQ (p.numModes, 0);
        EXPECT_EQ (p.ratio[0], 0.0f);
        EXPECT_EQ (p.residueLength, 96);
        EXPECT_NEAR (p.residue[24], 1.0f, 1.0e-6f);
    }
}
