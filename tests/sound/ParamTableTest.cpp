/*
 * Guards the fixed parameter table that getParamSpec serves by index: the number of each kind,
 * ids, ranges, defaults and names, and the texts shown for values. The indices fit eight blocks of
 * 33 pad parameters, 0 to 263, followed by shared ones up to 289. Inserting an entry shifts those
 * after it, so the literal indices here have to move along.
 */
#include <gtest/gtest.h>

#include "sound/ParamTable.h"

using namespace velk::morvast;

TEST (ParamTable, CountsByKind)
{
    // Kind is used directly as an array index, so its values must lie within 0 to 3. The four
    // counts below add up to 290.
    int counts[4] {};
    for (int i = 0; i < numParams; ++i)
        ++counts[getParamSpec (i).kind];

    EXPECT_EQ (counts[ParamSpec::Float], 211);
    EXPECT_EQ (counts[ParamSpec::Int], 8);
    EXPECT_EQ (counts[ParamSpec::Bool], 46);
    EXPECT_EQ (counts[ParamSpec::Choice], 25);
}

TEST (ParamTable, IdsAreUniqueAndDefaultsInRange)
{
    std::set<juce::String> ids;
    for (int i = 0; i < numParams; ++i)
    {
        const auto& s = getParamSpec (i);
        EXPECT_TRUE (ids.insert (s.id).second) << s.id;
        EXPECT_GE (s.defaultValue, s.min) << s.id;
        EXPECT_LE (s.defaultValue, s.max) << s.id;
        // A choice keeps the index of its option as its value, so max is the last valid index into
        // choices.
        if (s.kind == ParamSpec::Choice)
            EXPECT_EQ ((int) s.max, s.choices.size() - 1) << s.id;
        else
            EXPECT_TRUE (s.choices.isEmpty()) << s.id;
    }
}

TEST (ParamTable, IndexIsClamped)
{
    // Index 290 is one past the end. Comparing addresses shows that a clamped call returns the
    // table's own last entry, not a copy.
    EXPECT_EQ (getParamSpec (-1).id, "p1On");
    EXPECT_EQ (getParamSpec (290).id, "vaivenPadY");
    EXPECT_EQ (getParamSpec (1000).id, "vaivenPadY");
    EXPECT_EQ (&getParamSpec (1000), &getParamSpec (289));
}

TEST (ParamTable, NamedEntries)
{
    // 67 is 2 * 33 + 1, the second slot of pad 3; 263 below is 7 * 33 + 32, the last slot of pad
    // 8.
    const auto& level3 = getParamSpec (67);
    EXPECT_EQ (level3.id, "p3Level");
    EXPECT_EQ (level3.name, "3 LEVEL");
    EXPECT_EQ (level3.kind, ParamSpec::Float);
    EXPECT_EQ (level3.min, 0.0f);
    EXPECT_EQ (level3.max, 1.0f);
    EXPECT_EQ (level3.defaultValue, 0.75f);

    EXPECT_EQ (getParamSpec (263).id, "p8Glide");
    EXPECT_EQ (getParamSpec (263).name, "8 GLIDE");
    // The accented letter is two UTF-8 bytes, so the literal has to be marked as UTF-8 to compare
    // equal.
    EXPECT_EQ (getParamSpec (vaivenOn).name, juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N")));
    EXPECT_EQ (getParamSpec (output).centre, 0.0f);
    EXPECT_EQ (getParamSpec (tempo).centre, 110.0f);
}

TEST (ParamTable, EveryPadBlockMatchesPadOne)
{
    for (int p = 1; p < numPads; ++p)
        for (int slot = 0; slot < paramsPerPad; ++slot)
        {
            const auto& a = getParamSpec (slot);
            const auto& b = getParamSpec (padIndex (p, slot));
            // Cuts the pad number off pad one's texts and puts in the current one: for p = 2,
            // p1Level becomes p3Level and 1 LEVEL becomes 3 LEVEL.
            EXPECT_EQ (b.id, "p" + juce::String (p + 1) + a.id.substring (2));
            EXPECT_EQ (b.name, juce::String (p + 1) + a.name.substring (1));
            EXPECT_EQ (a.kind, b.kind);
            EXPECT_EQ (a.min, b.min);
            EXPECT_EQ (a.max, b.max);
            EXPECT_EQ (a.defaultValue, b.defaultValue);
            EXPECT_EQ (a.unit, b.unit);
            EXPECT_EQ (a.centre, b.centre);
            EXPECT_EQ (a.choices, b.choices);
        }
}

TEST (ParamTable, ChoiceDefaults)
{
    struct Case { int index; const char* label; int defaultIndex; };
    const Case cases[] = {
        { echoTime, "1/8.", 5 }, { vaivenTideRate, "4 BARS", 4 }, { vaivenCrossing, "1 BAR", 4 },
        { seqRate, "1/16", 1 }, { spaceType, "ROOM", 1 }, { playMode, "KIT", 0 }, { striker, "HIT", 0 },
    };
    for (const auto& c : cases)
    {
        const auto& s = getParamSpec (c.index);
        EXPECT_EQ ((int) s.defaultValue, c.defaultIndex) << s.id;
        EXPECT_EQ (s.choices[(int) s.defaultValue], c.label) << s.id;
    }
}

TEST (ParamTable, ModuleWords)
{
    struct Case { int index; const char* word; };
    // Pad slots repeat every 33, so 39 is slot 6 and 65 is slot 32. The index is not clamped here:
    // -1 gives an empty word, where clamping to 0 would give PAD.
    const Case cases[] = {
        { 0, "PAD" }, { 5, "PAD" }, { 39, "STRIKER" }, { 17, "BODY" }, { 18, "WIRE" }, { 25, "BODY" },
        { 62, "DAMPER" }, { 65, "STRIKER" }, { 264, "PLAY" }, { 267, "PLAY" }, { 268, "CASE" }, { 277, "CASE" },
        { 278, "" }, { 289, "" }, { 290, "" }, { -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (partOf (c.index), c.word) << c.index;
}

TEST (ParamTable, ValueTexts)
{
    struct Case { int index; float value; const char* text; };
    // The sign is chosen before rounding, so pan 0.004 reads +0. The change from ms to s is too,
    // so 999.6 reads 1000 ms. Halves go to the even number: 12.5 gives 12 and 13.5 gives 14.
    const Case cases[] = {
        { pan, -1.0f, "-100" }, { pan, 0.0f, "0" }, { pan, 0.5f, "+50" }, { pan, 0.004f, "+0" },
        { level, 0.75f, "75%" }, { level, 0.0f, "0%" }, { swing, 0.6f, "60%" },
        { tempo, 100.0f, "100.0 BPM" }, { output, -24.0f, "-24.0 dB" }, { output, 6.0f, "6.0 dB" },
        { strTime, 300.0f, "300 ms" }, { strTime, 999.6f, "1000 ms" }, { strTime, 1000.0f, "1.00 s" },
        { strTime, 1500.0f, "1.50 s" }, { strTime, 4000.0f, "4.00 s" },
        { glide, 12.5f, "12 ms" }, { glide, 13.5f, "14 ms" },
        { tune, 24.0f, "+24.00 st" }, { tune, 0.0f, "0.00 st" }, { tune, -3.5f, "-3.50 st" },
        { aDecay, 0.05f, "0.05x" }, { aSize, 1.0f, "1.00x" }, { aSize, 0.25f, "0.25x" },
        { spaceDecay, 1.8f, "1.80 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (getParamSpec (c.index), c.value), c.text) << getParamSpec (c.index).id << " " << c.value;

    // A spec with nothing but a range set falls back to two decimals.
    ParamSpec plain;
    plain.min = 0.0f;
    plain.max = 10.0f;
    EXPECT_EQ (valueText (plain, 2.5f), "2.50");
}
