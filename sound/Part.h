#pragma once

#include <juce_core/juce_core.h>

namespace velk::morvast
{

// One sounding object: a fundamental, up to 32 modes and a short recorded attack.
// Plain fixed-size record, copied whole (also between threads).
struct Part
{
    static constexpr int maxModes = 32;
    static constexpr int maxResidue = 2048;   // samples at 48 kHz

    float fundamental = 220.0f;
    int numModes = 0;
    float ratio[maxModes] {};
    float decay[maxModes] {};    // seconds to fall by 60 dB
    float amp[maxModes] {};
    int residueLength = 0;
    float residue[maxResidue] {};
};

static_assert (std::is_trivially_copyable_v<Part>);

// A part with its display name and category ("MINE" for the user's own).
struct NamedPart
{
    juce::String name;
    juce::String kind;
    Part part;
};

// The text form: "v1;fundamental;count;modes;residue".
juce::String toText (const Part& part);

// Reads a text form. On false the target is left as it was.
bool fromText (const juce::String& text, Part& target);

// One-line summary, e.g. "8 MODES  |  A#1  58 Hz  |  RINGS 0.42 s".
juce::String describePart (const Part& part);

} // namespace velk::morvast
