#pragma once

#include <juce_core/juce_core.h>

namespace velk::morvast
{

// A settings file of ours: the editor's settings and the standalone's session are both such a file. Its
// layout is the framework's properties layout, <PROPERTIES> with one <VALUE name=".." val=".."/> per entry
// (a value that is XML stored as that element), so files written by earlier versions still load. It is
// read as every outside file is (a regular file, capped, the project's XML reader) and written whole or
// not at all; what is written fits the cap it is read with, so it reads back.
class SettingsFile
{
public:
    SettingsFile (juce::File file, juce::int64 maxBytes);

    const juce::File& getFile() const { return file; }
    juce::int64 getMaxBytes() const { return maxBytes; }

    enum class Reading
    {
        none,      // no file, an empty one, or no regular file: nothing to read, nothing to keep
        read,      // the entries were put over the values
        damaged    // a file that holds something unreadable (cut short, malformed, too large)
    };

    // Puts the file's entries over `into` (an entry the file lacks stays as it was).
    Reading read (juce::StringPairArray& into) const;

    // True for a non-empty regular file that does not read as such a file.
    bool isDamaged() const;

    enum class Outcome
    {
        saved,
        failed,     // the folder or the file could not be written; the old file is as it was
        tooLarge    // the text would be longer than the reader takes: nothing written
    };

    struct Written
    {
        Outcome outcome = Outcome::failed;
        juce::File kept;   // where a damaged file was kept before it was replaced, if one was
        bool saved() const { return outcome == Outcome::saved; }
    };

    // Writes every entry. A file there that cannot be read is kept beside itself first (or nothing is
    // written): the picks in it may still matter to the user.
    Written write (const juce::StringPairArray& values) const;

    // The file's text for `values`.
    static juce::String textOf (const juce::StringPairArray& values);

private:
    juce::File file;
    juce::int64 maxBytes;
};

} // namespace velk::morvast
