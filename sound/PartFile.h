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

// The first free part file for a name in a folder: the name reduced to one legal file name, or when
// that is taken the name followed by " (2)", " (3)" ... Anything already under a name (a file, a folder,
// a link, even a dangling one) makes it taken; what is there keeps its name. The fallback stands for a
// name of which nothing legal is left. A default juce::File when none can be had.
juce::File freePartFile (const juce::File& folder, const juce::String& name, const juce::String& fallback);

// Writes one "VELK_MORVAST_PART" element (name, then the part's text form), creating the
// folder first. The old file is replaced whole or not at all; false when nothing was written.
bool savePartFile (const juce::File& file, const juce::String& name, const Part& part);

// Reads a part file; the target gets name, kind "MINE" and the part. On false it is untouched.
bool loadPartFile (const juce::File& file, NamedPart& target);

// Largest part file that is read: a full part's text is under 7 KB.
constexpr juce::int64 maxPartFileBytes = 1 << 20;

} // namespace velk::morvast
