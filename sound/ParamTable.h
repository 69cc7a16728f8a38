#pragma once

#include <array>
#include <juce_core/juce_core.h>

namespace velk::morvast
{

// One row of the parameter table. Plain value type: copying copies the strings.
struct ParamSpec
{
    enum Kind : int { Float = 0, Int = 1, Bool = 2, Choice = 3 };

    juce::String id;
    juce::String name;
    juce::String unit;
    Kind kind = Float;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float centre = 0.0f;       // plain value at mid travel; used only when strictly inside the range
    juce::StringArray choices;
};

// Slots of one pad block, in table order.
enum PadParam : int
{
    on, level, pan, tune, space, echo,
    striker, hard, strTime, grit,
    aOn, aSize, aDecay, aMaterial, aPosition, aBright, aStretch, aModes,
    wireOn, wire, wireAmount, wireBack,
    bSize, bDecay, bMaterial, bLevel,
    damperOn, felt, hand, velocity,
    strOn, bend, glide
};

// Global parameters; each enumerator is spelled as its id.
enum GlobalParam : int
{
    playMode = 264, seqOn, seqRate, swing,
    spaceOn, spaceType, spaceSize, spaceDecay, spaceLevel,
    echoOn, echoType, echoTime, echoFeedback, echoLevel,
    output, tempo,
    vaivenOn, vaivenPos, vaivenRoute, vaivenTide, vaivenTideRate, vaivenTideShape,
    vaivenCrossing, vaivenPad, vaivenPadX, vaivenPadY
};

constexpr int paramsPerPad = 33;
constexpr int numPads = 8;
constexpr int numParams = 290;

static_assert (PadParam::glide == paramsPerPad - 1);
static_assert (GlobalParam::vaivenPadY == numParams - 1);

// The plain values of every parameter, in table order.
using ParamValues = std::array<float, numParams>;

// The table entry at the index clamped into 0..289. Built once on first call, thread-safe.
const ParamSpec& getParamSpec (int index);

// The module a parameter belongs to (what a knob's zone groups and RANDOM and RESET pick by), or none.
enum class ParamGroup : int { none, pad, striker, body, wire, damper, play, caseEffects };
ParamGroup groupOf (int index);

// Module word of an index ("PAD", "STRIKER", "BODY", "WIRE", "DAMPER", "PLAY", "CASE"), or empty.
juce::String partOf (int index);

// Display text of a plain value of a Float entry.
juce::String valueText (const ParamSpec& spec, float value);

// Index of a pad slot.
constexpr int padIndex (int pad, int slot) noexcept { return pad * paramsPerPad + slot; }

// The table's default values.
ParamValues defaultValues();

} // namespace velk::morvast
