/*
 * Edits the step pattern inside the live score, by two routes. Single edits check their input,
 * compose a history label and pass scoreStep a function that changes the pattern. A mouse-style
 * drag instead runs beginStepDrag, many dragStep calls and endStepDrag: the moves write straight
 * into the live pattern and stage it in both engines, and only the end records one history step,
 * built from the score saved at the start. Both routes clamp values before storing them.
 */
#include "processor/VelkMorvastProcessor.h"

#include <cmath>

#include "processor/HistoryNames.h"

using namespace velk::morvast;

namespace
{
bool inRange (int pad, int step)
{
    // The unsigned cast turns a negative index into a huge number, so one comparison per index
    // rejects both ends.
    return (unsigned) pad < (unsigned) Pattern::numRows && (unsigned) step < (unsigned) Pattern::numSteps;
}

// Whole number for a label: nearest, exact halves to the even neighbour.
juce::String whole (float v)
{
    // The limit comes before the cast because converting a double outside the range of long long
    // is undefined; percent can even pass infinity here when a huge finite value is multiplied by
    // 100.
    return juce::String ((long long) std::nearbyint (juce::jlimit (-1.0e15, 1.0e15, (double) v)));
}

juce::String percent (float v)
{
    return whole (v * 100.0f);
}

// Nearest whole semitone, halves away from zero, then the lane's range.
float wholeSemitone (float v)
{
    // The added constant is the largest float below 0.5. With 0.5 itself, an input of 0.49999997
    // would sum to 1 in float arithmetic and round up. Exact halves still move outwards: 2.5
    // becomes 3 and -2.5 becomes -3.
    const float rounded = std::trunc (v + std::copysign (0.49999997f, v));
    return juce::jlimit (-12.0f, 12.0f, rounded);
}

void writeLane (Pattern& p, int pad, int step, float value, VelkMorvastProcessor::StepLane lane)
{
    switch (lane)
    {
        case VelkMorvastProcessor::StepLane::chance: p.chance[pad][step] = juce::jlimit (0.0f, 1.0f, value); break;
        case VelkMorvastProcessor::StepLane::pitch: p.pitch[pad][step] = wholeSemitone (value); break;
        default:                           p.velocity[pad][step] = juce::jlimit (0.0f, 1.0f, value); break;
    }
}

juce::String stepLabel (int pad, int step)
{
    return "PATTERN  " + juce::String (pad + 1) + " STEP " + juce::String (step + 1);
}
} // namespace

void VelkMorvastProcessor::setStep (int pad, int step, float velocityValue)
{
    if (! inRange (pad, step) || ! std::isfinite (velocityValue))
        return;
    // The function captures the arguments by reference, here and in the other edits that use [&],
    // so scoreStep has to run it before returning and must not store it.
    scoreStep (stepLabel (pad, step) + (velocityValue > 0.0f ? " ON" : " OFF"),
              [&] (Score& h) { h.pattern.velocity[pad][step] = juce::jlimit (0.0f, 1.0f, velocityValue); });
}

void VelkMorvastProcessor::setStepLane (int pad, int step, float value, StepLane lane)
{
    if (! inRange (pad, step) || ! std::isfinite (value))
        return;
    // An enum value outside the known lanes counts as velocity, so the label agrees with the
    // default case of writeLane.
    if (lane != StepLane::chance && lane != StepLane::pitch)
        lane = StepLane::velocity;

    juce::String suffix;
    if (lane == StepLane::chance)
        suffix = " CHANCE " + percent (value) + "%";
    else if (lane == StepLane::pitch)
        suffix = " PITCH " + whole (value) + " ST";
    else
        suffix = " AT " + percent (value) + "%";

    scoreStep (stepLabel (pad, step) + suffix, [&] (Score& h) { writeLane (h.pattern, pad, step, value, lane); });
}

void VelkMorvastProcessor::setStepPosition (int pad, int step, float position)
{
    if (! inRange (pad, step) || ! std::isfinite (position))
        return;
    const auto label = stepLabel (pad, step) + (position >= 0.0f ? " POSITION " + percent (position) + "%"
                                                                 : juce::String (" POSITION FREE"));
    // Any negative position means free and is stored as exactly -1, the same value clearRow
    // writes; -0.3 becomes -1, while 1.4 becomes 1.
    scoreStep (label, [&] (Score& h) { h.pattern.position[pad][step] = position < 0.0f ? -1.0f : std::min (position, 1.0f); });
}

void VelkMorvastProcessor::setRowLength (int pad, int length)
{
    if ((unsigned) pad >= (unsigned) Pattern::numRows)
        return;
    // Only the length changes: steps past a shortened end keep their values and are there again
    // when the row is lengthened.
    scoreStep ("PATTERN  " + juce::String (pad + 1) + " LENGTH " + juce::String (length),
              [&] (Score& h) { h.pattern.rowLength[pad] = juce::jlimit (1, Pattern::numSteps, length); });
}

void VelkMorvastProcessor::fillEuclid (int pad, int hits, int rotation)
{
    if ((unsigned) pad >= (unsigned) Pattern::numRows)
        return;

    scoreStep ("PATTERN  " + juce::String (pad + 1) + " EUCLID " + juce::String (hits), [&] (Score& h) {
        // The whole row is silenced, including steps beyond its current length, while chance,
        // pitch and position stay as they were.
        auto& row = h.pattern.velocity[pad];
        for (auto& v : row)
            v = 0.0f;

        const long long n = std::min (h.pattern.rowLength[pad], Pattern::numSteps);
        if (n <= 0)
            return;
        // More hits than steps fills every step; 64-bit arithmetic keeps i × k from overflowing.
        const long long k = std::min<long long> (hits, n);
        const long long r = rotation;
        // The second modulo brings negative rotations back into the row: with n = 8, index -1
        // becomes 7.
        auto index = [n] (long long i) { return (int) (((i % n) + n) % n); };

        if (k > 0)
            row[index (r)] = 0.95f;
        if (n == 1)
            return;
        // Step i is a hit when i × k wraps past a multiple of n, which spreads the hits evenly.
        // For n = 8 and k = 3 the remainders of steps 0 to 7 are 0, 3, 6, 1, 4, 7, 2, 5, so steps
        // 0, 3 and 6 sound; rotation 2 moves them to 2, 5 and 0. The unrotated first hit is the
        // accent written above.
        for (long long i = 1; i < n; ++i)
            if ((i * k) % n < k)
                row[index (r + i)] = 0.75f;
    });
}

void VelkMorvastProcessor::clearRow (int pad)
{
    if ((unsigned) pad >= (unsigned) Pattern::numRows)
        return;
    scoreStep ("PATTERN  " + juce::String (pad + 1) + " CLEARED", [&] (Score& h) {
        // These are the neutral values of the four lanes: silent, free position, certain to play,
        // no transposition. The row length is kept.
        for (int s = 0; s < Pattern::numSteps; ++s)
        {
            h.pattern.velocity[pad][s] = 0.0f;
            h.pattern.position[pad][s] = -1.0f;
            h.pattern.chance[pad][s] = 1.0f;
            h.pattern.pitch[pad][s] = 0.0f;
        }
    });
}

void VelkMorvastProcessor::clearPattern (Clear what)
{
    const char* label = what == Clear::chance ? "PATTERN  CHANCE ALWAYS"
                      : what == Clear::pitch  ? "PATTERN  PITCH 0"
                                            : "PATTERN  CLEARED";
    scoreStep (label, [what] (Score& h) {
        for (int r = 0; r < Pattern::numRows; ++r)
            for (int s = 0; s < Pattern::numSteps; ++s)
            {
                if (what == Clear::chance)
                    h.pattern.chance[r][s] = 1.0f;
                else if (what == Clear::pitch)
                    h.pattern.pitch[r][s] = 0.0f;
                else
                {
                    h.pattern.velocity[r][s] = 0.0f;
                    h.pattern.position[r][s] = -1.0f;
                    h.pattern.chance[r][s] = 1.0f;
                    h.pattern.pitch[r][s] = 0.0f;
                }
            }
    });
}

void VelkMorvastProcessor::beginStepDrag()
{
    stepDragStart = score;
}

void VelkMorvastProcessor::dragStep (int pad, int step, float value, StepLane lane)
{
    if (! stepDragStart.has_value() || ! inRange (pad, step) || ! std::isfinite (value))
        return;
    writeLane (score.pattern, pad, step, value, lane);
    // Both engines get the pattern on every move, since this path bypasses scoreStep and leaves no
    // history entry until the drag ends.
    engineA.stagePattern (score.pattern);
    engineB.stagePattern (score.pattern);
}

void VelkMorvastProcessor::endStepDrag (const juce::String& label)
{
    if (! stepDragStart.has_value())
        return;
    const Pattern startPattern = stepDragStart->pattern;
    // Cleared before the comparison, so a drag that ends where it began is closed too, without
    // adding an empty history step.
    stepDragStart.reset();
    if (score.pattern == startPattern)
        return;

    // "Before" is the live score with only the pattern taken from the drag's start, so a preset, roll
    // or analysis that landed during the drag is not undone with it.
    Score before = score;
    before.pattern = startPattern;
    beginStep (velk::morvast::HistoryNames::name (label));
    addScoreStep (before);
}
