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

// The name without control characters (C0 and C1 controls, DEL, line and paragraph separators): what a
// dialog or a paste may carry into a name that a file will hold and a status line will show.
juce::String withoutControlCharacters (const juce::String& name);

// True when the name holds a control character withoutControlCharacters takes out.
bool holdsControlCharacters (const juce::String& name);

// What a status line adds when a name typed or pasted lost its control characters.
juce::String controlCharactersNote();

// The file for a name inside a folder: legalFileName(name, fallback) + extension (".part").
// Answers a default juce::File when the result would not lie directly inside the folder.
juce::File fileInFolder (const juce::File& folder, const juce::String& name,
                         const juce::String& extension, const juce::String& fallback);

// The file a save dialog's answer stands for: the name typed (everything of the answer below the
// nearest of its folders that exists, the folder the dialog showed) reduced by legalFileName to one
// name in that folder, with the extension forced onto it. A separator typed into the name is dropped like
// any other refused character, so the file lands where the dialog showed and the menus list it.
// A default juce::File for a default answer.
juce::File typedFileInFolder (const juce::File& answer, const juce::String& extension, const juce::String& fallback);

// The one way a file is written: `write` fills a temporary file beside the target, which is then
// renamed over the target, so the target is replaced whole or not at all. The temporary file must
// hold every byte written to it (a nearly full disk writes part of a buffer without an error, so the
// bytes each write really took are counted and the size on disk is read back) before it may replace
// anything. Only a regular file is replaced (or a new one made where nothing is): a target that is, or
// whose links end in, anything else (a folder, a device, a FIFO, a socket) is refused and left alone.
// On false (the target is no file name or no regular file, the temporary file cannot be made,
// `write` answers false, a write falls short or fails, or the rename fails) the old target (if any)
// is as it was and no temporary file is left behind. Once renamed, the folder is synced too, so the
// new file outlasts a power cut. A symbolic link is written through: the file it leads to is replaced
// and the link stays. Temporaries an earlier, interrupted write of the same target left are removed
// first, once they are a minute old (a younger one may be another writer's at work).
bool replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// For tests: while one lives, every temporary file replaceFile writes takes at most `bytes` bytes,
// the way a nearly full disk does (the write that reaches the limit is cut short, the next one fails
// with "no space").
class ScopedDiskRoom
{
public:
    explicit ScopedDiskRoom (juce::int64 bytes);
    ~ScopedDiskRoom();

private:
    juce::int64 previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedDiskRoom)
};

// Keeps a file that could not be read beside itself before anything rewrites it: "NAME.damaged.EXT",
// or "NAME.damaged 2.EXT" and so on when that is taken (an earlier kept copy is never replaced).
// Answers the kept copy, or a default juce::File when none could be made: the caller must then leave
// the file as it is.
juce::File keepDamagedCopy (const juce::File& file);

// True for a regular file (itself, or at the end of the symbolic links it is; not a FIFO or a device)
// holding at least one byte: a file that, when it cannot be read, holds something keepDamagedCopy
// should keep. Both look through links as replaceFile does, so what a rewrite lands in is what is kept.
bool isNonEmptyRegularFile (const juce::File& file);

// What a status line adds once a damaged file was kept: "  |  UNREADABLE FILE KEPT AS " and the kept
// copy's name in upper case; empty for a default juce::File.
juce::String keptCopyNote (const juce::File& kept);

// replaceFile with the text as UTF-8 (no byte-order mark).
bool replaceFileWithText (const juce::File& target, const juce::String& text);

// Reads a regular file of at most maxBytes as text (UTF-8, or UTF-16 with a byte-order mark).
// False (out untouched) for a missing, special or larger file, or a read error.
bool readTextCapped (const juce::File& file, juce::int64 maxBytes, juce::String& out);

} // namespace velk::morvast
