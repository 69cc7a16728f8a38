/*
 * Checks the Draft that presets are written with: a name, a category, parameter values, part names
 * and a pattern, all starting from defaults. Helpers then change it step by step, with row()
 * turning letters into velocities, setParts() naming a pad's bodies, apply() storing settings and
 * keysBuild() returning a finished draft. The tests compare the whole value table or pattern with
 * an expected copy, so a helper that writes outside its own slots fails too.
 */
#include <gtest/gtest.h>

#include "processor/PresetDraft.h"

using namespace velk::morvast;
using namespace velk::morvast::factory;

namespace
{
    // A pattern whose every lane holds a value of its own, so a change anywhere shows.
    Pattern markedPattern()
    {
        Pattern p;
        for (int r = 0; r < Pattern::numRows; ++r)
        {
            p.rowLength[r] = 9;
            for (int s = 0; s < Pattern::numSteps; ++s)
            {
                // 0.31 is none of the velocities that letters produce (0.95, 0.72, 0.42 and 0), so
                // a step that row() failed to rewrite can be told apart.
                p.velocity[r][s] = 0.31f;
                p.position[r][s] = 0.25f;
                p.chance[r][s] = 0.5f;
                p.pitch[r][s] = 3.0f;
            }
        }
        return p;
    }
}

TEST (PresetDraft, StartsFromTheTableDefaultsTheFirstPartAndAnEmptyPattern)
{
    const Draft d ("NAME", "KITS");

    EXPECT_EQ (d.name, "NAME");
    EXPECT_EQ (d.category, "KITS");
    EXPECT_EQ (d.values, defaultValues());
    for (const auto& part : d.partNames)
        EXPECT_EQ (part, "CARDBOARD BOX");
    EXPECT_TRUE (d.pattern == Pattern());
}

// One input for row() with the result it should leave: the row's length and its leading
// velocities.
struct RowCase
{
    const char* letters;
    int length;
    std::vector<float> firstSteps;   // the steps not listed are 0
};

TEST (PresetDraft, RowSetsLengthAndVelocitiesFromLetters)
{
    // X gives 0.95, x 0.72 and - 0.42; other characters are silent but still take up a step, so
    // "-. aZ0X" is 7 steps long. The length never falls below 1, even for an empty text.
    const RowCase cases[] = {
        { "", 1, {} },
        { "X", 1, { 0.95f } },
        { "x.x", 3, { 0.72f, 0.0f, 0.72f } },
        { "Xx-", 3, { 0.95f, 0.72f, 0.42f } },
        { "-. aZ0X", 7, { 0.42f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.95f } },
        // Letters after the 16th are ignored.
        { "x..............-XXXX", 16, { 0.72f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.42f } },
        { "xxxxxxxxxxxxxxxx", 16, std::vector<float> (16, 0.72f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("letters \"") + c.letters + "\"");
        Draft d ("T", "KITS");
        d.row (3, c.letters);

        EXPECT_EQ (d.pattern.rowLength[3], c.length);
        for (int s = 0; s < Pattern::numSteps; ++s)
        {
            const float expected = s < (int) c.firstSteps.size() ? c.firstSteps[(size_t) s] : 0.0f;
            EXPECT_FLOAT_EQ (d.pattern.velocity[3][s], expected) << "step " << s + 1;
        }
    }
}

TEST (PresetDraft, RowTouchesOnlyTheVelocitiesAndLengthOfItsRow)
{
    Draft d ("T", "KITS");
    d.pattern = markedPattern();

    Draft& same = d.row (5, "X.x");
    EXPECT_EQ (&same, &d);

    // Steps after the last letter are cleared rather than left at 0.31, while position, chance and
    // pitch keep their marks even on the rewritten row.
    Pattern expected = markedPattern();
    expected.rowLength[5] = 3;
    for (int s = 0; s < Pattern::numSteps; ++s)
        expected.velocity[5][s] = 0.0f;
    expected.velocity[5][0] = 0.95f;
    expected.velocity[5][2] = 0.72f;

    EXPECT_TRUE (d.pattern == expected);
    EXPECT_EQ (d.values, defaultValues());
}

TEST (PresetDraft, RowReplacesEarlierLettersAndIgnoresRowsOutOfRange)
{
    Draft d ("T", "KITS");
    // The second call must wipe the 15 steps that the first one filled beyond its single letter.
    d.row (0, "XXXXXXXXXXXXXXXX").row (0, "-");

    EXPECT_EQ (d.pattern.rowLength[0], 1);
    EXPECT_FLOAT_EQ (d.pattern.velocity[0][0], 0.42f);
    for (int s = 1; s < Pattern::numSteps; ++s)
        EXPECT_EQ (d.pattern.velocity[0][s], 0.0f);

    const Pattern before = d.pattern;
    // Rows -1 and 8 lie just outside the pattern and are skipped without breaking the chain. A
    // null text acts like an empty one and sets the length to 1.
    d.row (-1, "XXXX").row (8, "XXXX").row (2, nullptr);
    Pattern expected = before;
    expected.rowLength[2] = 1;
    EXPECT_TRUE (d.pattern == expected);
}

TEST (PresetDraft, KeysBuildMakesAOnePadPresetPlayedChromatically)
{
    const auto d = keysBuild ("NAME", "BELL", 4, 0.8f, 0.3f, 0.9f);

    auto expected = defaultValues();
    expected[playMode] = 1.0f;
    // Pad 0 stays switched on by its default; the other pads are turned off. The bare enumerators
    // below index pad 0's slots.
    for (int p = 1; p < numPads; ++p)
        expected[(size_t) padIndex (p, on)] = 0.0f;
    expected[striker] = 4.0f;
    expected[aSize] = 1.0f;
    expected[aDecay] = 0.8f;
    expected[aMaterial] = 0.3f;
    expected[hard] = 0.9f;
    expected[hand] = 0.45f;

    EXPECT_EQ (d.name, "NAME");
    EXPECT_EQ (d.category, "BUILDS");
    EXPECT_EQ (d.values, expected);
    // Both bodies of pad 0 get the part; the rest keep the default name.
    EXPECT_EQ (d.partNames[0], "BELL");
    EXPECT_EQ (d.partNames[1], "BELL");
    for (size_t i = 2; i < d.partNames.size(); ++i)
        EXPECT_EQ (d.partNames[i], "CARDBOARD BOX");
    EXPECT_TRUE (d.pattern == Pattern());
}

TEST (PresetDraft, PartsTextNamesOneOrTwoBodies)
{
    Draft d ("T", "KITS");
    setParts (d, 2, "LID");
    setParts (d, 5, "GATE / SHEET");

    // Part names are stored in pairs, at pad * 2 + body: pad 2 owns 4 and 5, pad 5 owns 10 and 11.
    // A single name fills both bodies, and " / " splits the text between them.
    EXPECT_EQ (d.partNames[4], "LID");
    EXPECT_EQ (d.partNames[5], "LID");
    EXPECT_EQ (d.partNames[10], "GATE");
    EXPECT_EQ (d.partNames[11], "SHEET");
    EXPECT_EQ (d.partNames[3], "CARDBOARD BOX");
}

TEST (PresetDraft, SettingsReachThePadOrTheGlobalsAndLabelsBecomeIndices)
{
    Draft d ("T", "KITS");
    apply (d, 3, { { level, 0.2f }, { wire, "BUZZ" }, { spaceType, "SHIMMER" }, { echoTime, "1/4." } });

    // The pad number matters for level and wire only; spaceType and echoTime go to their global
    // slots. Labels are stored as their index in the parameter's list, so BUZZ becomes 2.
    auto expected = defaultValues();
    expected[(size_t) padIndex (3, level)] = 0.2f;
    expected[(size_t) padIndex (3, wire)] = 2.0f;
    expected[spaceType] = 4.0f;
    expected[echoTime] = 7.0f;
    EXPECT_EQ (d.values, expected);

    EXPECT_EQ (labelIndex (striker, "TOUCH"), 6);
    // A full index works as well as a bare pad parameter: pad 7's striker uses the same labels as
    // pad 0's.
    EXPECT_EQ (labelIndex (padIndex (7, striker), "HIT"), 0);
}
