#include "sound/SafeFileName.h"
#include "sound/UpperCase.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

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
    // some systems and would put ".." before an extension. A leading tilde makes the framework read
    // the name as a path from the home folder, so it goes too (with what it uncovers).
    auto result = trimEdges (kept);
    while (result.startsWithChar ('~'))
        result = trimEdges (result.substring (1));
    return trimEdges (limitBytes (result, maxNameBytes));
}

// Bytes a temporary file may take while a test stands in for a nearly full disk; negative: no limit.
std::atomic<juce::int64> diskRoom { -1 };

// The temporary file's stream. The framework's file stream drops the count of a write that emptied
// its buffer, and a nearly full disk takes only part of such a write without any error: that short
// file would pass for complete. Here every write goes straight to the file and is repeated until all
// of it is taken or the system refuses, and the furthest byte written is kept to check the size.
class TemporaryFileStream final : public juce::OutputStream
{
public:
    explicit TemporaryFileStream (const juce::File& file)
        : fd (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
    {
    }

    ~TemporaryFileStream() override { close(); }

    bool openedOk() const noexcept { return fd >= 0; }
    bool failed() const noexcept { return fault; }
    juce::int64 end() const noexcept { return furthest; }

    bool write (const void* data, size_t numBytes) override
    {
        if (fd < 0 || fault)
            return false;
        auto* bytes = static_cast<const char*> (data);
        while (numBytes > 0)
        {
            const auto taken = writeSome (bytes, numBytes);
            if (taken < 0 && errno == EINTR)
                continue;
            if (taken <= 0)
            {
                fault = true;
                return false;
            }
            bytes += taken;
            numBytes -= (size_t) taken;
            position += taken;
            furthest = std::max (furthest, position);
        }
        return true;
    }

    void flush() override
    {
        if (fd >= 0 && ::fsync (fd) != 0)
            fault = true;
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (fd < 0 || newPosition < 0 || ::lseek (fd, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
            return false;
        position = newPosition;
        return true;
    }

    // False when the file could not be closed cleanly (some file systems report a failed write only here).
    bool close()
    {
        const int handle = std::exchange (fd, -1);
        return handle >= 0 && ::close (handle) == 0;
    }

private:
    ssize_t writeSome (const char* bytes, size_t numBytes)
    {
        if (const auto room = diskRoom.load (std::memory_order_relaxed); room >= 0)
        {
            const auto left = std::max<juce::int64> (0, room - furthest);
            if (left == 0)
            {
                errno = ENOSPC;
                return -1;
            }
            numBytes = (size_t) std::min<juce::int64> ((juce::int64) numBytes, left);
        }
        return ::write (fd, bytes, numBytes);
    }

    int fd = -1;
    bool fault = false;
    juce::int64 position = 0, furthest = 0;
};

juce::String nameOf (const std::filesystem::path& path)
{
    return juce::String (juce::CharPointer_UTF8 (path.filename().c_str()));
}

// The file a write of `file` lands in: the end of its chain of symbolic links (a dotfiles folder links
// the user's files from elsewhere, and the link must go on pointing at what is written), or the file
// itself. A chain too long to be anything but a loop ends where it was given up.
juce::File throughLinks (const juce::File& file)
{
    auto end = file;
    for (int hop = 0; hop < 40 && end.isSymbolicLink(); ++hop)
    {
        const auto next = end.getLinkedTarget();
        if (next == end)
            break;
        end = next;
    }
    return end;
}

// Makes a rename in the folder as lasting as the data it renamed: until the folder itself reaches the
// disk, a power cut can bring the old file back after the save was reported. False only when the disk
// reports a failure; a file system that cannot sync a folder keeps its entries by other means.
bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool failed = ::fsync (fd) != 0 && errno == EIO;
    ::close (fd);
    return ! failed;
}

// A temporary file younger than this may still be another writer's (a second instance saving the same
// file): only older ones are left-overs of a write that was killed.
constexpr auto staleAfter = std::chrono::minutes (1);

// A save that was killed leaves its hidden temporary file (the framework names it
// ".NAME_tempHEX.EXT", with a number after the hex digits when that was taken). A later write of the
// same target removes those once they are stale, and nothing else: user files are never hidden.
void removeStaleTemporaries (const juce::File& target)
{
    const auto staleBefore = std::filesystem::file_time_type::clock::now() - staleAfter;
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    const auto suffix = target.getFileExtension();
    std::error_code error;
    std::filesystem::directory_iterator it (target.getParentDirectory().getFullPathName().toStdString(), error);
    for (; ! error && it != std::filesystem::directory_iterator(); it.increment (error))
    {
        const auto name = nameOf (it->path());
        if (name.length() <= prefix.length() + suffix.length() || ! name.startsWith (prefix) || ! name.endsWith (suffix))
            continue;
        if (! name.substring (prefix.length(), name.length() - suffix.length()).containsOnly ("0123456789abcdef"))
            continue;
        std::error_code ignored;
        if (it->symlink_status (ignored).type() != std::filesystem::file_type::regular)
            continue;
        const auto modified = std::filesystem::last_write_time (it->path(), ignored);
        if (! ignored && modified < staleBefore)
            std::filesystem::remove (it->path(), ignored);
    }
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

juce::String withoutControlCharacters (const juce::String& name)
{
    if (! holdsControlCharacters (name))
        return name;
    juce::String kept;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! isControl (c))
            kept += c;
    return kept;
}

bool holdsControlCharacters (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (isControl (p.getAndAdvance()))
            return true;
    return false;
}

juce::String controlCharactersNote()
{
    return "  |  NAME CHANGED: A NAME CANNOT HOLD CONTROL CHARACTERS";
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

juce::File typedFileInFolder (const juce::File& answer, const juce::String& extension, const juce::String& fallback)
{
    if (answer == juce::File())
        return {};

    // A dialog shows only what exists: whatever lies below the nearest thing that does was typed.
    // (Something there that is no folder is left to make the write fail.)
    auto folder = answer.getParentDirectory();
    while (! folder.exists() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    const auto typed = answer.withFileExtension (extension).getRelativePathFrom (folder);
    return fileInFolder (folder, typed.dropLastCharacters (extension.length()), extension, fallback);
}

ScopedDiskRoom::ScopedDiskRoom (juce::int64 bytes) : previous (diskRoom.exchange (bytes)) {}
ScopedDiskRoom::~ScopedDiskRoom() { diskRoom.store (previous); }

bool replaceFile (const juce::File& given, const std::function<bool (juce::OutputStream&)>& write)
{
    if (given == juce::File() || ! write)
        return false;
    // Only a regular file is replaced, or a new one written where nothing is. A link may end in a device,
    // a FIFO or a socket (a session file linked to /dev/null): renaming over it would put a file where the
    // system's device was. A link chain given up as a loop ends in a link and is refused as well.
    const auto target = throughLinks (given);
    std::error_code statusError;
    const auto type = std::filesystem::symlink_status (target.getFullPathName().toStdString(), statusError).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found)
        return false;

    removeStaleTemporaries (target);

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        TemporaryFileStream out (temp.getFile());
        if (! out.openedOk())
            return false;

        const bool written = write (out);
        out.flush();   // forces the data to disk before the rename makes it the target
        const auto end = out.end();
        const bool closed = out.close();
        // Only a temporary file holding every byte may replace anything; otherwise its owner removes it.
        if (! written || out.failed() || ! closed || temp.getFile().getSize() != end)
            return false;
    }

    // rename() replaces the target atomically; the framework's move would delete it first.
    std::error_code error;
    std::filesystem::rename (temp.getFile().getFullPathName().toStdString(),
                             target.getFullPathName().toStdString(), error);
    return ! error && syncFolder (target.getParentDirectory());
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    return replaceFile (target, [&text] (juce::OutputStream& out)
    {
        const auto utf8 = text.toUTF8();
        return out.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
    });
}

juce::File keepDamagedCopy (const juce::File& given)
{
    const auto file = throughLinks (given);
    if (! isNonEmptyRegularFile (file))
        return {};
    const auto source = file.getFullPathName().toStdString();
    const auto sourceSize = file.getSize();
    for (int n = 1; n < 1000; ++n)
    {
        const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + ".damaged"
                                               + (n > 1 ? " " + juce::String (n) : juce::String())
                                               + file.getFileExtension());
        const auto keptPath = kept.getFullPathName().toStdString();
        if (kept.exists() || kept.isSymbolicLink())
        {
            // Kept already by an earlier try whose rewrite then failed: the same file, not a second copy.
            std::error_code ignored;
            if (std::filesystem::equivalent (source, keptPath, ignored))
                return kept;
            continue;
        }

        // A second name for the same bytes costs no room (the disk may be full) and is never made
        // over an existing file. Where the file system has no such names, a copy that must be whole.
        if (::link (source.c_str(), keptPath.c_str()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;

        std::error_code error;
        const bool copied = std::filesystem::copy_file (source, keptPath, std::filesystem::copy_options::none, error);
        if (error == std::errc::file_exists)
            continue;
        if (copied && kept.getSize() == sourceSize)
            return kept;
        kept.deleteFile();   // a short copy is no kept copy
        return {};
    }
    return {};
}

bool isNonEmptyRegularFile (const juce::File& given)
{
    const auto file = throughLinks (given);
    std::error_code error;
    const auto status = std::filesystem::symlink_status (file.getFullPathName().toStdString(), error);
    return ! error && status.type() == std::filesystem::file_type::regular && file.getSize() > 0;
}

juce::String keptCopyNote (const juce::File& kept)
{
    if (kept == juce::File())
        return {};
    return "  |  UNREADABLE FILE KEPT AS " + upperCase (kept.getFileName());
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
