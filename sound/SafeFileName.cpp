#include "sound/SafeFileName.h"

#include <filesystem>
#include <system_error>

namespace velk::morvast
{
namespace
{

constexpr int maxNameBytes = 200;

bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

// Characters that separate paths on some system or that some file system refuses.
bool isRefused (juce::juce_wchar c)
{
    return juce::String ("/\\:<>\"|?*").containsChar (c);
}

bool isEdgeJunk (juce::juce_wchar c)
{
    return c == '.' || juce::CharacterFunctions::isWhitespace (c);
}

juce::String trimEdges (const juce::String& s)
{
    int start = 0, end = s.length();
    while (start < end && isEdgeJunk (s[start]))
        ++start;
    while (end > start && isEdgeJunk (s[end - 1]))
        --end;
    return s.substring (start, end);
}

// Keeps whole characters while the UTF-8 form stays within the limit.
juce::String limitBytes (const juce::String& s, int maxBytes)
{
    if ((int) s.getNumBytesAsUTF8() <= maxBytes)
        return s;

    juce::String kept;
    int bytes = 0;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const int size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes + size > maxBytes)
            break;
        kept += c;
        bytes += size;
    }
    return kept;
}

juce::String reduce (const juce::String& name)
{
    juce::String kept;
    juce::juce_wchar previous = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isControl (c) || isRefused (c))
            continue;
        if (c == '.' && previous == '.')   // no ".." anywhere
            continue;
        kept += c;
        previous = c;
    }

    // Leading dots hide a file (or name "." itself); trailing dots and blanks are dropped by
    // some systems and would put ".." before an extension.
    return trimEdges (limitBytes (trimEdges (kept), maxNameBytes));
}

} // namespace

juce::String legalFileName (juce::String name, juce::String fallback)
{
    auto reduced = reduce (name);
    if (reduced.isEmpty())
        reduced = reduce (fallback);
    if (reduced.isEmpty())
        reduced = "Untitled";
    return reduced;
}

juce::File fileInFolder (const juce::File& folder, const juce::String& name,
                         const juce::String& extension, const juce::String& fallback)
{
    if (folder == juce::File())
        return {};

    const auto file = folder.getChildFile (legalFileName (name, fallback) + extension);
    // The reduction already rules out leaving the folder; the check keeps it that way.
    if (file.getParentDirectory() != folder)
        return {};
    return file;
}

bool replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    if (target == juce::File() || target.isDirectory() || ! write)
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;

        const bool written = write (out);
        out.flush();   // forces the data to disk before the rename makes it the target
        if (! written || out.getStatus().failed())
            return false;   // the temporary file is removed by its owner
    }

    // rename() replaces the target atomically; the framework's move would delete it first.
    std::error_code error;
    std::filesystem::rename (temp.getFile().getFullPathName().toStdString(),
                             target.getFullPathName().toStdString(), error);
    return ! error;
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    return replaceFile (target, [&text] (juce::OutputStream& out)
    {
        const auto utf8 = text.toUTF8();
        return out.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
    });
}

bool readTextCapped (const juce::File& file, juce::int64 maxBytes, juce::String& out)
{
    std::error_code error;
    const auto path = file.getFullPathName().toStdString();
    if (file == juce::File() || maxBytes < 0 || ! std::filesystem::is_regular_file (path, error))
        return false;
    if (file.getSize() > maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // The file may grow after its size was looked at: read at most one byte past the cap.
    juce::MemoryBlock data;
    const auto limit = (size_t) maxBytes + 1;
    data.setSize (juce::jmin (limit, (size_t) juce::jmax<juce::int64> (0, file.getSize()) + 1));
    size_t used = 0;
    for (;;)
    {
        if (used == data.getSize())
        {
            if (data.getSize() >= limit)
                return false;
            data.setSize (juce::jmin (limit, data.getSize() * 2 + 4096));
        }
        const int chunk = (int) juce::jmin<size_t> (data.getSize() - used, 1 << 20);
        const int got = in.read (static_cast<char*> (data.getData()) + used, chunk);
        if (got < 0 || in.getStatus().failed())
            return false;
        if (got == 0)
            break;
        used += (size_t) got;
    }
    if (used > (size_t) maxBytes)
        return false;

    out = juce::String::createStringFromData (data.getData(), (int) used);
    return true;
}

} // namespace velk::morvast
