/*
 * Drives the processor's random rolls and checks what they may change, how far they may go and how
 * they are undone. The tests that roll or draw seed the generator first, so their draws repeat
 * from run to run. A roll keeps two sides, the state before it (from) and the drawn one (to), and
 * the amount decides for values, pattern steps and parts which side, or which mix, is in use. The
 * helpers read plain values, dress a score so that untouched things can be recognised, and compare
 * scores without regard to the selected pad.
 */
#include <set>
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "processor/PresetFiles.h"
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "support/ProcessorFixture.h"
#include "processor/HistoryNames.h"
#include "processor/RandomRolls.h"

using namespace velk::morvast;
using velk::test::makeProcessor;
using Score = VelkMorvastProcessor::Score;

namespace
{
// Scope::vaiven, Scope::play and Scope::shores are not in this set, so tests that roll with it say
// nothing about routes and shores.
const Scopes everyScope { Scope::pad, Scope::striker, Scope::body, Scope::wire, Scope::damper, Scope::caseEffects,
                          Scope::parts, Scope::pattern, Scope::everyPad };
const juce::String everyWord = "PAD STRIKER BODY WIRE DAMPER CASE PARTS PATTERN EVERY PAD";

// Reads the parameters in plain units by undoing their 0 to 1 normalisation, which lets tests
// compare them with spec ranges and with a roll's from and to sides. The trip costs a little float
// precision, so rewritten continuous values need a tolerance, while stepped or untouched ones can
// be compared exactly.
ParamValues valuesOf (VelkMorvastProcessor& p)
{
    ParamValues v {};
    for (int i = 0; i < numParams; ++i)
        v[(size_t) i] = p.parameter (i).convertFrom0to1 (p.parameter (i).getValue());
    return v;
}

// Plain values after a trip through a parameter's normalisation are equal to a few float steps.
void expectSameValues (const ParamValues& a, const ParamValues& b, const char* where)
{
    // The tolerance grows with the expected value but never drops below 2e-6: an expected 1000
    // allows 0.002 of difference, an expected 0.01 still allows 2e-6.
    for (int i = 0; i < numParams; ++i)
        EXPECT_NEAR (a[(size_t) i], b[(size_t) i], 2e-6f * std::max (1.0f, std::abs (b[(size_t) i])))
            << where << ": " << getParamSpec (i).id;
}

// The parameters a roll may draw, whatever its words.
bool isRollable (int index)
{
    // wireOn and level are not listed, so the tests take any change to them by a roll as a failure
    // and can count on wireOn staying as they set it.
    static const std::set<int> padSlots { pan, tune, striker, hard, strTime, grit, aSize, aDecay, aMaterial, aPosition,
                                          aBright, aStretch, wire, wireAmount, wireBack, bSize, bDecay, bMaterial,
                                          felt, hand, bend, glide };
    static const std::set<int> globals { spaceType, spaceSize, spaceDecay, echoType, echoTime, echoFeedback };
    // Pad parameters lie in numPads blocks of paramsPerPad, so the remainder gives the slot within
    // a pad and one list serves all pads. Indices past those blocks are looked up whole in the
    // second list.
    return index < numPads * paramsPerPad ? padSlots.count (index % paramsPerPad) == 1 : globals.count (index) == 1;
}

// Small seeds start the framework's generator in a poorly mixed state.
juce::int64 seedFor (int n)
{
    // Spreads neighbouring test numbers far apart: 0 gives 17 and 7 gives 7000038. The LL suffix
    // makes the product 64 bits wide, so a large n does not overflow int.
    return 1000003LL * n + 17;
}

// The sound data is compared byte for byte, so only an exact copy counts as the same part. The
// name counts too: equal data under another name is a different part, which is how a user's copy
// of a factory part is told apart.
bool samePart (const NamedPart& a, const NamedPart& b)
{
    return a.name == b.name && a.kind == b.kind && std::memcmp (&a.part, &b.part, sizeof (Part)) == 0;
}

// Everything of a score that undo restores.
void expectSameScore (const Score& a, const Score& b, const char* where)
{
    // selectedPad is left out on purpose: undo, redo and swapping sides keep the current
    // selection, and tests that care check it separately.
    EXPECT_TRUE (a.pattern == b.pattern) << where;
    EXPECT_EQ (a.presetName, b.presetName) << where;
    EXPECT_EQ (a.currentProgram, b.currentProgram) << where;
    EXPECT_EQ (a.kitName, b.kitName) << where;
    EXPECT_EQ (a.sequenceName, b.sequenceName) << where;
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            EXPECT_TRUE (samePart (a.parts[pad][body], b.parts[pad][body])) << where << " pad " << pad << " body " << body;
}

// Takes a plain value, normalises it and sends it through the notifying setter, the route a host
// or knob edit takes. During a live roll such a write counts as a user edit and takes the
// parameter out of the blend.
void setPlain (VelkMorvastProcessor& p, int index, float value)
{
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (value));
}

// The undo manager's description is not compared directly: it first goes through
// HistoryNames::labelOf, the counterpart of the HistoryNames::name calls that tests use when they
// hand over a step name.
juce::String lastLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription());
}

// Matches on name, kind and data through samePart, so a part that merely shares its name with a
// factory part does not pass.
bool isFactoryPart (const NamedPart& part)
{
    for (const auto& f : getFactoryParts())
        if (samePart (part, f))
            return true;
    return false;
}

// A score that differs from the default everywhere a roll could look, dressed as the user would: a kit
// of parts, a sequence and a save under a name of its own, none of it left in the history.
void dressScore (VelkMorvastProcessor& p)
{
    // Body A keeps the part it has and body B takes factory part pad + 3, so pad 0 gets index 3
    // and pad 2 gets index 5. The pads therefore hold different parts in body B, and a part that
    // ends up on the wrong pad shows.
    NamedPart parts[numPads][2];
    Pattern pattern = p.getScore().pattern;
    for (int pad = 0; pad < numPads; ++pad)
    {
        parts[pad][0] = p.getScore().parts[pad][0];
        parts[pad][1] = getFactoryParts()[(size_t) (pad + 3)];
        // Row lengths differ per pad, 3 for pad 0 and 5 for pad 2, so a length copied between rows
        // is noticed. The marked steps are 0, 3, 6, 9, 12 and 15.
        pattern.rowLength[pad] = 3 + pad;
        for (int s = 0; s < 16; s += 3)
        {
            pattern.velocity[pad][s] = 0.7f;
            pattern.position[pad][s] = 0.25f;
            pattern.chance[pad][s] = 0.5f;
        }
    }
    // The kit goes in first and the sequence after it, both on the current values. Saving comes
    // next and gives the score the preset name DRESSED that a later test expects to survive a
    // roll. Clearing the history has to come last, since tests check canUndo and count steps from
    // here.
    p.applyKit (p.currentValues(), parts, "KIT");
    p.applySequence (p.currentValues(), pattern, p.getScore().sequenceName);
    EXPECT_TRUE (savePresetFile (p, VelkMorvastProcessor::getUserPresetFolder().getChildFile ("DRESSED")));
    p.getUndoManager().clearUndoHistory();
}

// Checks every value and the score against the ranges a roll may give.
void expectInRange (VelkMorvastProcessor& p, const char* where)
{
    // Values are read once, after the roll, while the score is read live from the processor. Call
    // this straight after a roll, before anything else edits the sound.
    const auto v = valuesOf (p);
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        EXPECT_GE (v[(size_t) i], spec.min) << where << " " << spec.id;
        EXPECT_LE (v[(size_t) i], spec.max) << where << " " << spec.id;
    }
    for (int pad = 0; pad < numPads; ++pad)
    {
        // TUNE must land on whole numbers although it travels through normalisation, hence a small
        // tolerance rather than an exact comparison.
        EXPECT_NEAR (v[(size_t) padIndex (pad, tune)], std::round (v[(size_t) padIndex (pad, tune)]), 1e-4) << where;
        // BEND may use only the inner half of its travel in a roll, so its limit here is tighter
        // than the spec check above.
        EXPECT_LE (std::abs (v[(size_t) padIndex (pad, bend)]), 6.0f + 1e-5f) << where;
        const auto& t = p.getScore().pattern;
        EXPECT_GE (t.rowLength[pad], 1);
        EXPECT_LE (t.rowLength[pad], 16);
        for (int s = 0; s < 16; ++s)
        {
            // Three outcomes are legal: a silent step, the 0.7 that dressScore wrote and the roll
            // did not touch, or a drawn velocity from 0.5 to 1.
            EXPECT_TRUE (t.velocity[pad][s] == 0.0f || t.velocity[pad][s] == 0.7f
                         || (t.velocity[pad][s] >= 0.5f && t.velocity[pad][s] <= 1.0f)) << where;
            // Likewise 1 means the step always plays, 0.5 is the dressed value, and a drawn chance
            // lies from 0.3 to 0.9.
            EXPECT_TRUE (t.chance[pad][s] == 1.0f || t.chance[pad][s] == 0.5f
                         || (t.chance[pad][s] >= 0.3f && t.chance[pad][s] <= 0.9f)) << where;
            const std::set<float> pitches { 0.0f, -12.0f, -5.0f, 5.0f, 7.0f, 12.0f };
            EXPECT_TRUE (pitches.count (t.pitch[pad][s]) == 1) << where << " " << t.pitch[pad][s];
        }
        // The dressed body B parts are factory parts as well, so this holds whether a body was
        // redrawn or kept.
        EXPECT_TRUE (isFactoryPart (p.getScore().parts[pad][0]) && isFactoryPart (p.getScore().parts[pad][1])) << where;
    }
}
} // namespace

// Runs one roll per scope set at full amount and compares parameters, parts, pattern, shores,
// preset name and selection with their state before it. Whatever the case does not name must be
// unchanged, and a case that names rollable values must change at least one.
TEST (RandomRolls, EachScopeChangesOnlyWhatItNames)
{
    struct Case
    {
        Scopes scopes;
        const char* label;
        std::set<juce::String> groups;   // parameter groups that may change
        // everyPad widens the reach from the selected pad to all pads. parts and pattern say
        // whether that half of the score may change within the reach.
        bool everyPad, parts, pattern;
    };
    const Case cases[] = {
        { { Scope::pad }, "PAD", { "PAD" }, false, false, false },
        { { Scope::striker }, "STRIKER", { "STRIKER" }, false, false, false },
        { { Scope::body }, "BODY", { "BODY" }, false, false, false },
        { { Scope::wire, Scope::damper }, "WIRE DAMPER", { "WIRE", "DAMPER" }, false, false, false },
        { { Scope::caseEffects }, "CASE", { "CASE" }, false, false, false },
        { { Scope::body, Scope::everyPad }, "BODY EVERY PAD", { "BODY" }, true, false, false },
        { { Scope::play, Scope::shores }, "PLAY SHORES", {}, false, false, false },
        { { Scope::parts }, "PARTS", {}, false, true, false },
        { { Scope::pattern, Scope::everyPad }, "PATTERN EVERY PAD", {}, true, false, true },
        { { Scope::caseEffects, Scope::parts, Scope::pattern }, "CASE PARTS PATTERN", { "CASE" }, false, true, true },
    };

    const int selected = 2;
    for (const auto& c : cases)
    {
        const juce::String label = c.label;
        auto p = makeProcessor();
        p->getRandom().getGenerator().setSeed (seedFor (7));
        // wireOn is not rolled itself but decides whether body B's part may be drawn, so it has to
        // be on before the roll. Setting it ahead of dressScore also keeps it out of the history.
        setPlain (*p, padIndex (selected, wireOn), 1.0f);
        setPlain (*p, padIndex (5, wireOn), 1.0f);
        dressScore (*p);
        p->selectPad (selected);
        const auto before = valuesOf (*p);
        const Score start = p->getScore();
        const auto shores = p->getShores();

        p->getRandom().roll (c.scopes, 1.0f, label);

        const auto after = valuesOf (*p);
        int changed = 0, allowed = 0;
        for (int i = 0; i < numParams; ++i)
        {
            // Parameters from playMode on belong to no pad, so they are in reach whatever pad is
            // selected. Below that, the division gives the pad that owns the parameter.
            const bool reach = i >= playMode || c.everyPad || i / paramsPerPad == selected;
            const bool named = reach && c.groups.count (partOf (i)) == 1;
            // Being named is not enough: a draw can equal the old value, and then the parameter
            // must not move. The drawn side is read from the live roll, which still exists because
            // nothing has swapped sides or loaded a preset.
            const bool mayChange = named && isRollable (i) && p->getRandom().getLiveRoll()->to[(size_t) i] != before[(size_t) i];
            allowed += named && isRollable (i);
            if (std::abs (after[(size_t) i] - before[(size_t) i]) > 1e-6f * std::max (1.0f, std::abs (before[(size_t) i])))
            {
                ++changed;
                EXPECT_TRUE (mayChange) << label << ": " << getParamSpec (i).id;
            }
        }
        // Works in both directions. A PARTS roll names no parameter group, so allowed is 0 and a
        // single changed value fails; a BODY roll allows several, so no change at all fails.
        EXPECT_EQ (changed > 0, allowed > 0) << label;

        for (int pad = 0; pad < numPads; ++pad)
        {
            const bool reach = c.everyPad || pad == selected;
            // Pads outside the reach are checked even when the case rolls parts: in the CASE PARTS
            // PATTERN case only pad 2 may get new ones.
            if (! (c.parts && reach))
            {
                for (int body = 0; body < 2; ++body)
                    EXPECT_TRUE (samePart (p->getScore().parts[pad][body], start.parts[pad][body])) << label << " pad " << pad;
            }
            if (! (c.pattern && reach))
            {
                for (int s = 0; s < 16; ++s)
                    EXPECT_TRUE (p->getScore().pattern.velocity[pad][s] == start.pattern.velocity[pad][s]
                                 && p->getScore().pattern.chance[pad][s] == start.pattern.chance[pad][s]
                                 && p->getScore().pattern.pitch[pad][s] == start.pattern.pitch[pad][s]) << label << " pad " << pad;
                EXPECT_EQ (p->getScore().pattern.rowLength[pad], start.pattern.rowLength[pad]) << label;
            }
        }
        if (c.parts)
        {
            EXPECT_NE (p->getScore().parts[selected][0].name, start.parts[selected][0].name) << label;
        }
        if (c.pattern)
        {
            EXPECT_FALSE (p->getScore().pattern == start.pattern) << label;
        }

        EXPECT_EQ (p->getScore().presetName, "DRESSED");
        EXPECT_EQ (p->getScore().selectedPad, selected);
        for (size_t k = 0; k < shores.size(); ++k)
            EXPECT_EQ (p->getShores()[k].has_value(), shores[k].has_value()) << label;
        // Compared exactly, since values that the roll never writes make no trip through
        // normalisation and cannot drift.
        for (int i = vaivenOn; i < numParams; ++i)
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << label;
    }
}

// A roll at amount 0 still draws its other side and keeps it, only nothing of it is heard. That
// lets the amount be raised afterwards without a new draw.
TEST (RandomRolls, AmountZeroChangesNothingAndAmountOneTakesTheRoll)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (11));
    dressScore (*p);
    const auto before = valuesOf (*p);
    const Score start = p->getScore();

    p->getRandom().roll (everyScope, 0.0f, everyWord);
    expectSameValues (valuesOf (*p), before, "amount 0");
    expectSameScore (p->getScore(), start, "amount 0");
    EXPECT_FALSE (p->getUndoManager().canUndo()) << "a roll that changes nothing makes no step";
    // The original side is stored even though the sound did not change, so it is there to swap
    // back to once the amount goes up.
    ASSERT_TRUE (p->getRandom().hasOriginal());
    expectSameValues (*p->getRandom().getOriginalValues(), before, "original side");
    ASSERT_TRUE (p->getRandom().hasLiveRoll());
    EXPECT_TRUE (p->getRandom().getLiveRoll()->scoreLive);

    // The AMOUNT control taken to the top: everything takes its drawn side.
    p->getRandom().dragAmount (1.0f);
    // A reference into the live roll is enough here because the amount is not moved again while it
    // is in use.
    const auto& r = *p->getRandom().getLiveRoll();
    expectSameValues (valuesOf (*p), r.to, "amount 1");
    EXPECT_TRUE (p->getScore().pattern == r.toScore.pattern);
    for (int pad = 0; pad < numPads; ++pad)
        EXPECT_TRUE (samePart (p->getScore().parts[pad][0], r.toScore.parts[pad][0]));
}

// Repeats full-amount rolls over the selected scopes on all pads, checks the limits after each one
// and gathers the extremes and steps seen. Both matter: the limits catch overshoot, the extremes
// catch draws that cover too little of a range.
TEST (RandomRolls, AmountOneSpansTheRangesAndNothingLeavesThem)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (3));
    dressScore (*p);
    for (int pad = 0; pad < numPads; ++pad)
        setPlain (*p, padIndex (pad, wireOn), 1.0f);

    std::array<float, numParams> lowest, highest;
    // Starting values far outside the parameter ranges, so the first roll replaces both.
    lowest.fill (1e9f);
    highest.fill (-1e9f);
    std::array<std::set<int>, numParams> steps;
    std::set<int> lengths;

    for (int n = 0; n < 80; ++n)
    {
        p->getRandom().roll (everyScope, 1.0f, everyWord);
        expectInRange (*p, "after a roll");
        const auto v = valuesOf (*p);
        for (int i = 0; i < numParams; ++i)
        {
            lowest[(size_t) i] = std::min (lowest[(size_t) i], v[(size_t) i]);
            highest[(size_t) i] = std::max (highest[(size_t) i], v[(size_t) i]);
            // Rounded values are gathered for all parameters, but only the stepped ones are judged
            // by them, where the rounding removes float noise before counting.
            steps[(size_t) i].insert ((int) std::lround (v[(size_t) i]));
        }
        for (int pad = 0; pad < numPads; ++pad)
            lengths.insert (p->getScore().pattern.rowLength[pad]);
    }

    // Every rolled continuous value reaches both ends of its range (BEND half of it), every stepped one
    // every step.
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        if (! isRollable (i))
            continue;
        const float scale = i < numPads * paramsPerPad && i % paramsPerPad == bend ? 0.5f : 1.0f;
        if (spec.kind == ParamSpec::Float)
        {
            // The tolerance is a thousandth of the full range. Eighty evenly spread draws would
            // typically come only within about an eightieth of an end, so this asks for draws that
            // hit the ends themselves.
            EXPECT_NEAR (lowest[(size_t) i], spec.min * scale, 1e-3f * (spec.max - spec.min)) << spec.id;
            EXPECT_NEAR (highest[(size_t) i], spec.max * scale, 1e-3f * (spec.max - spec.min)) << spec.id;
        }
        else
        {
            // Counts distinct steps with both ends included: a range from 0 to 3 must have shown 4
            // of them.
            EXPECT_EQ ((int) steps[(size_t) i].size(), (int) spec.max - (int) spec.min + 1) << spec.id;
        }
    }
    // Pad 0 starts with length 3 and a redraw gives at least 5, so the shortest length seen lies
    // between these two. The longest must be the full 16 steps.
    EXPECT_GE (*lengths.begin(), 3);
    EXPECT_LE (*lengths.begin(), 5);
    EXPECT_EQ (*lengths.rbegin(), 16);
}

// Rolls at amount 0, then moves the amount and checks each value, step and part against the two
// stored sides. Continuous values mix; everything else takes one side or the other depending on
// its own threshold, except row lengths, which switch together at 0.5.
TEST (RandomRolls, BlendLandsBetweenAndSteppedThingsSwitchAtTheirThresholds)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (21));
    dressScore (*p);
    for (int pad = 0; pad < numPads; ++pad)
        setPlain (*p, padIndex (pad, wireOn), 1.0f);
    p->getRandom().roll (everyScope, 0.0f, everyWord);
    const auto r = *p->getRandom().getLiveRoll();   // a copy: the blends below do not touch the sides

    for (float a : { 0.3f, 0.7f })
    {
        p->getRandom().dragAmount (a);
        const auto v = valuesOf (*p);
        for (int i = 0; i < numParams; ++i)
        {
            const auto k = (size_t) i;
            const auto& spec = getParamSpec (i);
            if (r.from[k] == r.to[k])
            {
                EXPECT_NEAR (v[k], r.from[k], 1e-5f * std::max (1.0f, std::abs (r.from[k])));
            }
            else if (spec.kind == ParamSpec::Float)
            {
                // Along the knob's own (skewed) travel the value sits the amount's way from one side to the other.
                const auto* param = &p->parameter (k);
                // The mix is linear in normalised travel, not in plain units. With sides at 0.2
                // and 0.6 and an amount of 0.3 the knob sits at 0.32, and (0.32 - 0.2) / 0.4 gives
                // 0.3 back. Dividing by a short distance magnifies rounding, so the tolerance is
                // divided by it too.
                const float nf = param->convertTo0to1 (r.from[k]), nt = param->convertTo0to1 (r.to[k]);
                EXPECT_NEAR ((param->convertTo0to1 (v[k]) - nf) / (nt - nf), a, 1e-4f / std::abs (nt - nf)) << spec.id;
                EXPECT_GE (v[k], std::min (r.from[k], r.to[k]) - 1e-4f) << spec.id;
                EXPECT_LE (v[k], std::max (r.from[k], r.to[k]) + 1e-4f) << spec.id;
            }
            else
            {
                EXPECT_EQ (v[k], a > r.threshold[k] ? r.to[k] : r.from[k]) << spec.id;
            }
        }
        for (int row = 0; row < 8; ++row)
        {
            for (int s = 0; s < 16; ++s)
            {
                // Thresholds lie row by row, 16 to a row, so row 2 step 5 uses entry 37. One
                // threshold governs velocity, chance, pitch and position together, so a step never
                // mixes the two sides.
                const auto& side = a > r.stepThreshold[(size_t) (row * 16 + s)] ? r.toScore.pattern : r.fromScore.pattern;
                EXPECT_EQ (p->getScore().pattern.velocity[row][s], side.velocity[row][s]);
                EXPECT_EQ (p->getScore().pattern.chance[row][s], side.chance[row][s]);
                EXPECT_EQ (p->getScore().pattern.pitch[row][s], side.pitch[row][s]);
                EXPECT_EQ (p->getScore().pattern.position[row][s], side.position[row][s]);
            }
            EXPECT_EQ (p->getScore().pattern.rowLength[row], (a > 0.5f ? r.toScore : r.fromScore).pattern.rowLength[row]);
            for (int body = 0; body < 2; ++body)
                EXPECT_TRUE (samePart (p->getScore().parts[row][body],
                                       (a > r.partThreshold[(size_t) (row * 2 + body)] ? r.toScore : r.fromScore).parts[row][body]));
        }
    }

    // A stepped value switches when the amount passes its threshold, never at it.
    int checked = 0;
    for (int i = 0; i < numParams && checked < 3; ++i)
    {
        const auto k = (size_t) i;
        if (getParamSpec (i).kind == ParamSpec::Float || r.from[k] == r.to[k])
            continue;
        ++checked;
        // nextafter gives the smallest float above the threshold, which pins the comparison down
        // to a strict "greater than". With it, amount 0 keeps the old side even for a threshold of
        // 0.
        p->getRandom().dragAmount (r.threshold[k]);
        EXPECT_EQ (valuesOf (*p)[k], r.from[k]) << getParamSpec (i).id;
        p->getRandom().dragAmount (std::nextafter (r.threshold[k], 1.0f));
        EXPECT_EQ (valuesOf (*p)[k], r.to[k]) << getParamSpec (i).id;
    }
    // Guards against a seed for which too few stepped values differ between the sides, since the
    // loop would then have checked little or nothing.
    EXPECT_EQ (checked, 3);

    // The same for a pattern step and a part.
    p->getRandom().dragAmount (r.stepThreshold[0]);
    EXPECT_EQ (p->getScore().pattern.velocity[0][0], r.fromScore.pattern.velocity[0][0]);
    p->getRandom().dragAmount (std::nextafter (r.stepThreshold[0], 1.0f));
    EXPECT_EQ (p->getScore().pattern.velocity[0][0], r.toScore.pattern.velocity[0][0]);
    // Parts have two thresholds per pad, so entry 3 is pad 1, body B (1 * 2 + 1).
    p->getRandom().dragAmount (r.partThreshold[3]);
    EXPECT_EQ (p->getScore().parts[1][1].name, r.fromScore.parts[1][1].name);
    p->getRandom().dragAmount (std::nextafter (r.partThreshold[3], 1.0f));
    EXPECT_EQ (p->getScore().parts[1][1].name, r.toScore.parts[1][1].name);

    // Out and back gives the first sound again.
    p->getRandom().dragAmount (0.3f);
    const auto first = valuesOf (*p);
    const Score firstScore = p->getScore();
    p->getRandom().dragAmount (0.9f);
    p->getRandom().dragAmount (0.3f);
    expectSameValues (valuesOf (*p), first, "0.3 again");
    expectSameScore (p->getScore(), firstScore, "0.3 again");
}

// An edit made by hand takes precedence over the live roll. For parameters this works one by one,
// for the score as a whole: one changed step stops the amount from moving any of the pattern.
TEST (RandomRolls, UserEditsLeaveTheBlend)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (5));
    p->getRandom().roll ({ Scope::body, Scope::pattern }, 0.5f, "BODY PATTERN");
    const int size = padIndex (0, aSize);
    const int material = padIndex (0, aMaterial);
    // The closing check expects this parameter to follow the amount, which would prove nothing if
    // both sides were equal. Stop here if the seed ever gives such a draw.
    ASSERT_NE (p->getRandom().getLiveRoll()->from[(size_t) material], p->getRandom().getLiveRoll()->to[(size_t) material]);

    setPlain (*p, size, 2.5f);   // the user turns a rolled knob
    p->getRandom().dragAmount (0.9f);
    EXPECT_NEAR (valuesOf (*p)[(size_t) size], 2.5f, 1e-5f);
    p->getRandom().dragAmount (0.1f);
    EXPECT_NEAR (valuesOf (*p)[(size_t) size], 2.5f, 1e-5f);

    // A score edit by hand ends the score's part of the roll; the knobs still follow.
    p->setStep (0, 1, 1.0f);
    const Pattern edited = p->getScore().pattern;
    p->getRandom().dragAmount (1.0f);
    // Read after the drag: with the score no longer live, the drag at full amount must leave the
    // edited pattern alone and still carry the material to its drawn side.
    EXPECT_FALSE (p->getRandom().getLiveRoll()->scoreLive);
    EXPECT_TRUE (p->getScore().pattern == edited);
    EXPECT_NEAR (valuesOf (*p)[(size_t) material], p->getRandom().getLiveRoll()->to[(size_t) material], 1e-5f);
}

// A roll adds exactly one history step, whatever mix of values, score and shores it changed, and
// undo and redo move all of that together. The label carries the scope words and a strength word
// taken from the amount.
TEST (RandomRolls, EachRollIsOneNamedStepThatUndoGivesBack)
{
    struct Case { Scopes scopes; const char* words; float amount; const char* label; };
    // The amounts sit at the edges of the strength words, whose lower limits are inclusive: 0.8 is
    // WILD but 0.79 BOLD, and 0.25 is MILD but 0.2499 SUBTLE. The last case makes a step even at
    // amount 0, unlike a roll of the other scopes, because a VAIVEN roll sets its route
    // regardless.
    const Case cases[] = {
        { { Scope::body, Scope::pattern, Scope::everyPad }, "BODY PATTERN EVERY PAD", 0.8f, "RANDOM  BODY PATTERN EVERY PAD  (WILD)" },
        { { Scope::striker, Scope::parts }, "STRIKER PARTS", 0.79f, "RANDOM  STRIKER PARTS  (BOLD)" },
        { { Scope::caseEffects, Scope::vaiven }, "CASE VAIVEN", 0.25f, "RANDOM  CASE VAIVEN  (MILD)" },
        { { Scope::pad, Scope::wire, Scope::everyPad }, "PAD WIRE EVERY PAD", 0.2499f, "RANDOM  PAD WIRE EVERY PAD  (SUBTLE)" },
        { { Scope::vaiven }, "VAIVEN", 0.0f, "RANDOM  VAIVEN  (SUBTLE)" },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        p->getRandom().getGenerator().setSeed (seedFor (99));
        dressScore (*p);
        p->selectPad (4);
        VelkMorvastProcessor::Shore mine { "MINE", valuesOf (*p) };
        // Seven entries put MINE at index 6, where the undo check below looks for it.
        p->changeShores ({ std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, mine }, "SHORE");
        const auto before = valuesOf (*p);
        const Score start = p->getScore();
        // Counted after the set-up, so a step left by changeShores does not enter the comparison.
        const int steps = p->getUndoManager().getUndoDescriptions().size();

        p->getRandom().roll (c.scopes, c.amount, c.words);
        const auto rolled = valuesOf (*p);
        const Score rolledScore = p->getScore();
        EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps + 1) << c.label;
        EXPECT_EQ (lastLabel (*p), c.label);

        // Selecting a pad must not make a history step of its own, or the undo below would take
        // back the selection instead of the roll.
        p->selectPad (1);   // the user moves on; undo leaves the selection alone
        ASSERT_TRUE (p->getUndoManager().undo());
        expectSameValues (valuesOf (*p), before, c.label);
        expectSameScore (p->getScore(), start, c.label);
        EXPECT_EQ (p->getScore().selectedPad, 1);
        EXPECT_TRUE (p->getShores()[6].has_value() && p->getShores()[6]->name == "MINE") << c.label;
        EXPECT_FALSE (p->getShores()[1].has_value()) << c.label;

        ASSERT_TRUE (p->getUndoManager().redo());
        expectSameValues (valuesOf (*p), rolled, c.label);
        expectSameScore (p->getScore(), rolledScore, c.label);
    }
}

// Rolls only the route over thirty seeds and checks the single results as well as their spread. A
// roll switches VAIVEN on, returns its position to 0, replaces the shores with factory presets and
// sometimes starts a tide.
TEST (RandomRolls, VaivenRollSetsARouteOfFactoryShores)
{
    const auto& presets = getFactoryPresets();
    std::set<int> routes, rates, shapes;
    int tides = 0;
    for (int seed = 0; seed < 30; ++seed)
    {
        auto p = makeProcessor();
        p->getRandom().getGenerator().setSeed (seedFor (seed));
        setPlain (*p, vaivenPos, 0.6f);
        // 8 lies outside the rates a roll draws (2 to 7), so a rate written without a tide would
        // show.
        setPlain (*p, vaivenTideRate, 8.0f);
        p->getValueTreeState().copyState();   // as the parameter tree's timer would, before the roll's step opens
        VelkMorvastProcessor::Shore mine { "MINE", valuesOf (*p) };
        // The user's shores sit at 5 and 7, beyond the longest rolled route, so the roll has to
        // clear them rather than overwrite them.
        p->changeShores ({ std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, mine, std::nullopt, mine }, "SHORE");

        p->getRandom().roll ({ Scope::vaiven }, 0.5f, "VAIVEN");
        const auto v = valuesOf (*p);
        EXPECT_EQ (v[vaivenOn], 1.0f);
        EXPECT_EQ (v[vaivenPos], 0.0f);
        const int route = (int) v[vaivenRoute];
        routes.insert (route);
        EXPECT_LE (route, 2);
        for (int k = 1; k < 8; ++k)
        {
            // Route 0 fills shore 1 alone and route 2 fills shores 1 to 3; the rest up to 7 must
            // be empty.
            EXPECT_EQ (p->getShores()[(size_t) k].has_value(), k <= route + 1) << "shore " << k;
            if (k <= route + 1)
            {
                const auto& name = p->getShores()[(size_t) k]->name;
                // The search starts at the second preset, so a shore made from the first one fails
                // the test.
                auto found = std::find_if (presets.begin() + 1, presets.end(), [&] (auto& f) { return f.name == name; });
                ASSERT_NE (found, presets.end()) << name;
                EXPECT_EQ (p->getShores()[(size_t) k]->values, found->values);
            }
        }
        if (v[vaivenTide] == 1.0f)
        {
            ++tides;
            rates.insert ((int) v[vaivenTideRate]);
            shapes.insert ((int) v[vaivenTideShape]);
        }
        else
        {
            EXPECT_EQ (v[vaivenTideRate], 8.0f);
        }
        // Undo brings the old shores back.
        p->getUndoManager().undo();
        EXPECT_TRUE (p->getShores()[5].has_value() && p->getShores()[7].has_value() && ! p->getShores()[1].has_value());
        EXPECT_NEAR (valuesOf (*p)[vaivenPos], 0.6f, 1e-6f);
    }
    EXPECT_EQ (routes.size(), 3u);
    EXPECT_GT (tides, 10);   // 0.6 at amount 0.5: 18 of 30 expected
    EXPECT_LT (tides, 28);
    EXPECT_GE (*rates.begin(), 2);
    EXPECT_LE (*rates.rbegin(), 7);
    EXPECT_GE (shapes.size(), 3u);
}

TEST (RandomRolls, PartRollsDrawFactoryPartsAndBodyBOnlyThroughTheWire)
{
    // The user's own parts never come up in a roll.
    ASSERT_TRUE (savePartFile (userPartFileFor ("MY OWN"), "MY OWN", getFactoryParts()[4].part));

    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (17));
    auto score = std::make_unique<Score> (p->getScore());
    score->selectedPad = 6;
    ParamValues rolled = valuesOf (*p);
    rolled[(size_t) padIndex (6, wireOn)] = 0.0f;

    std::set<int> seenA, seenB;
    // Calls drawScore directly on a copy of the score, so the processor's own sound and history
    // play no part. Odd rounds have the wire on and even ones off, which gives body A 600 draws
    // and body B 300.
    for (int n = 0; n < 600; ++n)
    {
        const bool wired = n % 2 == 1;
        // drawScore gets the values as an argument, so the wire state is set in this array and not
        // on the processor.
        rolled[(size_t) padIndex (6, wireOn)] = wired ? 1.0f : 0.0f;
        auto next = std::make_unique<Score> (*score);
        p->getRandom().drawScore (*next, rolled, { Scope::parts });
        for (int pad = 0; pad < numPads; ++pad)
            for (int body = 0; body < 2; ++body)
            {
                if (pad != 6 || (body == 1 && ! wired))
                {
                    EXPECT_TRUE (samePart (next->parts[pad][body], score->parts[pad][body]));
                }
            }
        ASSERT_TRUE (isFactoryPart (next->parts[6][0]));
        seenA.insert (findFactoryPart (next->parts[6][0].name));
        if (wired)
        {
            ASSERT_TRUE (isFactoryPart (next->parts[6][1]));
            seenB.insert (findFactoryPart (next->parts[6][1].name));
        }
        EXPECT_TRUE (next->pattern == score->pattern);
    }
    const int count = (int) getFactoryParts().size();
    EXPECT_EQ ((int) seenA.size(), count) << "every factory part can come, the first included";
    // Body B is drawn only half as often, so this asks for more than half of the parts instead of
    // every one.
    EXPECT_GT ((int) seenB.size(), count / 2);
}

TEST (RandomRolls, PatternRollsKeepPositionsAndKeepOrRedrawRowLengths)
{
    auto p = makeProcessor();
    // The checks on the other rows expect silent steps, so the test needs a score whose pattern
    // starts out empty.
    velk::test::loadDefaultScore (*p);
    p->getRandom().getGenerator().setSeed (seedFor (23));
    auto score = std::make_unique<Score> (p->getScore());
    score->selectedPad = 3;
    for (int row = 0; row < 8; ++row)
    {
        // Length 2 is shorter than a redraw gives, so a kept length can be told from a redrawn one
        // in the set gathered below.
        score->pattern.rowLength[row] = 2;
        for (int s = 0; s < 16; ++s)
            score->pattern.position[row][s] = s % 2 == 0 ? 0.4f : -1.0f;
    }
    const auto rolled = valuesOf (*p);

    std::set<int> lengths;
    int on = 0, offChance = 0, pitched = 0;
    for (int n = 0; n < 200; ++n)
    {
        auto next = std::make_unique<Score> (*score);
        p->getRandom().drawScore (*next, rolled, { Scope::pattern });
        const auto& t = next->pattern;
        for (int row = 0; row < 8; ++row)
        {
            for (int s = 0; s < 16; ++s)
                EXPECT_EQ (t.position[row][s], score->pattern.position[row][s]);
            if (row != 3)
            {
                EXPECT_EQ (t.rowLength[row], 2);
                for (int s = 0; s < 16; ++s)
                    EXPECT_EQ (t.velocity[row][s], 0.0f);
            }
        }
        lengths.insert (t.rowLength[3]);
        for (int s = 0; s < 16; ++s)
        {
            // Counts steps over 200 rolls of 16. Chance and pitch are counted on silent steps too,
            // so their expected 800 and 640 are shares of all 3200 steps, not of the roughly 1024
            // that sound.
            on += t.velocity[3][s] > 0.0f;
            offChance += t.chance[3][s] < 1.0f;
            pitched += t.pitch[3][s] != 0.0f;
        }
        for (int pad = 0; pad < numPads; ++pad)
            for (int body = 0; body < 2; ++body)
                EXPECT_TRUE (samePart (next->parts[pad][body], score->parts[pad][body]));
    }
    // Both outcomes must turn up: the kept 2, and each redrawn length from 5 to 16, with nothing
    // between.
    std::set<int> expected { 2 };
    for (int l = 5; l <= 16; ++l)
        expected.insert (l);
    EXPECT_EQ (lengths, expected);
    // Densities 0.12 to 0.52 average 0.32 of 3200 steps; chance lowered on a quarter, pitch on a fifth.
    EXPECT_NEAR (on, 1024, 150);
    EXPECT_NEAR (offChance, 800, 120);
    EXPECT_NEAR (pitched, 640, 110);
}

// Follows the two stored sides through a run of rolls, swaps both ways, an undo and a fresh roll.
// Swapping restores values and score but not the selected pad, and it ends the live roll, so the
// amount has nothing left to blend.
TEST (RandomRolls, OriginalAndBackRestoreEachSideExactly)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (31));
    dressScore (*p);
    p->selectPad (5);
    const auto original = valuesOf (*p);
    const Score originalScore = p->getScore();

    p->getRandom().roll (everyScope, 0.7f, everyWord);
    p->getRandom().roll ({ Scope::caseEffects, Scope::striker }, 0.6f, "CASE STRIKER");   // a run of rolls keeps the first ORIGINAL side
    expectSameValues (*p->getRandom().getOriginalValues(), original, "kept original");
    const auto result = valuesOf (*p);
    const Score resultScore = p->getScore();
    expectSameValues (p->getRandom().getResultValues(), result, "result side");

    // Selects another pad than the one the rolls were made on, so a swap that restored the
    // selection would be caught.
    p->selectPad (2);
    p->getRandom().swapSides (::velk::morvast::HistoryNames::name ("SHOW ORIGINAL"));
    EXPECT_TRUE (p->getRandom().isShowingOriginal());
    EXPECT_FALSE (p->getRandom().hasLiveRoll());
    expectSameValues (valuesOf (*p), original, "original");
    expectSameScore (p->getScore(), originalScore, "original");
    EXPECT_EQ (p->getScore().selectedPad, 2);
    EXPECT_EQ (lastLabel (*p), "SHOW ORIGINAL");

    p->getRandom().swapSides (::velk::morvast::HistoryNames::name ("BACK TO RANDOM"));
    EXPECT_FALSE (p->getRandom().isShowingOriginal());
    expectSameValues (valuesOf (*p), result, "back to random");
    expectSameScore (p->getScore(), resultScore, "back to random");
    EXPECT_EQ (p->getScore().selectedPad, 2);

    // Each swap is one step.
    p->getUndoManager().undo();
    expectSameValues (valuesOf (*p), original, "undo of back");
    expectSameScore (p->getScore(), originalScore, "undo of back");

    // A roll made while the ORIGINAL side is in use makes the sound of that moment the new ORIGINAL.
    p->getRandom().swapSides (::velk::morvast::HistoryNames::name ("SHOW ORIGINAL"));
    // The undo above brought back the original sound, yet one more swap must still arrive at the
    // ORIGINAL side. Undo therefore must not count as a swap.
    ASSERT_TRUE (p->getRandom().isShowingOriginal());
    // LEVEL is never rolled, so the 0.2 can only reach the new original side if the roll takes the
    // sound as it is now instead of keeping the stored one.
    setPlain (*p, padIndex (0, level), 0.2f);
    const auto edited = valuesOf (*p);
    p->getRandom().roll ({ Scope::body }, 1.0f, "BODY");
    expectSameValues (*p->getRandom().getOriginalValues(), edited, "new original");
    EXPECT_FALSE (p->getRandom().isShowingOriginal());
}

// Between beginAmountDrag and endAmountDrag the single amounts belong to one open step, which the
// end call closes and names after the final amount. The random side then holds the dragged result,
// and one undo returns to the state before the drag.
TEST (RandomRolls, AmountDragIsOneStepAndUpdatesTheRandomSide)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (41));
    p->getRandom().roll ({ Scope::body, Scope::pattern }, 0.0f, "BODY PATTERN");
    const Score start = p->getScore();
    const auto startValues = valuesOf (*p);
    // The comparison is relative, so it does not matter whether the roll itself left a step.
    const int steps = p->getUndoManager().getUndoDescriptions().size();

    p->getRandom().beginAmountDrag();
    for (float a : { 0.2f, 0.5f, 0.95f })
        p->getRandom().dragAmount (a);
    p->getRandom().endAmountDrag (0.95f);
    EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (lastLabel (*p), "RANDOM AMOUNT  95%");
    EXPECT_FALSE (p->getRandom().isAmountStepOpen());
    expectSameValues (p->getRandom().getResultValues(), valuesOf (*p), "result after drag");
    EXPECT_TRUE (p->getRandom().getResultScore().pattern == p->getScore().pattern);

    p->getUndoManager().undo();
    expectSameValues (valuesOf (*p), startValues, "drag undone");
    expectSameScore (p->getScore(), start, "drag undone");
}

TEST (RandomRolls, LoadingAFactoryPresetDropsTheRandomState)
{
    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (seedFor (2));
    p->getRandom().roll ({ Scope::body }, 0.5f, "BODY");
    p->getRandom().swapSides (::velk::morvast::HistoryNames::name ("SHOW ORIGINAL"));
    // Swapping ended the first live roll, so a second roll is needed to have an original side and
    // a live roll at the same time before the preset is loaded.
    p->getRandom().roll ({ Scope::body }, 0.5f, "BODY");
    ASSERT_TRUE (p->getRandom().hasOriginal() && p->getRandom().hasLiveRoll());

    p->loadFactoryPreset (3);
    EXPECT_FALSE (p->getRandom().hasOriginal());
    EXPECT_FALSE (p->getRandom().hasLiveRoll());
    EXPECT_FALSE (p->getRandom().isShowingOriginal());
    const auto v = valuesOf (*p);
    p->getRandom().dragAmount (1.0f);   // no live roll: nothing happens
    expectSameValues (valuesOf (*p), v, "after preset");
}

// Without a set seed, two processors must start from different generator states, or instances
// opened together would roll the same sounds. This is also why tests that depend on particular
// draws set a seed first.
TEST (RandomRolls, GeneratorsOfTwoProcessorsDiffer)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    EXPECT_NE (a->getRandom().getGenerator().nextInt64(), b->getRandom().getGenerator().nextInt64());
}
