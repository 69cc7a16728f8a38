#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace velk::morvast
{

// File-name and file-access helpers for everything the user's folders hold (parts, presets,
// kits, the MIDI map, templates). Names that reach a file name may come from shared files,
// so they are never trusted to stay inside the folder they were meant for.

// Reduces a name to one legal file name: no path separators or characters other systems
// refuse, no control characters, no "..", no leading dot, no leading or trailing blanks,
// at most 200 bytes of UTF-8 (never cutting a character). When nothing is left, the
// fallback (reduced the same way) is used, and "Untitled" when even that is empty.
juce::String legalFileName (juce::String name, juce::String fallback);

// The file for a name inside a folder: legalFileName(name, fallback) + extension (".part").
// Answers a default juce::File when the result would not lie directly inside the folder.
juce::File fileInFolder (const juce::File& folder, const juce::String& name,
                         const juce::String& extension, const juce::String& fallback);

// The one way a file is written: `write` fills a temporary file beside the target, which is then
// renamed over the target, so the target is replaced whole or not at all. On false (the target is
// no file name or a folder, the temporary file cannot be made, `write` answers false, or a write
// or the rename fails) the old target (if any) is as it was and no temporary file is left behind.
bool replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// replaceFile with the text as UTF-8 (no byte-order mark).
bool replaceFileWithText (const juce::File& target, const juce::String& text);

// Reads a regular file of at most maxBytes as text (UTF-8, or UTF-16 with a byte-order mark).
// False (out untouched) for a missing, special or larger file, or a read error.
bool readTextCapped (const juce::File& file, juce::int64 maxBytes, juce::String& out);

} // namespace velk::morvast
