// RESET without a window: which parameters go back to their defaults for each scope and pad choice,
// the shores, parts and pattern, the one undo step that takes it all back; and the AMOUNT drag's own
// step when another step lands in the middle of it.

#include <functional>
#include <set>
#include <gtest/gtest.h>

#include "sound/FactoryParts.h"
#include "support/ProcessorFixture.h"
#include "processor/HistoryNames.h"
#include "processor/RandomRolls.h"

using namespace velk::morvast;
using velk::test::makeProcessor;
using Score = VelkMorvastProcessor::Score;

namespace
{
// Zero-based, so this is the third pad. Scopes without EVERY PAD are expected to reach this pad's
// parameters, parts and row and no other pad's.
constexpr int selected = 2;

// Takes the value in the parameter's own units and converts it, because setValueNotifyingHost
// expects the normalised 0 to 1 range.
void setPlain (VelkMorvastProcessor& p, int index, float value)
{
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (value));
}

// Values pass through the 0 to 1 range and back as floats, so exact equality would be too strict.
// The tolerance is 2e-6 up to a wanted value of 1 and grows with it beyond: for b = 1000 it is
// 0.002. The scale comes from b, so the wanted value goes second.
bool near (float a, float b)
{
    return std::abs (a - b) <= 2e-6f * std::max (1.0f, std::abs (b));
}

// The undo manager describes the step that the next undo would take back, which is the newest one.
juce::String lastLabel (VelkMorvastProcessor& p)
{
    return ::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription());
}

juce::StringArray labels (VelkMorvastProcessor& p)
{
    juce::StringArray out;
    // The undo manager lists the newest step first; inserting each at the front turns the list
    // round, so a higher index means a later step.
    for (auto& d : p.getUndoManager().getUndoDescriptions())
        out.insert (0, ::velk::morvast::HistoryNames::labelOf (d));   // oldest first
    return out;
}

// Every parameter away from its default, every score row and part away from a fresh one, shores stored.
void dress (VelkMorvastProcessor& p)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        // The end of the range to move towards: the maximum, unless the default already sits
        // there, in which case the minimum. Without that switch a parameter whose default is its
        // maximum would not move at all.
        const float off = spec.defaultValue == spec.max ? spec.min : spec.max;
        // Floats go half way to that end: with a range of 0 to 1 and a default of 0.2 the value
        // becomes 0.6. Other kinds go all the way, so that no in-between value can be rounded back
        // to the default.
        setPlain (p, i, spec.kind == ParamSpec::Float ? spec.defaultValue + 0.5f * (off - spec.defaultValue) : off);
    }
    NamedPart parts[numPads][2];
    Pattern pattern = p.getScore().pattern;
    for (int pad = 0; pad < numPads; ++pad)
    {
        // The offsets 3 and 12 keep clear of the first factory part, which is what a parts reset
        // puts back, so a reset body can be told from an untouched one by its name.
        parts[pad][0] = getFactoryParts()[(size_t) (pad + 3)];
        parts[pad][1] = getFactoryParts()[(size_t) (pad + 12)];
        // Each pad gets its own length, so a row that ended up on the wrong pad would show.
        pattern.rowLength[pad] = 5 + pad;
        // Steps 0, 3, 6, 9, 12 and 15 are filled; those between keep what the pattern already had.
        for (int s = 0; s < 16; s += 3)
        {
            pattern.velocity[pad][s] = 0.7f;
            pattern.position[pad][s] = 0.25f;
            pattern.chance[pad][s] = 0.5f;
            pattern.pitch[pad][s] = 5.0f;
        }
    }
    // The kit and the sequence are both applied with the current parameter values and the current
    // names, so what they bring in is the parts and the pattern, and the values set above stay.
    p.applyKit (p.currentValues(), parts, p.getScore().kitName);
    p.applySequence (p.currentValues(), pattern, p.getScore().sequenceName);
    p.selectPad (selected);
    // Slots 0 and 2 stay empty while 1 and 3 are stored, so the tests see both what a reset clears
    // and what was empty before.
    p.changeShores ({ std::nullopt, VelkMorvastProcessor::Shore { "ONE", p.currentValues() }, std::nullopt,
                      VelkMorvastProcessor::Shore { "THREE", p.currentValues() } }, "SHORES");
}

// An untouched step has velocity 0, position -1, chance 1 and pitch 0. A position of 0 therefore
// counts as set. The length is compared with that of a default-constructed Pattern.
bool freshRow (const Pattern& t, int pad)
{
    const Pattern fresh;
    for (int s = 0; s < 16; ++s)
        if (t.velocity[pad][s] != 0.0f || t.position[pad][s] != -1.0f || t.chance[pad][s] != 1.0f || t.pitch[pad][s] != 0.0f)
            return false;
    return t.rowLength[pad] == fresh.rowLength[pad];
}

// Compares exactly, unlike near, since pattern values are not converted to the 0 to 1 range and
// back.
bool sameRow (const Pattern& a, const Pattern& b, int pad)
{
    for (int s = 0; s < 16; ++s)
        if (a.velocity[pad][s] != b.velocity[pad][s] || a.position[pad][s] != b.position[pad][s]
            || a.chance[pad][s] != b.chance[pad][s] || a.pitch[pad][s] != b.pitch[pad][s])
            return false;
    return a.rowLength[pad] == b.rowLength[pad];
}
} // namespace

// Each scope resets exactly its own parameters (the selected pad's, or all eight pads' with EVERY PAD;
// globals whatever the choice), and PARTS, PATTERN and SHORES their part of the score, as one step.
TEST (ResetScopes, EachScopeResetsWhatItNamesAsOneStep)
{
    struct Case
    {
        Scopes scopes;
        // Passed to reset as the label and expected again in the undo step, after "RESET  ".
        const char* named;
        std::set<juce::String> words;   // parameter groups that go back
        bool everyPad, parts, pattern, shores;
    };
    const Case cases[] = {
        { { Scope::striker }, "STRIKER", { "STRIKER" }, false, false, false, false },
        { { Scope::striker, Scope::everyPad }, "STRIKER EVERY PAD", { "STRIKER" }, true, false, false, false },
        { { Scope::body, Scope::wire, Scope::damper, Scope::pad }, "BODY WIRE DAMPER PAD", { "BODY", "WIRE", "DAMPER", "PAD" },
          false, false, false, false },
        { { Scope::caseEffects }, "CASE", { "CASE" }, false, false, false, false },
        { { Scope::caseEffects, Scope::everyPad }, "CASE EVERY PAD", { "CASE" }, true, false, false, false },
        { { Scope::play }, "PLAY", { "PLAY" }, false, false, false, false },
        { { Scope::parts }, "PARTS", {}, false, true, false, false },
        { { Scope::pattern, Scope::everyPad }, "PATTERN EVERY PAD", {}, true, false, true, false },
        { { Scope::shores }, "SHORES", {}, false, false, false, true },
        { { Scope::striker, Scope::body, Scope::wire, Scope::damper, Scope::pad, Scope::caseEffects, Scope::play,
            Scope::parts, Scope::pattern, Scope::shores, Scope::everyPad },
          "STRIKER BODY WIRE DAMPER PAD CASE PLAY PARTS PATTERN SHORES EVERY PAD",
          { "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "CASE", "PLAY" }, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        const juce::String label = c.named;
        // A new processor for each case, so no case inherits the history or score of the one
        // before.
        auto p = makeProcessor();
        dress (*p);
        // Leaves a roll live, so that the check after the reset can show that resetting ends it.
        // The snapshots below are taken after it, so undo has to return to the rolled values, not
        // to the dressed ones.
        p->getRandom().roll ({ Scope::body }, 0.5f, "BODY");
        const auto before = p->currentValues();
        const Score score = p->getScore();
        const auto shores = p->getShores();
        const int steps = p->getUndoManager().getUndoDescriptions().size();

        p->getRandom().reset (c.scopes, label);

        EXPECT_FALSE (p->getRandom().hasLiveRoll()) << label;
        const auto after = p->currentValues();
        for (int j = 0; j < numParams; ++j)
        {
            // Pad parameters come first, paramsPerPad for each pad, and the globals follow them.
            // Dividing the index gives the pad: with 20 per pad, index 45 would belong to pad 2.
            // Globals are in reach whatever the pad choice.
            const bool reach = j >= numPads * paramsPerPad || c.everyPad || j / paramsPerPad == selected;
            // Being in reach is not enough, the group must be named too. Whatever fails either
            // test must keep its old value, so a reset that goes too far fails as surely as one
            // that does too little.
            const bool back = reach && c.words.count (partOf (j)) == 1;
            EXPECT_TRUE (near (after[(size_t) j], back ? getParamSpec (j).defaultValue : before[(size_t) j]))
                << label << ": " << getParamSpec (j).id;
        }
        for (int pad = 0; pad < numPads; ++pad)
        {
            const bool reach = c.everyPad || pad == selected;
            // Both bodies of a pad in reach go back to the first factory part; the others must
            // keep the names they had.
            for (int body = 0; body < 2; ++body)
                EXPECT_EQ (p->getScore().parts[pad][body].name,
                           c.parts && reach ? getFactoryParts().front().name : score.parts[pad][body].name) << label;
            EXPECT_TRUE (c.pattern && reach ? freshRow (p->getScore().pattern, pad) : sameRow (p->getScore().pattern, score.pattern, pad))
                << label << " row " << pad;
        }
        // A slot stays filled if it was filled before and SHORES was not asked for; the empty
        // slots must stay empty in either case.
        for (size_t k = 0; k < shores.size(); ++k)
            EXPECT_EQ (p->getShores()[k].has_value(), shores[k].has_value() && ! c.shores) << label << " shore " << k;
        EXPECT_EQ (p->getScore().selectedPad, selected);

        EXPECT_EQ (p->getUndoManager().getUndoDescriptions().size(), steps + 1) << label;
        EXPECT_EQ (lastLabel (*p), "RESET  " + label);

        // A single undo must bring back parameters, score and shores together.
        p->getUndoManager().undo();
        const auto undone = p->currentValues();
        for (int j = 0; j < numParams; ++j)
            EXPECT_TRUE (near (undone[(size_t) j], before[(size_t) j])) << label << " undo: " << getParamSpec (j).id;
        EXPECT_TRUE (VelkMorvastProcessor::sameScore (p->getScore(), score)) << label << " undo";
        for (size_t k = 0; k < shores.size(); ++k)
            EXPECT_EQ (p->getShores()[k].has_value(), shores[k].has_value()) << label << " undo shore " << k;
    }
}

// What is already at its start makes no step: parameters at their defaults, the box on both bodies, an
// empty row, no shore.
TEST (ResetScopes, NothingToResetMakesNoStep)
{
    const std::pair<Scopes, const char*> cases[] = { { { Scope::striker, Scope::caseEffects, Scope::everyPad }, "STRIKER CASE EVERY PAD" },
                                                     { { Scope::parts, Scope::pattern }, "PARTS PATTERN" },
                                                     { { Scope::shores }, "SHORES" },
                                                     { {}, "" } };
    for (const auto& [scopes, named] : cases)
    {
        auto p = makeProcessor();
        velk::test::loadDefaultScore (*p);
        // PARTS comes without EVERY PAD here, so it is enough to put the first factory part on the
        // two bodies of the selected pad.
        for (int body = 0; body < 2; ++body)
            p->setPart (selected, body, getFactoryParts().front());
        p->selectPad (selected);
        // Must come after all the setup and right before the reset: a step left over from the
        // setup would make canUndo true and fail the test.
        p->getUndoManager().clearUndoHistory();
        p->getRandom().reset (scopes, named);
        EXPECT_FALSE (p->getUndoManager().canUndo()) << named;
    }
}

// A step that lands in the middle of an AMOUNT drag takes nothing of the drag, and the drag nothing of
// it: the drag's moves so far are a named step of their own, the other step follows, and moves after it
// (while the roll is still live) are a step again. Undo goes back through them one by one.
TEST (ResetScopes, AStepLandingMidDragKeepsItsOwn)
{
    struct Case
    {
        const char* name;
        std::function<void (VelkMorvastProcessor&)> land;
        // Compared as the start of the landed step's label, since the part and preset labels go on
        // with a name.
        const char* label;
        // Whether the roll is still live after the landed step, so that further drag moves form a
        // step of their own. Otherwise those moves must add nothing to the history.
        bool rollSurvives;
    };
    const Case cases[] = {
        { "a part from a recording", [] (VelkMorvastProcessor& p) { p.setPart (selected, 0, getFactoryParts()[20]); },
          "PART  ", true },
        { "a program change", [] (VelkMorvastProcessor& p) { p.loadFactoryPreset (5); }, "PRESET  ", false },
        { "a reset", [] (VelkMorvastProcessor& p) { p.getRandom().reset ({ Scope::parts }, "PARTS"); }, "RESET  PARTS", false },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // A fixed seed makes each run roll the same values, so a failure can be repeated.
        p->getRandom().getGenerator().setSeed (1000003LL * 5 + 17);
        p->selectPad (selected);
        // Rolled at amount 0, so the drag below has the whole way to go. The start snapshots are
        // taken after the roll, which itself stays applied to the end of the test.
        p->getRandom().roll ({ Scope::body, Scope::pattern, Scope::parts }, 0.0f, "BODY PATTERN PARTS");
        const auto startValues = p->currentValues();
        const Score start = p->getScore();

        p->getRandom().beginAmountDrag();
        // Two moves, yet one step is expected from them, named after the last amount: 80%, not
        // 30%.
        p->getRandom().dragAmount (0.3f);
        p->getRandom().dragAmount (0.8f);
        const auto midValues = p->currentValues();
        const Score mid = p->getScore();
        // If the drag had left the score alone, the score comparisons after the undos would prove
        // nothing.
        ASSERT_FALSE (VelkMorvastProcessor::sameScore (mid, start)) << c.name << ": the drag moved the score";

        c.land (*p);
        const auto landedValues = p->currentValues();
        const Score landed = p->getScore();
        // The drag carries on as if nothing had happened, the way a mouse still held down would.
        p->getRandom().dragAmount (1.0f);
        p->getRandom().dragAmount (0.9f);
        p->getRandom().endAmountDrag (0.9f);

        auto l = labels (*p);
        ASSERT_GE (l.size(), 2) << c.name;
        // With a live roll the history ends in 80%, landed step, 90%, so the landed step is last
        // but one: index 2 of 4. Without one it ends in 80%, landed step: index 2 of 3.
        const int landedAt = c.rollSurvives ? l.size() - 2 : l.size() - 1;
        EXPECT_EQ (l[landedAt - 1], "RANDOM AMOUNT  80%") << c.name;
        EXPECT_TRUE (l[landedAt].startsWith (c.label)) << c.name << ": " << l[landedAt];
        if (c.rollSurvives)
        {
            EXPECT_EQ (l[l.size() - 1], "RANDOM AMOUNT  90%") << c.name;
        }
        else
        {
            EXPECT_FALSE (p->getRandom().isAmountStepOpen()) << c.name;
        }

        auto expectValues = [&] (const ParamValues& want, const char* when) {
            const auto now = p->currentValues();
            for (int j = 0; j < numParams; ++j)
                EXPECT_TRUE (near (now[(size_t) j], want[(size_t) j])) << c.name << " " << when << ": " << getParamSpec (j).id;
        };
        // The later moves made a step of their own in this case alone, so it needs one undo more
        // before the landed step is on top.
        if (c.rollSurvives)
        {
            p->getUndoManager().undo();
            expectValues (landedValues, "after the later moves undone");
            EXPECT_TRUE (VelkMorvastProcessor::sameScore (p->getScore(), landed)) << c.name;
        }
        // Taking back the landed step must return to the state at 80%, in the middle of the drag,
        // and not to the state before the drag.
        p->getUndoManager().undo();
        expectValues (midValues, "after the landed step undone");
        EXPECT_TRUE (VelkMorvastProcessor::sameScore (p->getScore(), mid)) << c.name;
        p->getUndoManager().undo();
        expectValues (startValues, "after the first moves undone");
        EXPECT_TRUE (VelkMorvastProcessor::sameScore (p->getScore(), start)) << c.name;
    }
}
