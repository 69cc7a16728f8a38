/*
 * Pins the factory preset list to written-out expectations: its order, its shared conventions and
 * the exact values of selected presets. Each test fetches the list from getFactoryPresets() and
 * compares it with the programs table, the parameter specs or a fresh draft. The helpers
 * expectValues and expectRow turn a short list of changes, or a string of letters, into a check of
 * all parameters or a whole row, so an unlisted difference fails too. Several tests address
 * presets by index, so the order of the list matters as much as its content.
 */
#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "sound/FactoryParts.h"

#include "processor/FactoryPresets.h"
#include "processor/PresetDraft.h"

using namespace velk::morvast;

namespace
{
    // The names of the 37 factory parts, in list order. Stands in for the factory parts list
    // until both live in one tree; then this becomes a lookup among the factory parts.
    bool isFactoryPartName (const juce::String& name)
    {
        // Any index from 0 up counts as found; a negative result means that no part has this name.
        return findFactoryPart (name) >= 0;
    }

    // The match is exact and case-sensitive, and the first preset with the name wins. The
    // reference points into the shared list, so callers can hold it without a copy.
    const Preset& presetNamed (const juce::String& name)
    {
        const auto& list = getFactoryPresets();
        const auto it = std::find_if (list.begin(), list.end(), [&] (const Preset& p) { return p.name == name; });
        // An unknown name throws, which fails the calling test with that name in the message
        // instead of dereferencing the end iterator.
        if (it == list.end())
            throw std::runtime_error ("no preset " + name.toStdString());
        return *it;
    }

    using Changes = std::vector<std::pair<int, float>>;

    // Compares every value with the table default, except the listed changes.
    void expectValues (const Preset& preset, const Changes& changes)
    {
        // Starting from the defaults makes the check complete: a parameter that a preset changes
        // but the caller doesn't list is reported as a mismatch. Changes are applied in order, so
        // when an index is listed twice the later value counts.
        auto expected = defaultValues();
        for (const auto& [index, value] : changes)
            expected[(size_t) index] = value;

        // EXPECT rather than ASSERT lets one run report every wrong value of the preset, each with
        // its parameter id.
        for (int i = 0; i < numParams; ++i)
            EXPECT_FLOAT_EQ (preset.values[(size_t) i], expected[(size_t) i]) << preset.name << " " << getParamSpec (i).id;
    }

    // Checks a row's length and all its step velocities against a string with one letter per step.
    // The row is counted from 0 here but from 1 in the messages.
    void expectRow (const Preset& preset, int row, const char* letters)
    {
        const auto text = juce::String (letters);
        // The text's length is the row's expected length, held between 1 and 16: "..x....." asks
        // for 8, and an empty string would ask for 1.
        EXPECT_EQ (preset.pattern.rowLength[row], std::clamp (text.length(), 1, 16)) << preset.name << " row " << row + 1;
        for (int s = 0; s < Pattern::numSteps; ++s)
        {
            // Steps past the end of the text are expected to be silent, so a row of 8 letters must
            // hold no leftover velocity from its ninth step on.
            const auto c = s < text.length() ? text[s] : '.';
            // A capital X is the loudest strike, x a medium one and - a soft one; any other
            // character, the dot included, is a rest.
            const float expected = c == 'X' ? 0.95f : c == 'x' ? 0.72f : c == '-' ? 0.42f : 0.0f;
            EXPECT_FLOAT_EQ (preset.pattern.velocity[row][s], expected) << preset.name << " row " << row + 1 << " step " << s + 1;
        }
    }

    // Takes the pad number counted from 1, as in the tables below, while padIndex counts from 0:
    // pad (2, on) is padIndex (1, on). Pad one's values are also reached by the bare slot, as in
    // values[striker].
    constexpr int pad (int number, int slot) { return padIndex (number - 1, slot); }

    // Name and category of each program in list order. The index ranges used further down follow
    // from this order: INIT is 0, the kits 1 to 10, the builds 11 to 26, the wired ones 27 to 32
    // and the bowed ones 33 to 38. Inserting or moving a program means changing those indices as
    // well.
    const std::pair<const char*, const char*> programs[] = {
        { "INIT", "INIT" },
        { "KITCHEN AT NIGHT", "KITS" }, { "PLATFORM", "KITS" }, { "RUST", "KITS" }, { "WOODSHED", "KITS" },
        { "GLASS HOUSE", "KITS" }, { "SKIN AND BONE", "KITS" }, { "MACHINE ROOM", "KITS" }, { "RAIN ON TIN", "KITS" },
        { "ODD METERS", "KITS" }, { "FIELD OF IRON", "KITS" },
        { "STRUCK PIPE", "BUILDS" }, { "GLASS BOWL", "BUILDS" }, { "TAUT WIRE", "BUILDS" }, { "FELT ON A JAR", "BUILDS" },
        { "RAIL BELL", "BUILDS" }, { "THE GATE, TOUCHED", "BUILDS" }, { "DROPPED SPOON", "BUILDS" },
        { "WOODEN KEYS", "BUILDS" }, { "STRING", "BUILDS" }, { "BAR", "BUILDS" }, { "BELL", "BUILDS" },
        { "TUBE", "BUILDS" }, { "BOTTLE NECK", "BUILDS" }, { "STRETCHED PLATE", "BUILDS" },
        { "DARK IRON, LOW", "BUILDS" }, { "WINDOW", "BUILDS" },
        { "PIPE LEANING ON GLASS", "WIRED" }, { "SYMPATHY", "WIRED" }, { "LOOSE SCREW", "WIRED" },
        { "TWO BELLS, ONE ROPE", "WIRED" }, { "BOX ON A SPRING", "WIRED" }, { "GLASS IN THE WATER", "WIRED" },
        { "BOWED GLASS", "BOWED" }, { "BOWED IRON", "BOWED" }, { "BOWED WIRE", "BOWED" },
        { "BREATH ACROSS A BOTTLE", "BOWED" }, { "WIND IN THE PIPE", "BOWED" }, { "BOWED RAIL", "BOWED" },
    };
}

TEST (FactoryPresets, ThirtyNineProgramsInOrderBuiltOnce)
{
    const auto& list = getFactoryPresets();
    // Has to be an ASSERT: the loop below indexes programs by the list's size and would read past
    // the table if the list were longer.
    ASSERT_EQ (list.size(), std::size (programs));
    // The literal count catches a program added to or dropped from both the list and the table.
    ASSERT_EQ (list.size(), 39u);

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].name, programs[i].first) << "program " << i;
        EXPECT_EQ (list[i].category, programs[i].second) << "program " << i;
    }

    // Comparing addresses, not contents, shows that a second call returns the same list and that
    // its elements haven't moved, which is what lets callers keep references to presets.
    EXPECT_EQ (&getFactoryPresets(), &list);
    EXPECT_EQ (&getFactoryPresets()[20], &list[20]);
}

// Under ctest each test runs in its own process, so here the threads race for the first build.
TEST (FactoryPresets, ConcurrentFirstCallsReceiveTheOneFinishedList)
{
    const std::vector<Preset>* seen[4] {};
    std::vector<std::thread> threads;
    // Each thread gets a reference to its own slot of seen, so the threads share no variable of
    // the test and need no lock here.
    for (auto& s : seen)
        threads.emplace_back ([&s] { s = &getFactoryPresets(); });
    // The joins must come before the slots are read: they make each thread's write visible to this
    // one.
    for (auto& t : threads)
        t.join();

    for (const auto* s : seen)
    {
        EXPECT_EQ (s, &getFactoryPresets());
        EXPECT_EQ (s->size(), 39u);
    }
}

// Covers all sixteen names of a preset, two for each pad in turn, including those of pads that are
// switched off.
TEST (FactoryPresets, EveryBodyNamesAFactoryPart)
{
    for (const auto& preset : getFactoryPresets())
        for (size_t i = 0; i < preset.partNames.size(); ++i)
            EXPECT_TRUE (isFactoryPartName (preset.partNames[i])) << preset.name << " body " << i << ": " << preset.partNames[i];
}

TEST (FactoryPresets, EveryValueLiesInItsRangeAndTempoAndVaivenKeepTheirDefaults)
{
    for (const auto& preset : getFactoryPresets())
    {
        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = getParamSpec (i);
            const float v = preset.values[(size_t) i];
            // An ASSERT ends the whole test at the first value that isn't finite, so later
            // parameters and presets go unchecked until it is corrected.
            ASSERT_TRUE (std::isfinite (v)) << preset.name << " " << spec.id;
            EXPECT_GE (v, spec.min) << preset.name << " " << spec.id;
            EXPECT_LE (v, spec.max) << preset.name << " " << spec.id;
            // Every kind other than Float is also stored as a float but has to hold a whole
            // number, such as 3 for a choice; 2.5 would lie in range and still fail here.
            if (spec.kind != ParamSpec::Float)
            {
                EXPECT_EQ (v, std::round (v)) << preset.name << " " << spec.id;
            }
        }

        // Walks the parameter indices from tempo to vaivenPadY inclusive, so it depends on their
        // order: a parameter inserted between the two falls under this rule as well.
        for (int i = tempo; i <= vaivenPadY; ++i)
            EXPECT_EQ (preset.values[(size_t) i], getParamSpec (i).defaultValue) << preset.name << " " << getParamSpec (i).id;

        // Presets write step velocities and row lengths only; the other lanes stay free.
        const Pattern empty;
        for (int r = 0; r < Pattern::numRows; ++r)
            for (int s = 0; s < Pattern::numSteps; ++s)
            {
                EXPECT_EQ (preset.pattern.position[r][s], empty.position[r][s]) << preset.name;
                EXPECT_EQ (preset.pattern.chance[r][s], empty.chance[r][s]) << preset.name;
                EXPECT_EQ (preset.pattern.pitch[r][s], empty.pitch[r][s]) << preset.name;
            }
    }
}

// Builds the expected preset from a new draft plus the two allowed differences, then compares
// whole containers, so a third difference anywhere in them fails.
TEST (FactoryPresets, InitDiffersFromANewDraftOnlyInPadOnesStrikerAndRowOne)
{
    const auto& init = getFactoryPresets()[0];
    const factory::Draft fresh ("INIT", "INIT");

    auto values = fresh.values;
    values[striker] = 1.0f;   // MALLET
    EXPECT_EQ (init.values, values);
    EXPECT_EQ (init.partNames, fresh.partNames);

    // Rows 2 to 8 and every other lane as in a new draft; row 1 holds the letters.
    Pattern pattern = fresh.pattern;
    // Row one's velocities are copied from INIT so that they can't make the whole-pattern
    // comparison fail; expectRow then checks them, and the row's length, against the letters.
    for (int s = 0; s < Pattern::numSteps; ++s)
        pattern.velocity[0][s] = init.pattern.velocity[0][s];
    EXPECT_TRUE (init.pattern == pattern);
    expectRow (init, 0, "X...x...X...x...");
}

// Covers programs 11 to 38, which all sound through pad one alone. With an empty pattern they make
// no sound by themselves, which is why the render test strikes them with a MIDI note.
TEST (FactoryPresets, OnePadPresetsShareKeysOnePadOnAndAnEmptyPattern)
{
    // In program order, one for each wired preset.
    const float wiredHand[] = { 0.4f, 0.4f, 0.5f, 0.35f, 0.45f, 0.4f };
    const auto& list = getFactoryPresets();

    for (size_t i = 11; i < list.size(); ++i)
    {
        const auto& preset = list[i];
        SCOPED_TRACE (preset.name.toStdString());

        EXPECT_EQ (preset.values[playMode], 1.0f);   // KEYS
        EXPECT_EQ (preset.values[on], 1.0f);
        EXPECT_EQ (preset.values[aSize], 1.0f);
        for (int p = 1; p < numPads; ++p)
            EXPECT_EQ (preset.values[(size_t) padIndex (p, on)], 0.0f) << "pad " << p + 1;
        // Names 0 and 1 belong to pad one; the rest belong to the pads that are off and must all
        // keep this one part.
        for (size_t body = 2; body < preset.partNames.size(); ++body)
            EXPECT_EQ (preset.partNames[body], "CARDBOARD BOX");

        // Builds and bowed presets share one value per category, while wired ones have their own,
        // looked up from index 27 on: TWO BELLS, ONE ROPE is program 30 and so takes wiredHand[3],
        // 0.35.
        const float expectedHand = preset.category == "BUILDS" ? 0.45f
                                 : preset.category == "BOWED"  ? 0.6f
                                                               : wiredHand[i - 27];
        EXPECT_FLOAT_EQ (preset.values[hand], expectedHand);

        EXPECT_TRUE (preset.pattern == Pattern());
        for (int r = 0; r < Pattern::numRows; ++r)
            EXPECT_EQ (preset.pattern.rowLength[r], 16);

        if (preset.category == "WIRED")
        {
            EXPECT_EQ (preset.values[wireOn], 1.0f);
            // A wired preset has to join two different parts.
            EXPECT_NE (preset.partNames[0], preset.partNames[1]);
        }
    }
}

TEST (FactoryPresets, KitsPlayAsAKitWithEveryRowWritten)
{
    const auto& list = getFactoryPresets();
    // The ten kits follow INIT directly.
    for (size_t i = 1; i <= 10; ++i)
    {
        const auto& kit = list[i];
        SCOPED_TRACE (kit.name.toStdString());
        EXPECT_EQ (kit.values[playMode], 0.0f);   // KIT
        for (int p = 0; p < numPads; ++p)
        {
            EXPECT_EQ (kit.values[(size_t) padIndex (p, on)], 1.0f);
            EXPECT_EQ (kit.values[(size_t) padIndex (p, hand)], 0.0f);
            // Row p is the row of pad p, so a row without a velocity above zero would leave that
            // pad silent in the kit's pattern.
            const auto* row = kit.pattern.velocity[p];
            EXPECT_TRUE (std::any_of (row, row + Pattern::numSteps, [] (float v) { return v > 0.0f; })) << "row " << p + 1;
        }
    }

    const int oddMeters[] = { 7, 5, 3, 9, 11, 14, 13, 13 };
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ (presetNamed ("ODD METERS").pattern.rowLength[r], oddMeters[r]) << "row " << r + 1;

    const auto& rain = presetNamed ("RAIN ON TIN");
    // Indices count from 0, so these are rows 4, 5 and 6.
    EXPECT_EQ (rain.pattern.rowLength[3], 11);
    EXPECT_EQ (rain.pattern.rowLength[4], 13);
    EXPECT_EQ (rain.pattern.rowLength[5], 5);
}

TEST (FactoryPresets, PlatformKitValueByValue)
{
    const auto& kit = getFactoryPresets()[2];
    // Guards the fixed index above: if the order changes, the test stops here instead of reporting
    // dozens of wrong values.
    ASSERT_EQ (kit.name, "PLATFORM");

    // Anything not listed must equal the table default. Pad 2, for example, has no entry for
    // level, so a preset that sets it to something else fails.
    expectValues (kit, {
        { spaceType, 0.0f }, { spaceSize, 0.6f }, { spaceDecay, 2.6f }, { spaceLevel, 0.6f },   // HALL
        { echoFeedback, 0.4f }, { echoLevel, 0.5f },
        // striker labels: HIT 0, MALLET 1, SCRAPE 2, BOW 3, BREATH 4, DROP 5
        { pad (1, striker), 1 }, { pad (1, aSize), 1.3f }, { pad (1, aDecay), 0.35f }, { pad (1, aMaterial), 0.3f },
        { pad (1, hard), 0.25f }, { pad (1, level), 0.95f },
        { pad (2, striker), 0 }, { pad (2, aSize), 1 }, { pad (2, aDecay), 0.25f }, { pad (2, aMaterial), 0.5f },
        { pad (2, hard), 0.9f }, { pad (2, grit), 0.5f }, { pad (2, wireOn), 1 }, { pad (2, wire), 2 },   // BUZZ
        { pad (2, wireAmount), 0.55f }, { pad (2, bLevel), 0.4f },
        { pad (3, striker), 0 }, { pad (3, aSize), 0.45f }, { pad (3, aDecay), 0.1f }, { pad (3, aMaterial), 0.6f },
        { pad (3, hard), 0.95f }, { pad (3, level), 0.45f }, { pad (3, felt), 0.5f },
        { pad (4, striker), 2 }, { pad (4, aSize), 1 }, { pad (4, aDecay), 0.6f }, { pad (4, aMaterial), 0.4f },
        { pad (4, hard), 0.4f }, { pad (4, pan), 0.3f }, { pad (4, strTime), 180 },
        { pad (5, striker), 0 }, { pad (5, aSize), 1 }, { pad (5, aDecay), 0.7f }, { pad (5, aMaterial), 0.6f },
        { pad (5, hard), 0.7f }, { pad (5, tune), -5 }, { pad (5, echo), 0.3f },
        { pad (6, striker), 5 }, { pad (6, aSize), 1 }, { pad (6, aDecay), 0.4f }, { pad (6, aMaterial), 0.5f },
        { pad (6, hard), 0.8f }, { pad (6, pan), -0.3f }, { pad (6, strTime), 260 },
        { pad (7, striker), 4 }, { pad (7, aSize), 1 }, { pad (7, aDecay), 0.3f }, { pad (7, aMaterial), 0.3f },
        { pad (7, hard), 0.2f }, { pad (7, level), 0.4f }, { pad (7, strTime), 900 },
        { pad (8, striker), 1 }, { pad (8, aSize), 1 }, { pad (8, aDecay), 1.5f }, { pad (8, aMaterial), 0.6f },
        { pad (8, hard), 0.4f }, { pad (8, level), 0.5f }, { pad (8, space), 0.5f },
    });

    // Two names per pad, in pad order: entries 0 and 1 are pad 1's, entries 14 and 15 pad 8's.
    const std::array<juce::String, 16> parts { "PLATFORM", "PLATFORM", "RAIL", "GATE", "HIGH IRON", "HIGH IRON",
                                               "CARRIAGE", "CARRIAGE", "STRUCK PIPE", "STRUCK PIPE", "GEAR", "GEAR",
                                               "ENGINE HOUSING", "ENGINE HOUSING", "OPEN IRON", "OPEN IRON" };
    EXPECT_EQ (kit.partNames, parts);

    // One string per pad. The first strikes at 0.95 on steps 1 and 11 and at 0.72 on step 4. The
    // fifth has only 8 letters, so its row must be 8 steps long.
    const char* rows[] = { "X..x......X.....", "....X.......X...", "x-x-x-x-x-x-x-xx", "......x.......x.",
                           "..x.....", "...........x....", "x...............", "........X......." };
    for (int r = 0; r < 8; ++r)
        expectRow (kit, r, rows[r]);
}

TEST (FactoryPresets, OnePadPresetsValueByValue)
{
    // The nine changes shared by the one-pad presets: the play mode, pads 2 to 8 off, and pad
    // one's aSize.
    const Changes keys = { { playMode, 1 }, { pad (2, on), 0 }, { pad (3, on), 0 }, { pad (4, on), 0 }, { pad (5, on), 0 },
                           { pad (6, on), 0 }, { pad (7, on), 0 }, { pad (8, on), 0 }, { aSize, 1 } };
    // Puts the shared changes in front of a preset's own. As expectValues lets later entries win,
    // a preset can override a shared value by listing it again. The list is taken by value, so
    // keys stays as it is for the next call.
    const auto with = [&] (Changes more) { more.insert (more.begin(), keys.begin(), keys.end()); return more; };

    const auto& neck = presetNamed ("BOTTLE NECK");
    expectValues (neck, with ({ { striker, 4 }, { aDecay, 1.4f }, { aMaterial, 0.6f }, { hard, 0.3f }, { hand, 0.45f },   // BREATH
                                { space, 0.4f }, { aModes, 8 }, { spaceType, 5 }, { spaceSize, 0.6f }, { spaceDecay, 3 } }));   // CLOUD
    EXPECT_EQ (neck.partNames[0], "BOTTLE");
    EXPECT_EQ (neck.partNames[1], "BOTTLE");

    const auto& bells = presetNamed ("TWO BELLS, ONE ROPE");
    expectValues (bells, with ({ { striker, 0 }, { aDecay, 1 }, { aMaterial, 0.7f }, { hard, 0.6f }, { hand, 0.35f },
                                 { space, 0.45f }, { wireOn, 1 }, { wire, 1 }, { wireAmount, 0.6f }, { wireBack, 0.4f },   // SYMPATHY
                                 { bSize, 1.5f }, { spaceType, 0 }, { spaceSize, 0.7f }, { spaceDecay, 3.5f } }));          // HALL
    EXPECT_EQ (bells.partNames[0], "BELL");
    EXPECT_EQ (bells.partNames[1], "RAIL");

    const auto& bowedWire = presetNamed ("BOWED WIRE");
    expectValues (bowedWire, with ({ { striker, 3 }, { aDecay, 1.2f }, { aMaterial, 0.55f }, { hard, 0.5f }, { hand, 0.6f },   // BOW
                                { echo, 0.25f }, { echoTime, 7 }, { echoFeedback, 0.45f } }));                              // 1/4.
    EXPECT_EQ (bowedWire.partNames[1], "LOW WIRE");

    // The one bowed build with two parts: the rail sings into the high iron through the wire.
    const auto& rail = presetNamed ("BOWED RAIL");
    // No space type, size or decay is listed, so those must still be at their defaults although
    // the pad's space value is raised.
    expectValues (rail, with ({ { striker, 3 }, { aDecay, 1 }, { aMaterial, 0.6f }, { hard, 0.6f }, { hand, 0.6f },
                                { space, 0.45f }, { wireOn, 1 }, { wire, 1 }, { wireAmount, 0.45f }, { bLevel, 0.4f } }));
    EXPECT_EQ (rail.partNames[0], "RAIL");
    EXPECT_EQ (rail.partNames[1], "HIGH IRON");
}
