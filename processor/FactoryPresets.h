#pragma once

#include <array>
#include <vector>
#include <juce_core/juce_core.h>

#include "sound/ParamTable.h"
#include "sound/Pattern.h"

namespace velk::morvast
{

// One stored sound of the instrument: every parameter value, the parts of its sixteen bodies
// (by factory part name) and its pattern. Plain record, copied whole.
struct Preset
{
    juce::String name;                       // upper case; also the program's name
    juce::String category;                   // "INIT", "KITS", "BUILDS", "WIRED" or "BOWED"
    ParamValues values {};                   // plain values in table order
    std::array<juce::String, 16> partNames;  // index pad * 2 + body (0 = BODY A, 1 = BODY B)
    Pattern pattern;                         // row r belongs to pad r + 1
};

// The 39 factory presets; the index is the program number. Categories stand in contiguous runs:
// INIT at 0, KITS 1-10, BUILDS 11-26, WIRED 27-32, BOWED 33-38.
// Built once on the first call (safe against concurrent first calls), read-only afterwards.
const std::vector<Preset>& getFactoryPresets();

} // namespace velk::morvast
