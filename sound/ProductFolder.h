#pragma once

#include <juce_core/juce_core.h>

namespace velk::morvast
{

// The product's folder in the user's music folder: "Oskelane" / "VELK MORVAST". The user's parts,
// presets, kits, sequences, the MIDI map and the pad templates live in it or below it. Not created here.
juce::File productFolder();

} // namespace velk::morvast
