// RESET: chosen groups of the sound back to where a fresh instrument starts, as one undo step.

#include "processor/RandomRolls.h"

#include <algorithm>

#include "sound/FactoryParts.h"
#include "processor/HistoryNames.h"

namespace velk::morvast
{

void RandomRolls::reset (const Scopes& scopes, const juce::String& words)
{
    // A drag of AMOUNT still open keeps its own step, taken while the roll it blends is still there.
    closeOpenDrag();
    liveRoll.reset();

    auto& score = processor.score;
    const bool everyPad = scopes.has (Scope::everyPad);
    const int pad = juce::jlimit (0, numPads - 1, score.selectedPad);

    // Parameters: through setValues, which begins the step and records only what moved.
    ParamValues next = processor.currentValues();
    for (int j = 0; j < numParams; ++j)
    {
        const bool inReach = j >= numPads * paramsPerPad || everyPad || j / paramsPerPad == pad;
        if (inReach && scopes.has (groupOf (j)))
            next[(size_t) j] = getParamSpec (j).defaultValue;
    }
    processor.setValues (next, HistoryNames::name ("RESET  " + words));

    // Shores: all empty, in the same step (A is always the knobs and is never stored).
    const auto& shores = processor.getShores();
    if (scopes.has (Scope::shores) && std::any_of (shores.begin(), shores.end(), [] (const auto& s) { return s.has_value(); }))
        processor.changeShores (VelkMorvastProcessor::Shores {}, {});

    // Parts and pattern: one score step joining the same transaction.
    const bool parts = scopes.has (Scope::parts);
    const bool pattern = scopes.has (Scope::pattern);
    if (! parts && ! pattern)
        return;

    const Score before = score;
    const auto& box = getFactoryParts().front();
    const Pattern empty;
    for (int p = 0; p < numPads; ++p)
    {
        if (! everyPad && p != pad)
            continue;
        if (parts)
            score.parts[p][0] = score.parts[p][1] = box;
        if (pattern)
        {
            for (int s = 0; s < Pattern::numSteps; ++s)
            {
                score.pattern.velocity[p][s] = empty.velocity[p][s];
                score.pattern.position[p][s] = empty.position[p][s];
                score.pattern.chance[p][s] = empty.chance[p][s];
                score.pattern.pitch[p][s] = empty.pitch[p][s];
            }
            score.pattern.rowLength[p] = empty.rowLength[p];
        }
    }
    if (VelkMorvastProcessor::sameScore (score, before))
    {
        score = before;   // already at the start: no step
        return;
    }
    processor.scoreChanged();
    processor.addScoreStep (before);
}

} // namespace velk::morvast
