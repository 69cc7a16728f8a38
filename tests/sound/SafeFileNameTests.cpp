#include "sound/SafeFileName.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velk::morvast;
using velk::test::scratchFolder;

namespace
{
// Every file, hidden ones too (a left-over temporary file is hidden).
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (LegalFileName, ReducesToOneName)
{
    const struct { juce::String name, expected; } cases[] = {
        { "KICK", "KICK" },
        { "WINE GLASS 2", "WINE GLASS 2" },
        { "../../x", "x" },
        { "..\\..\\evil", "evil" },
        { "/etc/passwd", "etcpasswd" },
        { ".hidden", "hidden" },
        { "...", "PART" },
        { "", "PART" },
        { "   ", "PART" },
        { "a..b", "a.b" },
        { "~x", "x" },
        { "~/.ssh/key", "sshkey" },
        { "~ .~~a~", "a~" },
        { "name.", "name" },
        { "  padded  ", "padded" },
        { "tab\there\nline\x7f", "tabhereline" },
        { "what?<a>:b|c*\"d\"", "whatabcd" },
        { juce::String::fromUTF8 ("K\xc3\x84SE"), juce::String::fromUTF8 ("K\xc3\x84SE") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (legalFileName (c.name, "PART"), c.expected) << c.name;

    EXPECT_EQ (legalFileName ("", "../"), "Untitled");
}

TEST (LegalFileName, LimitsToTwoHundredBytesWithoutSplittingACharacter)
{
    EXPECT_EQ (legalFileName (juce::String::repeatedString ("A", 500), "PART").length(), 200);

    // Two-byte characters: 100 fit, the 101st would pass the limit.
    const auto umlauts = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 150);
    const auto reduced = legalFileName ("x" + umlauts, "PART");
    EXPECT_LE (reduced.getNumBytesAsUTF8(), 200u);
    EXPECT_EQ (reduced.length(), 100);   // "x" + 99 whole characters
}

TEST (LegalFileName, FileInFolderStaysInside)
{
    const auto folder = scratchFolder ("velk-fileInFolder");
    for (const char* name : { "../../x", "/abs/path", "..", "a/../../b", "", "~x", "~" })
    {
        const auto file = fileInFolder (folder, name, ".part", "PART");
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_TRUE (file.getFileName().endsWith (".part"));
    }
    EXPECT_EQ (fileInFolder (folder, "../../x", ".part", "PART").getFileName(), "x.part");
    EXPECT_EQ (fileInFolder (juce::File(), "x", ".part", "PART"), juce::File());
    folder.deleteRecursively();
}

TEST (ReplaceFileWithText, WritesAndReplacesWhole)
{
    const auto folder = scratchFolder ("velk-replace");
    const auto target = folder.getChildFile ("a.txt");

    ASSERT_TRUE (replaceFileWithText (target, juce::String::fromUTF8 ("first \xc3\xa4\r\n")));
    EXPECT_EQ (target.loadFileAsString(), juce::String::fromUTF8 ("first \xc3\xa4\r\n"));
    EXPECT_EQ (target.getSize(), 10);   // UTF-8, no byte-order mark

    ASSERT_TRUE (replaceFileWithText (target, "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("a.txt"));   // no temporary file left
    folder.deleteRecursively();
}

TEST (ReplaceFileWithText, FailureLeavesTheOldFile)
{
    const auto folder = scratchFolder ("velk-replace-fail");

    // Target is a folder: nothing may replace it.
    const auto dir = folder.getChildFile ("taken");
    dir.createDirectory();
    dir.getChildFile ("inside.txt").replaceWithText ("kept");
    EXPECT_FALSE (replaceFileWithText (dir, "text"));
    EXPECT_EQ (dir.getChildFile ("inside.txt").loadFileAsString(), "kept");

    // Missing folder: nothing is written anywhere.
    EXPECT_FALSE (replaceFileWithText (folder.getChildFile ("missing/a.txt"), "text"));
    EXPECT_FALSE (folder.getChildFile ("missing").exists());

    // A write that fails half way (the process may write no more than 1000 bytes per file):
    // the old file stays as it was and no temporary file is left.
    const auto target = folder.getChildFile ("old.txt");
    target.replaceWithText ("old");
    rlimit saved {};
    getrlimit (RLIMIT_FSIZE, &saved);
    auto limited = saved;
    limited.rlim_cur = 1000;
    const auto previous = signal (SIGXFSZ, SIG_IGN);
    setrlimit (RLIMIT_FSIZE, &limited);
    const bool replaced = replaceFileWithText (target, juce::String::repeatedString ("new ", 5000));
    setrlimit (RLIMIT_FSIZE, &saved);
    signal (SIGXFSZ, previous);
    EXPECT_FALSE (replaced);
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("old.txt"));

    EXPECT_FALSE (replaceFileWithText (juce::File(), "text"));
    folder.deleteRecursively();
}

// Every writer goes through replaceFile: one that gives up half way (a picture that cannot be encoded,
// say) leaves the old file whole and nothing beside it; one that succeeds replaces it with exactly its bytes.
TEST (ReplaceFile, AWriterThatGivesUpLeavesTheOldFile)
{
    const auto folder = scratchFolder ("velk-replace-writer");
    const auto target = folder.getChildFile ("sheet.png");
    ASSERT_TRUE (target.replaceWithText ("old"));

    EXPECT_FALSE (replaceFile (target, [] (juce::OutputStream& out) { return out.writeText ("half", false, false, nullptr) && false; }));
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("sheet.png"));

    EXPECT_FALSE (replaceFile (target, {}));
    EXPECT_EQ (target.loadFileAsString(), "old");

    const char bytes[] = { 'P', 0, 'N', (char) 0xff };
    ASSERT_TRUE (replaceFile (target, [&] (juce::OutputStream& out) { return out.write (bytes, sizeof (bytes)); }));
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, juce::MemoryBlock (bytes, sizeof (bytes)));
    EXPECT_EQ (filesIn (folder), juce::StringArray ("sheet.png"));
    folder.deleteRecursively();
}

TEST (ReadTextCapped, ReadsOnlySmallRegularFiles)
{
    const auto folder = scratchFolder ("velk-read");
    const auto file = folder.getChildFile ("a.xml");
    juce::String out = "untouched";

    EXPECT_FALSE (readTextCapped (folder.getChildFile ("missing"), 100, out));
    EXPECT_FALSE (readTextCapped (folder, 100, out));
    EXPECT_FALSE (readTextCapped (juce::File ("/dev/zero"), 100, out));   // endless special file
    EXPECT_EQ (out, "untouched");

    file.replaceWithText (juce::String::repeatedString ("x", 100));
    ASSERT_TRUE (readTextCapped (file, 100, out));   // exactly the cap
    EXPECT_EQ (out.length(), 100);
    out = "untouched";
    EXPECT_FALSE (readTextCapped (file, 99, out));
    EXPECT_EQ (out, "untouched");

    file.replaceWithText ("");
    ASSERT_TRUE (readTextCapped (file, 100, out));
    EXPECT_TRUE (out.isEmpty());

    file.replaceWithText (juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f"));
    ASSERT_TRUE (readTextCapped (file, 100, out));
    EXPECT_EQ (out, juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f"));
    folder.deleteRecursively();
}

// A nearly full disk takes part of a write without an error. Whatever the file's size against the
// stream's buffer, a temporary file that did not take every byte never replaces the target: the old
// file stays byte for byte and the temporary goes. With room for exactly every byte, the write works.
TEST (ReplaceFile, AShortWriteNeverReplacesTheTarget)
{
    const auto folder = scratchFolder ("velk-replace-short");
    const auto target = folder.getChildFile ("Kick.morvast");
    const juce::String old ("<old whole=\"yes\"/>");

    for (const int size : { 300, 13600, 40000 })
    {
        const auto text = juce::String::repeatedString ("x", size);
        for (const juce::int64 room : { 0, 1, 4096, size - 1 })
        {
            if (room >= size)
                continue;
            SCOPED_TRACE (juce::String (size) + " bytes, room for " + juce::String (room));
            ASSERT_TRUE (target.replaceWithText (old));
            bool replaced = true;
            {
                const ScopedDiskRoom nearlyFull (room);
                replaced = replaceFileWithText (target, text);
            }
            EXPECT_FALSE (replaced);
            EXPECT_EQ (target.loadFileAsString(), old);
            EXPECT_EQ (filesIn (folder), juce::StringArray ("Kick.morvast"));
        }

        const ScopedDiskRoom justEnough (size);
        EXPECT_TRUE (replaceFileWithText (target, text)) << size;
        EXPECT_EQ (target.getSize(), size);
        EXPECT_EQ (filesIn (folder), juce::StringArray ("Kick.morvast"));
    }
    folder.deleteRecursively();
}

// A save that was killed leaves its hidden temporary file. The next write of the same target removes
// the ones it left and nothing else: not another target's, not a user file with a similar name.
TEST (ReplaceFile, RemovesTheTemporariesAKilledWriteOfItsTargetLeft)
{
    const auto twoMinutesAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);
    const auto folder = scratchFolder ("velk-replace-stale");
    const struct
    {
        const char* target;
        const char* stale;
    } cases[] = {
        { "Kick.morvast", ".Kick_temp3f2a91c0.morvast" },
        { "Kick.morvast", ".Kick_tempdeadbeef2.morvast" },   // the framework numbers a taken name
        { "MIDI Map.xml", ".MIDI Map_temp0badf00d.xml" },
        { "Pad Templates.xml", ".Pad Templates_temp12ab.xml" },
    };
    const char* others[] = { ".Snare_temp3f2a91c0.morvast", "Kick_temp3f2a91c0.morvast", ".Kick_temp3f2a91c0.xml",
                             ".Kick_tempnothex.morvast", ".Kick.morvast" };
    for (const char* other : others)
    {
        ASSERT_TRUE (folder.getChildFile (other).replaceWithText ("someone else's"));
        ASSERT_TRUE (folder.getChildFile (other).setLastModificationTime (twoMinutesAgo));
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stale);
        ASSERT_TRUE (folder.getChildFile (c.stale).replaceWithText ("cut sh"));
        ASSERT_TRUE (folder.getChildFile (c.stale).setLastModificationTime (twoMinutesAgo));
        ASSERT_TRUE (replaceFileWithText (folder.getChildFile (c.target), "whole"));
        EXPECT_FALSE (folder.getChildFile (c.stale).exists());
        EXPECT_EQ (folder.getChildFile (c.target).loadFileAsString(), "whole");
    }
    for (const char* other : others)
        EXPECT_EQ (folder.getChildFile (other).loadFileAsString(), "someone else's") << other;
    folder.deleteRecursively();
}

// A temporary file younger than a minute may be another writer's at work (a second instance saving the
// same file): two writers of one file, each sweeping before it writes, never make the other fail.
TEST (ReplaceFile, TwoWritersOfOneFileNeverFailEachOther)
{
    const auto folder = scratchFolder ("velk-replace-two");
    const auto target = folder.getChildFile ("Shared.morvast");
    const juce::String first = juce::String::repeatedString ("a", 64 * 1024);
    const juce::String second = juce::String::repeatedString ("b", 64 * 1024);

    std::atomic<int> failures { 0 };
    const auto writer = [&] (const juce::String& text) {
        for (int i = 0; i < 400; ++i)
            if (! replaceFileWithText (target, text))
                ++failures;
    };
    std::thread other (writer, second);
    writer (first);
    other.join();

    EXPECT_EQ (failures.load(), 0);
    const auto left = target.loadFileAsString();
    EXPECT_TRUE (left == first || left == second);
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Shared.morvast"));   // no temporary left behind

    // A fresh one that nobody renames stays until it is stale.
    const auto fresh = folder.getChildFile (".Shared_temp12ab.morvast");
    ASSERT_TRUE (fresh.replaceWithText ("being written"));
    ASSERT_TRUE (replaceFileWithText (target, "whole"));
    EXPECT_TRUE (fresh.existsAsFile());
    folder.deleteRecursively();
}

// A file reached through a symbolic link (a dotfiles folder) is replaced where the link leads, and
// the link stays a link; a damaged file at its end is kept beside that file before it is replaced.
TEST (ReplaceFile, WritesThroughASymbolicLink)
{
    const auto folder = scratchFolder ("velk-replace-link");
    const auto dotfiles = folder.getChildFile ("dotfiles");
    const auto product = folder.getChildFile ("product");
    ASSERT_TRUE (dotfiles.createDirectory() && product.createDirectory());

    for (const char* name : { "MIDI Map.xml", "Pad Templates.xml", "VELK MORVAST.settings" })
    {
        SCOPED_TRACE (name);
        const auto real = dotfiles.getChildFile (name);
        const auto link = product.getChildFile (name);
        ASSERT_TRUE (real.replaceWithText ("old"));
        // A relative link, as dotfiles managers make them.
        ASSERT_EQ (::symlink ((juce::String ("../dotfiles/") + name).toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (replaceFileWithText (link, "new"));
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (real.loadFileAsString(), "new");
        EXPECT_EQ (link.loadFileAsString(), "new");

        // What a rewrite would land in is what is kept.
        EXPECT_TRUE (isNonEmptyRegularFile (link));
        const auto kept = keepDamagedCopy (link);
        EXPECT_EQ (kept.getParentDirectory(), dotfiles);
        EXPECT_EQ (kept.loadFileAsString(), "new");
        EXPECT_FALSE (kept.isSymbolicLink());
        ASSERT_TRUE (replaceFileWithText (link, "newer"));
        EXPECT_EQ (kept.loadFileAsString(), "new");
        EXPECT_EQ (real.loadFileAsString(), "newer");
    }
    folder.deleteRecursively();
}

// A save replaces only a regular file: a link (or a chain of links) that ends in a FIFO, a socket or a
// device, or a link loop, is refused and the thing at its end stays what it was. Everything linked to is
// made here in a scratch folder (a character device like /dev/null's only where the tests run as root),
// so a save that wrongly went through harms nothing of the system's.
TEST (ReplaceFile, NeverReplacesADeviceAFifoOrASocket)
{
    const auto folder = scratchFolder ("velk-replace-special");
    const auto at = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    ASSERT_EQ (::mkfifo (at ("fifo").c_str(), 0644), 0);

    const int sock = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT (at ("socket").size(), sizeof (address.sun_path));
    std::strcpy (address.sun_path, at ("socket").c_str());
    ASSERT_EQ (::bind (sock, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    std::vector<std::string> ends { "fifo", "socket" };
    if (::mknod (at ("null").c_str(), S_IFCHR | 0666, makedev (1, 3)) == 0)
        ends.push_back ("null");
    else
        std::cout << "[ NOTE ] not root: no character device of our own to link to\n";

    const auto typeOf = [] (const std::string& path) {
        struct stat st {};
        return ::lstat (path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
    };

    for (const auto& end : ends)
    {
        SCOPED_TRACE (end);
        const auto type = typeOf (at (end.c_str()));
        ASSERT_NE (type, 0u);
        ASSERT_NE (type, (unsigned) S_IFREG);

        // The thing itself, a link to it, and a link to that link.
        const auto link = folder.getChildFile (juce::String (end) + ".settings");
        const auto linkToLink = folder.getChildFile (juce::String (end) + " again.settings");
        ASSERT_EQ (::symlink (end.c_str(), link.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (link.getFileName().toRawUTF8(), linkToLink.getFullPathName().toRawUTF8()), 0);

        for (const auto& target : { folder.getChildFile (end), link, linkToLink })
        {
            SCOPED_TRACE (target.getFileName());
            EXPECT_FALSE (replaceFileWithText (target, "a whole session"));
        }
        EXPECT_EQ (typeOf (at (end.c_str())), type);
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (linkToLink.isSymbolicLink());
    }

    // Two links that lead to each other end nowhere a file could be.
    const auto loopA = folder.getChildFile ("loop a"), loopB = folder.getChildFile ("loop b");
    ASSERT_EQ (::symlink ("loop b", loopA.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop a", loopB.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (replaceFileWithText (loopA, "x"));
    EXPECT_TRUE (loopA.isSymbolicLink() && loopB.isSymbolicLink());

    // Nothing was made beside them: no temporary file, no regular file anywhere.
    for (const auto& name : filesIn (folder))
        EXPECT_NE (typeOf (at (name.toRawUTF8())), (unsigned) S_IFREG) << name;

    // A link to where nothing is yet still makes the file there.
    const auto dangling = folder.getChildFile ("new.settings");
    ASSERT_EQ (::symlink ("made later.settings", dangling.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (replaceFileWithText (dangling, "first"));
    EXPECT_EQ (folder.getChildFile ("made later.settings").loadFileAsString(), "first");
    EXPECT_TRUE (dangling.isSymbolicLink());

    ::close (sock);
    folder.deleteRecursively();
}

// A damaged file is kept beside itself, byte for byte, and an earlier kept copy is never replaced.
TEST (KeepDamagedCopy, KeepsBesideItselfNeverOverAnEarlierCopy)
{
    const auto folder = scratchFolder ("velk-keep");
    const auto file = folder.getChildFile ("MIDI Map.xml");

    const char* expected[] = { "MIDI Map.damaged.xml", "MIDI Map.damaged 2.xml", "MIDI Map.damaged 3.xml" };
    for (int i = 0; i < 3; ++i)
    {
        const auto text = "<MIDI_MAP><LINK cc=\"" + juce::String (i);
        ASSERT_TRUE (file.replaceWithText (text));
        const auto kept = keepDamagedCopy (file);
        EXPECT_EQ (kept, folder.getChildFile (expected[i]));
        EXPECT_EQ (kept.loadFileAsString(), text);
        EXPECT_EQ (file.loadFileAsString(), text);
        EXPECT_EQ (keepDamagedCopy (file), kept);   // kept again before any rewrite: no second copy
    }
    // The copies still hold what each was kept with, after the file itself is replaced.
    ASSERT_TRUE (replaceFileWithText (file, "<MIDI_MAP/>"));
    EXPECT_EQ (folder.getChildFile (expected[0]).loadFileAsString(), "<MIDI_MAP><LINK cc=\"0");
    EXPECT_EQ (folder.getChildFile (expected[1]).loadFileAsString(), "<MIDI_MAP><LINK cc=\"1");

    EXPECT_EQ (keepDamagedCopy (folder.getChildFile ("missing.xml")), juce::File());
    EXPECT_EQ (keptCopyNote (folder.getChildFile (expected[0])), "  |  UNREADABLE FILE KEPT AS MIDI MAP.DAMAGED.XML");
    EXPECT_EQ (keptCopyNote (juce::File()), "");
    folder.deleteRecursively();
}

// What a save dialog answers becomes one file in the folder the dialog showed: a separator typed into
// the name makes no subfolder, and the extension is the kind's.
TEST (TypedFileInFolder, OneFileInTheFolderTheDialogShowed)
{
    const auto folder = scratchFolder ("velk-typed");
    ASSERT_TRUE (folder.getChildFile ("kits").createDirectory());
    const struct
    {
        const char* answer;
        const char* folder;
        const char* name;
    } cases[] = {
        { "drums/kick: take 2?", "", "drumskick take 2.morvast" },
        { "a/b/c.morvast", "", "abc.morvast" },
        { "bright.txt", "", "bright.morvast" },
        { "kits", "", "kits.morvast" },
        { "kits/kick: take 2?", "kits", "kick take 2.morvast" },   // a subfolder the user went into
        { "new/?", "", "new.morvast" },
        { "new/:", "", "new.morvast" },
    };
    for (const auto& c : cases)
    {
        const auto answer = juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + "/" + c.answer);
        const auto file = typedFileInFolder (answer, ".morvast", "INIT");
        const auto shown = juce::String (c.folder).isEmpty() ? folder : folder.getChildFile (c.folder);
        EXPECT_EQ (file, shown.getChildFile (c.name)) << c.answer << " -> " << file.getFullPathName();
    }
    EXPECT_EQ (typedFileInFolder (juce::File(), ".morvast", "INIT"), juce::File());
    EXPECT_FALSE (folder.getChildFile ("new").exists());
    EXPECT_FALSE (folder.getChildFile ("drums").exists());
    folder.deleteRecursively();
}
