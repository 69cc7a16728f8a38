#pragma once

#include "sound/Part.h"

namespace velk::morvast
{

// The user's part folder: music folder / "Oskelane" / "VELK MORVAST" / "Parts".
// The folder is not created.
juce::File getUserPartFolder();

// The part file that holds a part of the given name in the user part folder: the name reduced
// to one legal file name (names come from shared files too) with the extension ".part".
juce::File userPartFileFor (const juce::String& name);

// Writes one "VELK_MORVAST_PART" element (name, then the part's text form), creating the
// folder first. The old file is replaced whole or not at all; false when nothing was written.
bool savePartFile (const juce::File& file, const juce::String& name, const Part& part);

// Reads a part file; the target gets name, kind "MINE" and the part. On false it is untouched.
bool loadPartFile (const juce::File& file, NamedPart& target);

// Largest part file that is read: a full part's text is under 7 KB.
constexpr juce::int64 maxPartFileBytes = 1 << 20;

} // namespace velk::morvast
