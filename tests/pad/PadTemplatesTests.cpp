#include <chrono>
#include <filesystem>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PadTestRig.h"
#include "support/HostileXml.h"
#include "sound/SafeXml.h"
#include "support/StrictXml.h"

namespace velk::pad::test
{
namespace
{

Template sample (const juce::String& name, bool corners)
{
    Template t;
    t.name = name;
    t.corners = corners;
    t.axisTargets = { "p1Tune", "", "p1Hard", "no such id" };
    t.cornerTargets = { "", "p1Echo", "spaceSize", "p2Level" };
    t.cornerPullsDown = { true, false, true, false };
    return t;
}

TEST (PadTemplatesTable, TwelveBuiltInsInMenuOrder)
{
    const auto all = padTemplates();
    const char* names[] = { "THE BODY", "THE STRIKE", "WHERE YOU HIT", "TWO BODIES", "THE DAMPER", "TUNE AND BEND",
                            "THE CASE", "SEND AND THROW", "FOUR OBJECTS", "CHOKE AND BLOOM", "INTO THE CASE", "DROP OUT" };
    ASSERT_EQ (all.size(), 12u);
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ (all[i].name, names[i]);
        EXPECT_EQ (all[i].corners, i >= 8);
        for (int k = 0; k < 4; ++k)   // each template fills only the targets of its own mode
            EXPECT_EQ ((all[i].corners ? all[i].axisTargets : all[i].cornerTargets)[(size_t) k], "");
    }

    const std::array<juce::String, 4> body { "p1ASize", "p1ADecay", "p1AMaterial", "p1ABright" };
    EXPECT_EQ (all[0].axisTargets, body);
    const std::array<juce::String, 4> strike { "p1Hard", "p1StrTime", "p1Grit", "p1Bend" };
    EXPECT_EQ (all[1].axisTargets, strike);
    const std::array<juce::String, 4> sendThrow { "p1Space", "p1Echo", "echoFeedback", "echoLevel" };
    EXPECT_EQ (all[7].axisTargets, sendThrow);
    const std::array<juce::String, 4> drop { "p1Level", "p2Level", "p3Level", "p4Level" };
    EXPECT_EQ (all[11].cornerTargets, drop);
    EXPECT_EQ (all[11].cornerPullsDown, (std::array<bool, 4> { true, true, true, true }));
    EXPECT_EQ (all[8].cornerPullsDown, (std::array<bool, 4> { false, false, true, false }));
    const std::array<juce::String, 4> choke { "p1Hand", "spaceDecay", "p1Felt", "p1ADecay" };
    EXPECT_EQ (all[9].cornerTargets, choke);

    EXPECT_EQ (axisLetter (0), "X");
    EXPECT_EQ (axisLetter (1), "Y");
    EXPECT_EQ (axisLetter (2), "Z");
    EXPECT_EQ (axisLetter (3), "W");
}

class PadTemplateFile : public PadFixture
{
protected:
    juce::File file() const { return engine->setup.userFile; }
};

TEST_F (PadTemplateFile, RoundTripKeepsEveryField)
{
    const std::vector<Template> written { sample ("MY FIRST", false), sample ("MY SECOND", true) };
    ASSERT_TRUE (engine->writeUserTemplates (written));
    EXPECT_EQ (engine->userTemplates(), written);

    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("<PADTEMPLATES>"));
    EXPECT_TRUE (text.contains ("<TEMPLATE name=\"MY FIRST\" corners=\"0\" t0=\"p1Tune\" c0=\"\" d0=\"1\" t1=\"\""));

    // A user template applies like a built-in one; targets the pad cannot move stay empty.
    engine->applyTemplate (written[0], true);
    EXPECT_EQ (engine->templateName(), "MY FIRST");
    EXPECT_EQ (engine->axisTarget (0), indexOf ("p1Tune"));
    EXPECT_EQ (engine->axisTarget (3), -1);

    // Rewriting replaces the whole file and leaves nothing beside it.
    ASSERT_TRUE (engine->writeUserTemplates ({ written[1] }));
    EXPECT_EQ (engine->userTemplates(), std::vector<Template> { written[1] });
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (PadTemplateFile, MissingFileAndEmptyListReadAsNone)
{
    EXPECT_FALSE (file().exists());
    EXPECT_TRUE (engine->userTemplates().empty());

    ASSERT_TRUE (engine->writeUserTemplates ({}));   // the folder is made on the way
    EXPECT_TRUE (file().existsAsFile());
    EXPECT_TRUE (engine->userTemplates().empty());
    EXPECT_TRUE (file().loadFileAsString().contains ("PADTEMPLATES"));
}

TEST_F (PadTemplateFile, ForeignTagsAndLooseFlagsStillRead)
{
    folder.createDirectory();
    file().replaceWithText ("<SOMETHING><A name=\"ONE\" corners=\" yes\" c1=\"p1Echo\" d1=\"T\" d2=\"0\"/>"
                            "<B name=\"\" corners=\"false\" t0=\"p1Hard\"/><B name=\"\"/></SOMETHING>");
    const auto list = engine->userTemplates();
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].name, "ONE");
    EXPECT_TRUE (list[0].corners);
    EXPECT_EQ (list[0].cornerTargets[1], "p1Echo");
    EXPECT_TRUE (list[0].cornerPullsDown[1]);
    EXPECT_FALSE (list[0].cornerPullsDown[2]);
    EXPECT_FALSE (list[1].corners);
    EXPECT_EQ (list[1].axisTargets[0], "p1Hard");
    EXPECT_EQ (list[2].name, "");
}

TEST_F (PadTemplateFile, MalformedAndHostileFilesYieldNone)
{
    folder.createDirectory();
    const auto secret = folder.getChildFile ("secret.txt");
    secret.replaceWithText ("p1Hard");

    const juce::String laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<PADTEMPLATES><TEMPLATE name=\"&lol3;\"/></PADTEMPLATES>";
    const juce::String loop =
        "<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]><PADTEMPLATES><TEMPLATE name=\"&a;\"/></PADTEMPLATES>";
    const juce::String external =
        "<!DOCTYPE x SYSTEM \"" + secret.getFullPathName() + "\"><PADTEMPLATES><TEMPLATE t0=\"&x;\"/></PADTEMPLATES>";
    const juce::String externalEntity =
        "<!DOCTYPE x [<!ENTITY % p SYSTEM \"" + secret.getFullPathName() + "\">]>"
        "<PADTEMPLATES><TEMPLATE t0=\"&p;\"/></PADTEMPLATES>";

    for (const auto& text : { juce::String ("<PADTEMPLATES><TEMPLATE name=\"A\"></PADTEMPLATES>"),
                              juce::String ("not xml at all"), juce::String(),
                              laughs, loop, external, externalEntity })
    {
        file().replaceWithText (text);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE (engine->userTemplates().empty()) << text;
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
    }

    // Built-ins are untouched by a bad user file.
    EXPECT_EQ (engine->setup.templates.size(), 12u);
}

TEST_F (PadTemplateFile, HostileXmlYieldsNone)
{
    folder.createDirectory();
    for (const auto& [name, text] : velk::test::hostileXmlTexts ("<PADTEMPLATES><TEMPLATE name=\"A\"/>", "PADTEMPLATES"))
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file().replaceWithText (text));
        EXPECT_TRUE (engine->userTemplates().empty());
        EXPECT_TRUE (parseTemplates (text).empty());
    }
    EXPECT_EQ (engine->setup.templates.size(), 12u);
}

TEST_F (PadTemplateFile, OversizedFileIsNotRead)
{
    folder.createDirectory();
    const juce::String entry = "<TEMPLATE name=\"BIG\" corners=\"0\"/>\r\n";
    juce::String tail = "</PADTEMPLATES>";

    {
        juce::FileOutputStream out (file());
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out << "<PADTEMPLATES>";
        const juce::String blank (juce::String::repeatedString (" ", 1 << 16));
        while (out.getPosition() < maxTemplateFileBytes)
            out << blank;
        out << entry << tail;
    }
    ASSERT_GT (file().getSize(), maxTemplateFileBytes);
    EXPECT_TRUE (engine->userTemplates().empty());

    // Just under the cap it reads.
    {
        juce::FileOutputStream out (file());
        out.setPosition (0);
        out.truncate();
        out << "<PADTEMPLATES>" << entry;
        const juce::String blank (juce::String::repeatedString (" ", 1 << 16));
        while (out.getPosition() + (juce::int64) blank.length() + 100 < maxTemplateFileBytes)
            out << blank;
        out << tail;
    }
    ASSERT_LE (file().getSize(), maxTemplateFileBytes);
    EXPECT_EQ (engine->userTemplates().size(), 1u);
}

TEST_F (PadTemplateFile, ListsStopAt999)
{
    folder.createDirectory();
    juce::String text = "<PADTEMPLATES>";
    for (int i = 0; i < 1200; ++i)
        text << "<TEMPLATE name=\"T" << i << "\"/>";
    text << "</PADTEMPLATES>";
    file().replaceWithText (text);

    const auto list = engine->userTemplates();
    ASSERT_EQ ((int) list.size(), maxUserTemplates);
    EXPECT_EQ (list.back().name, "T998");

    // A list too long to be shown is refused, and the file stays as it was.
    std::vector<Template> tooMany ((size_t) maxUserTemplates + 1, sample ("X", false));
    EXPECT_FALSE (engine->writeUserTemplates (tooMany));
    EXPECT_EQ (file().loadFileAsString(), text);

    tooMany.pop_back();
    EXPECT_TRUE (engine->writeUserTemplates (tooMany));
    EXPECT_EQ ((int) engine->userTemplates().size(), maxUserTemplates);
}

TEST_F (PadTemplateFile, FailedWritesReportFalseAndKeepTheOldFile)
{
    // The target's folder cannot be made: a file stands where it should be.
    folder.createDirectory();
    const auto blocker = folder.getChildFile ("blocked");
    blocker.replaceWithText ("x");
    EXPECT_FALSE (writeTemplateFile (blocker.getChildFile ("Pad Templates.xml"), { sample ("A", false) }));
    EXPECT_EQ (blocker.loadFileAsString(), "x");

    // The target cannot be replaced: a folder stands in its place. Nothing is left beside it.
    const auto occupied = folder.getChildFile ("occupied.xml");
    ASSERT_TRUE (occupied.createDirectory());
    occupied.getChildFile ("inside").replaceWithText ("kept");
    EXPECT_FALSE (writeTemplateFile (occupied, { sample ("A", false) }));
    EXPECT_TRUE (occupied.isDirectory());
    EXPECT_EQ (occupied.getChildFile ("inside").loadFileAsString(), "kept");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);   // only the blocker

    EXPECT_FALSE (writeTemplateFile (juce::File(), {}));
}

// A FIFO standing where the template file should be reads as no templates at once: the menu that
// reads it runs on the message thread. A reader stuck waiting for a writer is let go by one, so the
// test itself ends either way.
TEST_F (PadTemplateFile, AFifoReadsAsNoneAtOnce)
{
    folder.createDirectory();
    const auto path = file().getFullPathName();
    ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);

    auto reading = std::async (std::launch::async, [this] { return engine->userTemplates(); });
    const bool done = reading.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    if (! done)
        ::close (::open (path.toRawUTF8(), O_WRONLY));
    EXPECT_TRUE (done);
    EXPECT_TRUE (reading.get().empty());
    EXPECT_FALSE (isDamagedTemplateFile (file()));   // nothing in it to keep

    // A save does not put a file in its place: only a regular file is ever replaced.
    EXPECT_FALSE (engine->writeUserTemplates ({ sample ("A", false) }));
    EXPECT_TRUE (std::filesystem::is_fifo (path.toStdString()));
}

// A rewrite is made from the templates that were read, so a file holding what the list cannot carry
// whole (more templates than a list holds, or another kind of document) is kept aside first, byte for
// byte: deleting one of 1,200 templates loses none of the other 1,199.
TEST_F (PadTemplateFile, ARewriteKeepsWhatItCouldNotReadAside)
{
    juce::String many = "<PADTEMPLATES>";
    for (int i = 0; i < 1200; ++i)
        many << "<TEMPLATE name=\"T" << i << "\" corners=\"0\" t0=\"p1Tune\"/>";
    many << "</PADTEMPLATES>";
    const juce::String foreign = "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><VALUE name=\"b\" val=\"2\"/></PROPERTIES>";

    for (const auto& text : { many, foreign })
    {
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE (file().replaceWithText (text));

        auto list = engine->userTemplates();
        if (list.size() > 5)
            list.erase (list.begin() + 5);   // delete T5
        juce::File kept;
        ASSERT_TRUE (engine->writeUserTemplates (list, &kept));

        ASSERT_NE (kept, juce::File());
        EXPECT_EQ (kept.getParentDirectory(), folder);
        EXPECT_EQ (kept.loadFileAsString(), text);
        EXPECT_EQ (engine->userTemplates(), list);

        // Once the file holds only what the list holds, a rewrite keeps nothing more.
        juce::File again;
        ASSERT_TRUE (engine->writeUserTemplates (list, &again));
        EXPECT_EQ (again, juce::File());
    }
}

} // namespace
// A rewrite keeps what this version does not know: the root's attributes, a template's attributes of a
// later version and the elements inside it, each with its own template (also when others are deleted).
TEST_F (PadTemplateFile, ARewriteKeepsWhatThisVersionDoesNotKnow)
{
    folder.createDirectory();
    ASSERT_TRUE (file().replaceWithText (
        "<PADTEMPLATES version=\"9\" owner=\"studio\">"
        "<TEMPLATE name=\"A\" corners=\"0\" t0=\"p1Tune\" colour=\"red\"><NOTE text=\"hi\"/><MORE><DEEP x=\"1\"/></MORE></TEMPLATE>"
        "<TEMPLATE name=\"B\" corners=\"1\" c0=\"p1Echo\"/>"
        "<TEMPLATE name=\"C\" corners=\"0\" t4=\"p1Hard\" d9=\"1\"/>"
        "</PADTEMPLATES>"));

    auto list = engine->userTemplates();
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].axisTargets[0], "p1Tune");
    list.erase (list.begin() + 1);            // B goes
    list.push_back (sample ("NEW", false));
    juce::File kept;
    ASSERT_TRUE (engine->writeUserTemplates (list, &kept));
    EXPECT_EQ (kept, juce::File());

    const auto root = velk::morvast::parseXmlText (file().loadFileAsString());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("version"), "9");
    EXPECT_EQ (root->getStringAttribute ("owner"), "studio");
    ASSERT_EQ (root->getNumChildElements(), 3);
    const auto* a = root->getChildElement (0);
    EXPECT_EQ (a->getStringAttribute ("name"), "A");
    EXPECT_EQ (a->getStringAttribute ("colour"), "red");
    ASSERT_NE (a->getChildByName ("NOTE"), nullptr);
    EXPECT_EQ (a->getChildByName ("NOTE")->getStringAttribute ("text"), "hi");
    ASSERT_NE (a->getChildByName ("MORE"), nullptr);
    EXPECT_EQ (a->getChildByName ("MORE")->getChildByName ("DEEP")->getStringAttribute ("x"), "1");
    const auto* c = root->getChildElement (1);
    EXPECT_EQ (c->getStringAttribute ("name"), "C");
    EXPECT_EQ (c->getStringAttribute ("t4"), "p1Hard");
    EXPECT_EQ (c->getStringAttribute ("d9"), "1");
    const auto* added = root->getChildElement (2);
    EXPECT_EQ (added->getStringAttribute ("name"), "NEW");
    EXPECT_FALSE (added->hasAttribute ("colour"));
    EXPECT_EQ (added->getNumChildElements(), 0);

    // Read again, the templates equal what was written, unknown parts and all.
    EXPECT_EQ (engine->userTemplates(), list);
}

// A name holding control characters writes a well-formed file that lists every template again; a file
// an earlier version wrote with such a name ("&#1;") lists its templates again instead of none.
TEST_F (PadTemplateFile, ControlCharactersNeverMakeTheFileUnreadable)
{
    const auto ctrl = juce::String::charToString ((juce::juce_wchar) 1);
    ASSERT_TRUE (engine->writeUserTemplates ({ sample ("MY" + ctrl + "PAD", false), sample ("B", true) }));
    EXPECT_TRUE (velk::test::holdsOnlyXmlCharacters (file().loadFileAsString()));
    auto list = engine->userTemplates();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "MYPAD");

    ASSERT_TRUE (file().replaceWithText ("<PADTEMPLATES><TEMPLATE name=\"OLD&#1;ONE\" corners=\"0\" t0=\"p1Tune\"/>"
                                         "<TEMPLATE name=\"B\" corners=\"1\"/></PADTEMPLATES>"));
    list = engine->userTemplates();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "OLDONE");
    EXPECT_EQ (list[0].axisTargets[0], "p1Tune");
    juce::File kept;
    ASSERT_TRUE (engine->writeUserTemplates (list, &kept));
    EXPECT_TRUE (velk::test::holdsOnlyXmlCharacters (file().loadFileAsString()));
    EXPECT_EQ (engine->userTemplates(), list);
}

} // namespace velk::pad::test
