/*
 * Checks how parts are saved to and loaded from small XML files, each one element with a name and
 * the part's text form. Saving is pinned to the exact bytes, loading to what it accepts, refuses
 * and leaves alone. Most tests use a fixture that gives each one an empty folder and writes raw
 * files into it; failed loads are tried on a marker part that has to survive unchanged. Names are
 * also followed on their way to file names, where path characters must not lead out of the user's
 * part folder.
 */
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velk::morvast;

namespace
{

class PartFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing at the start matters too: files left by a run that broke off would change which
        // names count as free.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("velk-partfiles");
        folder.deleteRecursively();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& fileName, const juce::String& text)
    {
        auto f = folder.getChildFile (fileName);
        // The flags ask for UTF-8 without a byte order mark, and nullptr keeps line ends as given,
        // so the loader meets the very bytes a test spells out.
        f.replaceWithText (text, false, false, nullptr);
        return f;
    }

    // One mode and no residue; a part with no mode at all is refused on loading. onePartText is
    // its text form, so the two have to change together.
    static Part onePart()
    {
        Part p;
        p.fundamental = 220.0f;
        p.numModes = 1;
        p.ratio[0] = p.decay[0] = p.amp[0] = 1.0f;
        return p;
    }

    // A target that a failed load must leave exactly as it was.
    static NamedPart sentinel() { return { "SENTINEL", "FACTORY", makeIdeal (Ideal::bell, 300.0f) }; }

    // A load sets kind to MINE, and the refused texts carry other names and at most one mode, so
    // even a partly written target shows up here.
    static void expectUntouched (const NamedPart& p)
    {
        EXPECT_EQ (p.name, "SENTINEL");
        EXPECT_EQ (p.kind, "FACTORY");
        EXPECT_EQ (p.part.fundamental, 300.0f);
        EXPECT_EQ (p.part.numModes, 12);
    }

    juce::File folder;
};

const char* const onePartText = "v1;220.0000;1;1.00000,1.0000,1.00000;0.";

} // namespace

TEST (PartFolder, LiesInTheMusicFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                              .getChildFile ("Oskelane/VELK MORVAST/Parts");
    EXPECT_EQ (getUserPartFolder(), expected);
    EXPECT_TRUE (getUserPartFolder().getFullPathName().startsWith (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
}

TEST (PartFolder, PartNamesBecomeFilesInsideTheFolder)
{
    const auto folder = getUserPartFolder();
    // Slashes are dropped and so are leading dots, while a dot further in stays: /etc/cron.d/job
    // becomes etccron.djob. When nothing is left, as with two dots, PART is used.
    EXPECT_EQ (userPartFileFor ("KICK"), folder.getChildFile ("KICK.part"));
    EXPECT_EQ (userPartFileFor ("../../x"), folder.getChildFile ("x.part"));
    EXPECT_EQ (userPartFileFor ("/etc/cron.d/job"), folder.getChildFile ("etccron.djob.part"));
    EXPECT_EQ (userPartFileFor (".."), folder.getChildFile ("PART.part"));
}

// A new file never takes a name already there, and numbers in one style, " (2)", " (3)" ..., whatever the
// name already ends in; the files already there keep their names.
TEST_F (PartFileTest, FirstFreeNameNumbersInOneStyle)
{
    struct Case { const char* name; std::vector<const char*> there; const char* expected; };
    // A number already in the name is not counted up: with KICK (2) taken the result is KICK (2)
    // (2), not KICK (3). The plain name wins if it is free, even with KICK (2).part present.
    const Case cases[] = {
        { "KICK", {}, "KICK.part" },
        { "KICK", { "KICK.part" }, "KICK (2).part" },
        { "KICK", { "KICK.part", "KICK (2).part" }, "KICK (3).part" },
        { "KICK", { "KICK (2).part" }, "KICK.part" },
        { "KICK (2)", { "KICK (2).part" }, "KICK (2) (2).part" },
        { "KICK 2", { "KICK 2.part" }, "KICK 2 (2).part" },
        { "KICK 2", { "KICK 2.part", "KICK 3.part" }, "KICK 2 (2).part" },
    };
    for (const auto& c : cases)
    {
        // Each row starts from an empty folder, or files of the row before would count as taken.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        for (const char* name : c.there)
            ASSERT_TRUE (write (name, onePartText).existsAsFile());

        const auto file = freePartFile (folder, c.name, "PART");
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
        EXPECT_EQ (file.getFileName(), c.expected) << c.name;
        for (const char* name : c.there)
            EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    }
}

TEST_F (PartFileTest, ExactBytesOfAShortName)
{
    const auto file = folder.getChildFile ("a.part");
    ASSERT_TRUE (savePartFile (file, "KICK & \"SNARE\" <1>", onePart()));

    // Comparing the whole content fixes the CRLF line ends, the blank line after the declaration,
    // the escapes in the name and the line end after the element.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(),
               juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                             "<VELK_MORVAST_PART name=\"KICK &amp; &quot;SNARE&quot; &lt;1&gt;\" part=\"")
                   + onePartText + "\"/>\r\n");
}

TEST_F (PartFileTest, LongNameWrapsThePartAttribute)
{
    // " name=\"...\"" takes 8 + 52 = 60 characters: not more than 60, so no wrap.
    const auto at60 = juce::String::repeatedString ("N", 52);
    const auto file = folder.getChildFile ("b.part");
    ASSERT_TRUE (savePartFile (file, at60, onePart()));
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VELK_MORVAST_PART name=\"" + at60
                   + "\" part=\"" + onePartText + "\"/>\r\n");

    // One more character: the part moves to a new line, indented one more than the tag is long.
    const auto at61 = at60 + "N";
    ASSERT_TRUE (savePartFile (file, at61, onePart()));
    // The tag with its opening bracket takes 18 columns, so 18 spaces and the one before part put
    // part right under name.
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VELK_MORVAST_PART name=\"" + at61 + "\"\r\n"
                   + juce::String::repeatedString (" ", 18) + " part=\"" + onePartText + "\"/>\r\n");

    // Escapes count: 13 ampersands are 65 characters written.
    const auto escaped = juce::String::repeatedString ("&", 13);
    ASSERT_TRUE (savePartFile (file, escaped, onePart()));
    // With the 8 characters around them that makes 73, past the limit of 60, though the raw name
    // has only 13.
    EXPECT_TRUE (file.loadFileAsString().contains ("&amp;\"\r\n                   part=\"v1;"));
}

TEST_F (PartFileTest, SaveAndLoadRoundTrip)
{
    // WINE GLASS has 32 modes and a residue of 2048 samples, so the round trip covers much more
    // data than onePart() would.
    const auto& wine = getFactoryParts()[(size_t) findFactoryPart ("WINE GLASS")];
    const auto file = folder.getChildFile ("deep/er/WINE.part");   // missing folders are made
    const auto name = juce::String::fromUTF8 ("WINE <GLASS> & 'CH\xc3\x84IR' \"2\"");
    ASSERT_TRUE (savePartFile (file, name, wine.part));

    NamedPart loaded;
    ASSERT_TRUE (loadPartFile (file, loaded));
    EXPECT_EQ (loaded.name, name);
    EXPECT_EQ (loaded.kind, "MINE");
    // Text forms are compared instead of floats, because saving rounds to the decimals of the
    // text.
    EXPECT_EQ (toText (loaded.part), toText (wine.part));

    // Saving again replaces the file whole.
    ASSERT_TRUE (savePartFile (file, "SHORT", onePart()));
    // Loads into the same object again, so the 32 modes from before must give way to one.
    ASSERT_TRUE (loadPartFile (file, loaded));
    EXPECT_EQ (loaded.name, "SHORT");
    EXPECT_EQ (loaded.part.numModes, 1);
    // A single file means that no temporary or backup copy is left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (PartFileTest, FailedSaveLeavesTheOldFile)
{
    const auto file = folder.getChildFile ("KEEP.part");
    ASSERT_TRUE (savePartFile (file, "KEEP", onePart()));
    // KEEP.part stands beside both failing targets, and its text must be the same after them.
    const auto before = file.loadFileAsString();

    // Its folder cannot be made: a file stands where it should be.
    write ("blocker", "x");
    EXPECT_FALSE (savePartFile (folder.getChildFile ("blocker/x.part"), "X", onePart()));
    // The target is a folder.
    folder.getChildFile ("dir.part").createDirectory();
    EXPECT_FALSE (savePartFile (folder.getChildFile ("dir.part"), "X", onePart()));
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PartFileTest, LoadReadsNameKindAndPart)
{
    NamedPart p;
    const auto base = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

    // The root tag is accepted in lower case as well.
    ASSERT_TRUE (loadPartFile (write ("KICK.part", base + "<velk_morvast_part part=\"" + onePartText + "\"/>"), p));
    EXPECT_EQ (p.name, "KICK");   // no name: the file's name
    EXPECT_EQ (p.kind, "MINE");
    EXPECT_EQ (p.part.fundamental, 220.0f);

    // The extension, an extra attribute, a child element and a missing declaration make no
    // difference. The part text may also end after its modes: 2,3,4 are ratio, decay and amplitude
    // of the one mode, with no residue field after them.
    ASSERT_TRUE (loadPartFile (write ("B.other", "<VELK_MORVAST_PART name=\"\" extra=\"1\" part=\"v1;100;1;2,3,4\"><C/></VELK_MORVAST_PART>"), p));
    EXPECT_EQ (p.name, "");       // an empty name stays empty
    EXPECT_EQ (p.part.fundamental, 100.0f);
    EXPECT_EQ (p.part.ratio[0], 2.0f);

    // Attribute names are matched exactly: "NAME" is not "name".
    ASSERT_TRUE (loadPartFile (write ("C.part", "<VELK_MORVAST_PART NAME=\"X\" part=\"v1;100;1;2,3,4\"/>"), p));
    EXPECT_EQ (p.name, "C");
}

TEST_F (PartFileTest, LoadRefusesBadFiles)
{
    // The element itself is valid and the padding sits in a comment, so the size is the reason for
    // refusal. The padding alone is maxPartFileBytes long, which puts the whole text over the
    // limit.
    const juce::String big = "<VELK_MORVAST_PART name=\"BIG\" part=\"v1;100;1;2,3,4\"/><!--"
                             + juce::String::repeatedString ("x", (int) maxPartFileBytes) + "-->";
    const struct { const char* what; juce::String text; } cases[] = {
        { "empty", "" },
        { "unclosed quote", "<VELK_MORVAST_PART name=\"A part=\"v1;100;1;2,3,4\"/>" },
        { "unclosed comment", "<!-- <VELK_MORVAST_PART name=\"A\" part=\"v1;100;1;2,3,4\"/>" },
        { "no element", "<?xml version=\"1.0\"?>" },
        { "not xml", "v1;100;1;2,3,4" },
        { "other root", "<VELK_MORVAST_PRESET name=\"A\" part=\"v1;100;1;2,3,4\"/>" },
        { "no part", "<VELK_MORVAST_PART name=\"A\"/>" },
        { "PART attribute", "<VELK_MORVAST_PART name=\"A\" PART=\"v1;100;1;2,3,4\"/>" },
        { "no mode", "<VELK_MORVAST_PART name=\"A\" part=\"v1;220.0000;0;;0.\"/>" },
        { "wrong tag", "<VELK_MORVAST_PART name=\"A\" part=\"v2;100;1;2,3,4\"/>" },
        { "oversized", big },
    };
    for (const auto& c : cases)
    {
        // A fresh marker for each case keeps one failure from spilling into the next.
        auto p = sentinel();
        EXPECT_FALSE (loadPartFile (write ("bad.part", c.text), p)) << c.what;
        expectUntouched (p);
    }

    auto p = sentinel();
    // Neither a missing file nor a folder in place of a file may touch the target.
    EXPECT_FALSE (loadPartFile (folder.getChildFile ("missing.part"), p));
    EXPECT_FALSE (loadPartFile (folder, p));
    expectUntouched (p);
}

TEST_F (PartFileTest, HostileFilesReadNothingElse)
{
    // An external DTD or entity must not pull another file's text into the part.
    const auto secret = write ("secret.txt", "TOPSECRET");
    // (The framework's file parser reads this DTD from disk and would name the part "TOPSECRET".)
    const auto dtd = write ("evil.dtd", "<!ENTITY leak \"TOPSECRET\">");
    // The references come as an external DTD, a general entity and a parameter entity. The two
    // relative ones name files in the same folder as the file being loaded.
    const juce::String texts[] = {
        "<!DOCTYPE VELK_MORVAST_PART SYSTEM \"" + dtd.getFullPathName() + "\">"
        "<VELK_MORVAST_PART name=\"&leak;\" part=\"v1;100;1;2,3,4\"/>",
        "<!DOCTYPE VELK_MORVAST_PART [<!ENTITY leak SYSTEM \"" + secret.getFullPathName() + "\">]>"
        "<VELK_MORVAST_PART name=\"&leak;\" part=\"v1;100;1;2,3,4\"/>",
        "<!DOCTYPE VELK_MORVAST_PART [<!ENTITY % ext SYSTEM \"" + dtd.getFullPathName() + "\"> %ext;]>"
        "<VELK_MORVAST_PART name=\"&leak;\" part=\"v1;100;1;2,3,4\"/>",
        "<!DOCTYPE VELK_MORVAST_PART SYSTEM \"evil.dtd\"><VELK_MORVAST_PART name=\"&leak;\" part=\"v1;100;1;2,3,4\"/>",
        "<!DOCTYPE VELK_MORVAST_PART SYSTEM \"secret.txt\"><VELK_MORVAST_PART name=\"&leak;\" part=\"v1;100;1;2,3,4\"/>",
    };
    for (const auto& text : texts)
    {
        auto p = sentinel();
        // Refusing the file and loading it without the other file's text both pass; only that text
        // in the name fails.
        if (loadPartFile (write ("hostile.part", text), p))
        {
            EXPECT_FALSE (p.name.contains ("TOPSECRET")) << text;
        }
    }
}

TEST_F (PartFileTest, HostileXmlReadsAsNothing)
{
    // The helper takes a valid opening tag and the root's name and yields labelled texts. Each has
    // to be refused outright, which is stricter than the test above.
    for (const auto& [name, text] : velk::test::hostileXmlTexts (
             "<VELK_MORVAST_PART name=\"HOSTILE\" part=\"v1;220;1;1,1,1\">", "VELK_MORVAST_PART"))
    {
        SCOPED_TRACE (name);
        auto p = sentinel();
        EXPECT_FALSE (loadPartFile (write ("hostile.part", text), p));
        expectUntouched (p);
    }
}

TEST_F (PartFileTest, SelfReferringEntitiesDoNotHang)
{
    // Entities that expand into themselves or into each other must neither recurse nor explode.
    const juce::String texts[] = {
        "<!DOCTYPE P [<!ENTITY a \"&a;\">]><VELK_MORVAST_PART name=\"&a;\" part=\"v1;100;1;2,3,4\"/>",
        "<!DOCTYPE P [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><VELK_MORVAST_PART name=\"&a;\" part=\"v1;100;1;2,3,4\"/>",
        "<!DOCTYPE P [<!ENTITY l0 \"lol\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
        "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\"><!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
        "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\"><!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
        "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\"><!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">"
        "<!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\"><!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">]>"
        "<VELK_MORVAST_PART name=\"&l9;\" part=\"v1;100;1;2,3,4\"/>",
    };
    // In the third text each level repeats the one below it ten times, starting from 3 characters
    // in l0: l1 is 30 long, and l9 would be 3 * 10^9.
    for (const auto& text : texts)
    {
        auto p = sentinel();
        if (loadPartFile (write ("entities.part", text), p))
        {
            // A load may succeed here, but the name has to stay far below that full expansion.
            EXPECT_LT (p.name.length(), 100000);
        }
    }
}

TEST_F (PartFileTest, PathLikeNameFromASharedFileStaysInTheFolder)
{
    // A shared file names its part "../../x"; saving it under its name must not leave the folder.
    NamedPart shared;
    ASSERT_TRUE (loadPartFile (write ("shared.part", "<VELK_MORVAST_PART name=\"../../x\" part=\"v1;100;1;2,3,4\"/>"), shared));
    EXPECT_EQ (shared.name, "../../x");   // the name itself is kept for display

    // Only the file name is cleaned; the unchanged name is still what gets written into the file.
    const auto target = userPartFileFor (shared.name);
    ASSERT_TRUE (savePartFile (target, shared.name, shared.part));
    EXPECT_EQ (target.getParentDirectory(), getUserPartFolder());
    EXPECT_TRUE (getUserPartFolder().getChildFile ("x.part").existsAsFile());
    // getChildFile resolves the dots, so this looks two folders above the part folder, where the
    // uncleaned name would have pointed.
    EXPECT_FALSE (getUserPartFolder().getChildFile ("../../x.part").exists());
    getUserPartFolder().deleteRecursively();
}
