#pragma once

#include <juce_core/juce_core.h>

#include "sound/ParamTable.h"
#include "sound/Part.h"
#include "sound/Pattern.h"

namespace velk::morvast
{

// The score: what of the current sound is not a host parameter. The preset's name and program, the pad
// the window edits, the parts on both bodies of every pad, the pattern, and the names of the kit and
// sequence it came from. Presets, kits and sequences store it beside the parameter values; it changes
// only through the processor's score steps, so it always matches the undo history.
struct Score
{
    juce::String presetName { "INIT" };
    int currentProgram = 0;
    int selectedPad = 0;
    NamedPart parts[numPads][2];   // [pad][body], body 0 = A
    Pattern pattern;
    juce::String kitName;
    juce::String sequenceName;
};

} // namespace velk::morvast
