#pragma once

#include <initializer_list>
#include <vector>

#include "processor/FactoryPresets.h"

// The builders the factory presets are written with. Kept apart from FactoryPresets.h: users of
// the list need only the records; the builders are shared by the data files and their tests.
namespace velk::morvast::factory
{

// A preset under construction. Starts from the table defaults, the first factory part on every
// body, and the default pattern (every step off, every row 16 steps long).
struct Draft : Preset
{
    Draft (const juce::String& name, const juce::String& category);

    // Sets the velocities and length of one pattern row from letters: "X" 0.95, "x" 0.72,
    // "-" 0.42, anything else (the "." of a rest) 0. All 16 steps are written; the row's length
    // is the number of letters, at most 16 and at least 1. Position, chance and pitch stay.
    // A row outside 0..7 changes nothing.
    Draft& row (int row, const char* letters);
};

// One value of a build: a pad slot (a PadParam, 0..32, given to the pad being built) or a
// global (a GlobalParam, 264..289); a plain number, or a choice label such as "HALL".
struct Setting
{
    Setting (int param, float value) : param (param), value (value) {}
    Setting (int param, const char* label) : param (param), label (label) {}

    int param;
    float value = 0.0f;
    const char* label = nullptr;
};

using Settings = std::vector<Setting>;

// The index of a label in a Choice parameter's list; -1 (out of every range) when it has none.
int labelIndex (int param, const char* label);

// Writes settings into a preset: pad slots to the given pad (0..7), globals to the globals.
void apply (Preset& preset, int pad, const Settings& settings);

// Puts the parts of a pad: "A" on both bodies, or "A / B" for BODY A and BODY B.
void setParts (Preset& preset, int pad, const juce::String& parts);

// A one-pad "BUILDS" preset played chromatically: KEYS, only pad 1 on with the part on both
// bodies ("A / B" gives BODY B its own), the striker (label index), A SIZE 1, the decay,
// material and hardness, HAND 0.45.
Draft keysBuild (const char* name, const char* part, int strikerIndex, float decay, float material, float hardness);

// Appends the ten kits, in program order.
void kits (std::vector<Preset>& list);

} // namespace velk::morvast::factory
