#include "processor/VelkMorvastProcessor.h"

#include "processor/FactoryPresets.h"
#include "sound/FactoryParts.h"
#include "processor/HistoryNames.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace velk::morvast;

namespace
{
// One user change of a parameter, inside its own gesture so a host records it as one edit.
void setPlainValue (juce::RangedAudioParameter& p, float plain)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
    p.endChangeGesture();
}

// Copies every field of a score but the selected pad, which undo and redo never move. The preset's name
// and program go back only with a step that changed them itself: SAVE renames the score outside the
// history, and stepping through the history must not take back the name just saved.
void restoreKeepingPad (VelkMorvastProcessor::Score& live, const VelkMorvastProcessor::Score& from, bool renames)
{
    const int pad = live.selectedPad;
    const auto name = live.presetName;
    const int program = live.currentProgram;
    live = from;
    live.selectedPad = pad;
    if (! renames)
    {
        live.presetName = name;
        live.currentProgram = program;
    }
}
} // namespace

void VelkMorvastProcessor::scoreStep (const juce::String& label, const std::function<void (Score&)>& change)
{
    beginStep (HistoryNames::name (label));
    const Score before = score;
    change (score);
    scoreChanged();
    addScoreStep (before);
}

void VelkMorvastProcessor::addScoreStep (const Score& before)
{
    struct ScoreSwap : juce::UndoableAction
    {
        ScoreSwap (VelkMorvastProcessor& p, const Score& b, const Score& a) : processor (p), before (b), after (a) {}

        bool perform() override
        {
            if (std::exchange (first, false))
                return true;
            restoreKeepingPad (processor.score, after, renames());
            processor.scoreChanged();
            return true;
        }

        bool undo() override
        {
            restoreKeepingPad (processor.score, before, renames());
            processor.scoreChanged();
            return true;
        }

        int getSizeInUnits() override { return 400; }

        bool renames() const
        {
            return before.presetName != after.presetName || before.currentProgram != after.currentProgram;
        }

        VelkMorvastProcessor& processor;
        Score before, after;
        bool first = true;
    };

    undoManager.perform (new ScoreSwap (*this, before, score));
}

void VelkMorvastProcessor::scoreChanged()
{
    // Each engine takes the whole score in one hand-over: a block plays the change entirely or not yet.
    const Part* parts[Engine::numSlots] {};
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            parts[pad * 2 + body] = &score.parts[pad][body].part;

    const int pad = juce::jlimit (0, numPads - 1, score.selectedPad);
    engineA.stageScore (parts, score.pattern);
    engineA.selectPad (pad);
    engineB.stageScore (parts, score.pattern);
    engineB.selectPad (pad);
    soundChanges.note();
}

bool VelkMorvastProcessor::sameScore (const Score& a, const Score& b)
{
    if (! (a.pattern == b.pattern))
        return false;
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            if (a.parts[pad][body].name != b.parts[pad][body].name || a.parts[pad][body].kind != b.parts[pad][body].kind)
                return false;
    return true;
}

void VelkMorvastProcessor::setPart (int pad, int body, const NamedPart& part)
{
    if ((unsigned) pad >= (unsigned) numPads)
        return;
    const int b = body == 0 ? 0 : 1;
    const auto label = "PART  " + part.name + " ON " + juce::String (pad + 1) + (b == 0 ? " A" : " B");
    scoreStep (label, [&] (Score& h) { h.parts[pad][b] = part; });
}

void VelkMorvastProcessor::setValues (const std::array<float, numParams>& newValues, const juce::String& transactionName)
{
    beginStep (transactionName);
    const ParamValues before = currentValues();

    for (int i = 0; i < numParams; ++i)
    {
        auto* p = params[(size_t) i];
        if (std::abs (newValues[(size_t) i] - before[(size_t) i]) > 0.000001f)
            setPlainValue (*p, newValues[(size_t) i]);
    }

    addValuesStep (before);
}

ParamValues VelkMorvastProcessor::currentValues() const
{
    ParamValues v {};
    for (int i = 0; i < numParams; ++i)
        v[(size_t) i] = params[(size_t) i]->convertFrom0to1 (params[(size_t) i]->getValue());
    return v;
}

std::vector<int> VelkMorvastProcessor::addValuesStep (const ParamValues& before)
{
    struct Change
    {
        int index;
        float before, after;
    };

    struct ValuesSwap : juce::UndoableAction
    {
        ValuesSwap (VelkMorvastProcessor& p, std::vector<Change> c) : processor (p), changes (std::move (c)) {}

        bool perform() override
        {
            if (std::exchange (first, false))
                return true;
            for (const auto& c : changes)
                setPlainValue (*processor.params[(size_t) c.index], c.after);
            return true;
        }

        bool undo() override
        {
            for (auto c = changes.rbegin(); c != changes.rend(); ++c)
                setPlainValue (*processor.params[(size_t) c->index], c->before);
            return true;
        }

        int getSizeInUnits() override { return 16 + 12 * (int) changes.size(); }

        // Successive records within one transaction (the blends of an AMOUNT drag) fold into one: the
        // first "before" and the last "after" of every parameter.
        juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
        {
            auto* later = dynamic_cast<ValuesSwap*> (next);
            if (later == nullptr || &later->processor != &processor)
                return nullptr;
            auto merged = changes;
            for (const auto& c : later->changes)
            {
                auto known = std::find_if (merged.begin(), merged.end(), [&] (const Change& m) { return m.index == c.index; });
                if (known != merged.end())
                    known->after = c.after;
                else
                    merged.push_back (c);
            }
            auto* folded = new ValuesSwap (processor, std::move (merged));
            folded->first = false;
            return folded;
        }

        VelkMorvastProcessor& processor;
        std::vector<Change> changes;
        bool first = true;
    };

    const ParamValues now = currentValues();
    std::vector<Change> changes;
    std::vector<int> recorded;
    for (int i = 0; i < numParams; ++i)
    {
        const float was = before[(size_t) i];
        // A "before" that is no number names no value to go back to.
        if (std::isfinite (was) && was != now[(size_t) i])
        {
            changes.push_back ({ i, was, now[(size_t) i] });
            recorded.push_back (i);
        }
    }

    if (! changes.empty())
        undoManager.perform (new ValuesSwap (*this, std::move (changes)));
    return recorded;
}

void VelkMorvastProcessor::loadFactoryPreset (int index)
{
    const auto& presets = getFactoryPresets();
    if ((unsigned) index >= (unsigned) presets.size())
        return;
    const auto& preset = presets[(size_t) index];

    const Score before = score;

    std::array<float, numParams> next {};
    for (int i = 0; i < numParams; ++i)
        next[(size_t) i] = i >= tempo ? rawValues[(size_t) i]->load() : preset.values[(size_t) i];
    setValues (next, HistoryNames::name ("PRESET  " + preset.name));

    score.presetName = preset.name;
    score.currentProgram = index;
    const auto& factory = getFactoryParts();
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
        {
            const int found = findFactoryPart (preset.partNames[(size_t) (pad * 2 + body)]);
            score.parts[pad][body] = factory[(size_t) std::max (0, found)];
        }
    score.pattern = preset.pattern;
    score.kitName = {};
    score.sequenceName = {};

    scoreChanged();
    addScoreStep (before);
    dropRandomState();
}

void VelkMorvastProcessor::hit (int pad, float velocity, bool on)
{
    if ((unsigned) pad >= (unsigned) numPads)
        return;
    // Engine A first: it is the one THE BENCH lights from. Each inbox lock is held only for the append.
    engineA.queueHit (pad, velocity, on);
    engineB.queueHit (pad, velocity, on);
}

void VelkMorvastProcessor::audition (const Part& part, int body, int pad, float velocity)
{
    // Staged on both engines as a hit is: VAIVÉN's crossfade then hands each its share, and the shares
    // add up to the one audition wherever VAIVÉN stands. Engine A first, as THE BENCH lights from it.
    engineA.stageAudition (part, body, pad, velocity);
    engineB.stageAudition (part, body, pad, velocity);
}

void VelkMorvastProcessor::selectPad (int pad)
{
    const int c = juce::jlimit (0, numPads - 1, pad);
    score.selectedPad = c;
    engineA.selectPad (c);
    engineB.selectPad (c);
}

void VelkMorvastProcessor::copyPadParts (int from, int onto)
{
    const auto before = score;
    score.parts[onto][0] = score.parts[from][0];
    score.parts[onto][1] = score.parts[from][1];
    scoreChanged();
    addScoreStep (before);
}
