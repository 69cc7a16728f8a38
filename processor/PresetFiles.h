#pragma once

#include <juce_core/juce_core.h>

class VelkMorvastProcessor;

namespace velk::morvast
{

// Writers of the user's preset, kit and sequence files: the state tree as XML text in the default
// text format (declaration, line wrap 60, "\r\n" line ends). The folder is made when missing and
// the file replaced whole or not at all; false when nothing was written.

// A preset (".morvast"): the score takes the file's name as its preset name, and keeps its former
// name when the write fails. Nothing else of the live sound changes.
bool savePresetFile (VelkMorvastProcessor& processor, const juce::File& file);

// A kit (".morvastkit") or a sequence (".morvastseq"): the whole score, named after the file and
// marked with what it holds; the live processor does not change.
bool saveHalfFile (VelkMorvastProcessor& processor, const juce::File& file, bool sequence);

// The file a save dialog proposes: the score's preset name (for a half, its kit or sequence name,
// else the preset name) reduced to one legal file name inside the user folder of its kind.
juce::File proposedPresetFile (const VelkMorvastProcessor& processor);
juce::File proposedHalfFile (const VelkMorvastProcessor& processor, bool sequence);

} // namespace velk::morvast
