#include "processor/RandomRolls.h"

#include <cmath>

#include "processor/FactoryPresets.h"
#include "processor/ParameterLayout.h"
#include "sound/FactoryParts.h"
#include "processor/HistoryNames.h"

using namespace velk::morvast;

namespace
{
constexpr float tolerance = 0.000001f;   // plain units; closer values count as equal
constexpr float intervals[] = { -12.0f, -5.0f, 5.0f, 7.0f, 12.0f };

// Only these ever take part in a roll: the sound-shaping controls, never switches, levels or sends.
bool isRollable (int index)
{
    if (index >= numPads * paramsPerPad)
        return index == spaceType || index == spaceSize || index == spaceDecay
            || index == echoType || index == echoTime || index == echoFeedback;

    switch (index % paramsPerPad)
    {
        case pan: case tune: case striker: case hard: case strTime: case grit:
        case aSize: case aDecay: case aMaterial: case aPosition: case aBright: case aStretch:
        case wire: case wireAmount: case wireBack: case bSize: case bDecay: case bMaterial:
        case felt: case hand: case bend: case glide:
            return true;
        default:
            return false;
    }
}

// A plain value's place in its range, in the range's own skewed scale (what the knob's travel shows).
float toSkewed (const ParamSpec& spec, float skew, float value)
{
    const float x = juce::jlimit (0.0f, 1.0f, (value - spec.min) / (spec.max - spec.min));
    return skew == 1.0f ? x : std::pow (x, skew);
}

float fromSkewed (const ParamSpec& spec, float skew, float n)
{
    return spec.min + (spec.max - spec.min) * (skew == 1.0f || n == 0.0f ? n : std::pow (n, 1.0f / skew));
}

float skewOf (const ParamSpec& spec)
{
    return skewForCentre (spec.min, spec.max, spec.centre);
}

// A new value for one rolled parameter: stepped ones uniformly over their steps, continuous ones a step of
// up to a whole range either way from where they stand, measured along the knob's travel.
float drawValue (int index, float current, juce::Random& random)
{
    const auto& spec = getParamSpec (index);
    if (spec.kind != ParamSpec::Float)
        return spec.min + (float) random.nextInt ((int) spec.max - (int) spec.min + 1);

    const float skew = skewOf (spec);
    const float n = toSkewed (spec, skew, current);
    const float q = juce::jlimit (0.0f, 1.0f, n + 2.0f * random.nextFloat() - 1.0f);
    float value = fromSkewed (spec, skew, q);

    if (index < numPads * paramsPerPad)
    {
        const int slot = index % paramsPerPad;
        if (slot == bend)
            value *= 0.5f;                // a full-range bend rarely sounds like the same instrument
        else if (slot == tune)
            value = std::round (value);   // whole semitones keep pads in tune with each other
    }
    return value;
}

float blendValue (int index, float from, float to, float threshold, float amount)
{
    if (from == to)
        return from;
    const auto& spec = getParamSpec (index);
    if (spec.kind != ParamSpec::Float)
        return amount > threshold ? to : from;
    if (amount >= 1.0f)
        return to;
    if (amount <= 0.0f)
        return from;

    const float skew = skewOf (spec);
    const float nf = toSkewed (spec, skew, from);
    const float nt = toSkewed (spec, skew, to);
    return fromSkewed (spec, skew, juce::jlimit (0.0f, 1.0f, nf + (nt - nf) * amount));
}

float drawThreshold (juce::Random& random)
{
    return 0.02f + 0.96f * random.nextFloat();
}

juce::String amountWord (float amount)
{
    if (amount < 0.25f) return "SUBTLE";
    if (amount < 0.5f)  return "MILD";
    if (amount < 0.8f)  return "BOLD";
    return "WILD";
}

// An amount that is no number counts as none.
float finiteAmount (float amount)
{
    return std::isfinite (amount) ? amount : 0.0f;
}
} // namespace

namespace velk::morvast
{

void RandomRolls::roll (const Scopes& scopes, float amount, const juce::String& words)
{
    closeOpenDrag();   // a roll landing mid-drag (a MIDI request) leaves the drag its own step
    amount = finiteAmount (amount);
    const ParamValues current = processor.currentValues();
    const Score& score = processor.score;

    if (! originalValues.has_value() || showingOriginal)
    {
        originalValues = current;
        originalScore = score;
    }

    // Built in place: a roll holds three whole scores, too much for the stack.
    auto& next = liveRoll.emplace();
    next.from = next.to = next.applied = current;
    next.fromScore = next.toScore = next.appliedScore = score;
    next.scoreLive = true;

    const bool everyPad = scopes.has (Scope::everyPad);
    for (int i = 0; i < numParams; ++i)
    {
        const bool inReach = i >= playMode || everyPad || i / paramsPerPad == score.selectedPad;
        if (isRollable (i) && inReach && scopes.has (groupOf (i)))
            next.to[(size_t) i] = drawValue (i, current[(size_t) i], random);
    }

    if (scopes.has (Scope::parts) || scopes.has (Scope::pattern))
        drawScore (next.toScore, next.to, scopes);

    for (auto& t : next.threshold)
        t = drawThreshold (random);

    const bool vaiven = scopes.has (Scope::vaiven);
    int route = 0;
    if (vaiven)
    {
        // Written into both sides, so these settings hold whatever the amount.
        auto both = [&next] (int index, float value) { next.from[(size_t) index] = next.to[(size_t) index] = value; };
        route = random.nextInt (3);
        both (vaivenOn, 1.0f);
        both (vaivenPos, 0.0f);
        both (vaivenRoute, (float) route);
        const bool tide = random.nextFloat() < 0.6f * amount + 0.3f;
        both (vaivenTide, tide ? 1.0f : 0.0f);
        if (tide)
        {
            const int rates = std::max (4, getParamSpec (vaivenTideRate).choices.size());
            both (vaivenTideRate, (float) (2 + random.nextInt (rates - 3)));
            both (vaivenTideShape, (float) random.nextInt (std::max (1, getParamSpec (vaivenTideShape).choices.size())));
        }
    }

    for (auto& t : next.stepThreshold)
        t = drawThreshold (random);
    for (auto& t : next.partThreshold)
        t = drawThreshold (random);

    processor.beginStep (HistoryNames::name ("RANDOM  " + words + "  (" + amountWord (amount) + ")"));
    const Score before = score;

    if (vaiven)
    {
        // The route's stations beyond the knobs get factory sounds; INIT would only repeat the knobs' start.
        const auto& presets = getFactoryPresets();
        const int count = std::max (2, (int) presets.size());
        VelkMorvastProcessor::Shores rolled;
        for (int k = 1; k <= std::min (route, 6) + 1; ++k)
        {
            const int pick = 1 + random.nextInt (count - 1);
            if (pick < (int) presets.size())
                rolled[(size_t) k] = VelkMorvastProcessor::Shore { presets[(size_t) pick].name, presets[(size_t) pick].values };
        }
        processor.changeShores (rolled, {});
    }

    blendLive (amount);

    if (! VelkMorvastProcessor::sameScore (score, before))
        processor.addScoreStep (before);

    resultValues = processor.currentValues();
    resultScore = score;
    showingOriginal = false;
}

void RandomRolls::drawScore (Score& target, const ParamValues& rolled, const Scopes& scopes)
{
    const bool parts = scopes.has (Scope::parts);
    const bool pattern = scopes.has (Scope::pattern);
    const bool everyPad = scopes.has (Scope::everyPad);
    const auto& factory = getFactoryParts();
    auto& p = target.pattern;

    for (int pad = 0; pad < numPads; ++pad)
    {
        if (! everyPad && pad != target.selectedPad)
            continue;

        if (parts)
        {
            target.parts[pad][0] = factory[(size_t) random.nextInt ((int) factory.size())];
            if (rolled[(size_t) padIndex (pad, wireOn)] > 0.5f)   // BODY B only sounds through the wire
                target.parts[pad][1] = factory[(size_t) random.nextInt ((int) factory.size())];
        }

        if (pattern)
        {
            const float density = 0.12f + 0.4f * random.nextFloat();
            for (int step = 0; step < Pattern::numSteps; ++step)
            {
                p.velocity[pad][step] = density > random.nextFloat() ? 0.5f + 0.5f * random.nextFloat() : 0.0f;
                p.chance[pad][step] = random.nextFloat() < 0.25f ? 0.3f + 0.6f * random.nextFloat() : 1.0f;
                p.pitch[pad][step] = random.nextFloat() < 0.2f ? intervals[random.nextInt (5)] : 0.0f;
            }
            if (random.nextFloat() < 0.6f)
                p.rowLength[pad] = 5 + random.nextInt (12);
        }
    }
}

void RandomRolls::blendLive (float amount)
{
    if (! liveRoll.has_value())
        return;
    auto& r = *liveRoll;

    // A parameter the user moved since the last blend keeps the user's value from now on.
    const ParamValues current = processor.currentValues();
    for (size_t i = 0; i < (size_t) numParams; ++i)
        if (std::abs (current[i] - r.applied[i]) > tolerance)
            r.from[i] = r.to[i] = current[i];

    const float a = juce::jlimit (0.0f, 1.0f, finiteAmount (amount));
    for (int i = 0; i < numParams; ++i)
    {
        const auto k = (size_t) i;
        const float value = blendValue (i, r.from[k], r.to[k], r.threshold[k], a);
        if (std::abs (value - current[k]) > tolerance)
        {
            auto& p = processor.parameter (i);
            p.beginChangeGesture();
            p.setValueNotifyingHost (p.convertTo0to1 (value));
            p.endChangeGesture();
        }
    }

    // The blend's own changes join the transaction open at this moment.
    processor.addValuesStep (current);
    r.applied = processor.currentValues();

    if (! r.scoreLive)
        return;
    auto& score = processor.score;
    if (! VelkMorvastProcessor::sameScore (score, r.appliedScore))
    {
        r.scoreLive = false;   // someone else changed the score: it is theirs now
        return;
    }

    Score blended = score;
    for (int row = 0; row < Pattern::numRows; ++row)
    {
        for (int step = 0; step < Pattern::numSteps; ++step)
        {
            const auto& side = a > r.stepThreshold[(size_t) (row * Pattern::numSteps + step)] ? r.toScore.pattern
                                                                                             : r.fromScore.pattern;
            blended.pattern.velocity[row][step] = side.velocity[row][step];
            blended.pattern.position[row][step] = side.position[row][step];
            blended.pattern.chance[row][step] = side.chance[row][step];
            blended.pattern.pitch[row][step] = side.pitch[row][step];
        }
        blended.pattern.rowLength[row] = (a > 0.5f ? r.toScore : r.fromScore).pattern.rowLength[row];
    }
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            blended.parts[pad][body] = (a > r.partThreshold[(size_t) (pad * 2 + body)] ? r.toScore : r.fromScore)
                                           .parts[pad][body];

    if (! VelkMorvastProcessor::sameScore (blended, score))
    {
        score = blended;
        processor.scoreChanged();
    }
    r.appliedScore = score;
}

void RandomRolls::swapSides (const juce::String& transactionName)
{
    if (! originalValues.has_value() || ! originalScore.has_value())
        return;

    closeOpenDrag();   // while the roll it blends is still there
    liveRoll.reset();
    auto& score = processor.score;
    const Score before = score;
    const int pad = score.selectedPad;

    if (showingOriginal)
    {
        processor.setValues (resultValues, transactionName);
        score = resultScore;
    }
    else
    {
        resultValues = processor.currentValues();
        resultScore = score;
        processor.setValues (*originalValues, transactionName);
        score = *originalScore;
    }

    score.selectedPad = pad;
    processor.scoreChanged();
    processor.addScoreStep (before);
    showingOriginal = ! showingOriginal;
}

juce::String RandomRolls::amountLabel (float amount)
{
    const float a = finiteAmount (amount);
    return "RANDOM AMOUNT  " + juce::String (juce::roundToInt (a * 100.0f)) + "%" + (a <= 0.001f ? "  (YOURS BACK)" : "");
}

void RandomRolls::beginAmountDrag()
{
    if (! liveRoll.has_value())
        return;
    processor.beginStep ({});
    amountDragStart = processor.score;
    amountDragging = true;
}

void RandomRolls::dragAmount (float amount)
{
    if (! liveRoll.has_value())
        return;
    // Another step cut the drag's own short: what the drag does from here is a step of its own again.
    if (amountDragging && ! amountDragStart.has_value())
    {
        processor.getUndoManager().beginNewTransaction();
        amountDragStart = processor.score;
    }
    amountDragValue = finiteAmount (amount);
    blendLive (amount);
}

void RandomRolls::endAmountDrag (float amount)
{
    amountDragValue = finiteAmount (amount);
    amountDragging = false;
    closeOpenDrag();
}

void RandomRolls::closeOpenDrag()
{
    if (amountDragStart.has_value())
        closeAmountDrag();
}

void RandomRolls::closeAmountDrag()
{
    const Score start = *amountDragStart;
    amountDragStart.reset();
    // Without a live roll the drag blended nothing since it went; its transaction is no longer its own.
    if (! liveRoll.has_value())
        return;
    if (! VelkMorvastProcessor::sameScore (processor.score, start))
        processor.addScoreStep (start);
    processor.getUndoManager().setCurrentTransactionName (HistoryNames::name (amountLabel (amountDragValue)));
    resultValues = processor.currentValues();
    resultScore = processor.score;
}

void RandomRolls::forget()
{
    originalValues.reset();
    showingOriginal = false;
    liveRoll.reset();
}

} // namespace velk::morvast
