#include <gtest/gtest.h>

#include "sound/PartFile.h"
#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"
#include "support/StrictXml.h"
#include "support/ScratchFolder.h"

using namespace velk::morvast;
using velk::test::scratchFolder;
using velk::test::holdsOnlyXmlCharacters;

namespace
{
juce::String chars (std::initializer_list<juce::juce_wchar> cs)
{
    juce::String s;
    for (auto c : cs)
        s += c;
    return s;
}
} // namespace

// Whatever a value holds, the text written is XML 1.0 and reads back with the project's reader: the
// characters no document may hold are gone from attributes and text alike, every other one stays.
TEST (XmlWriting, NoValueMakesTheTextUnreadable)
{
    const struct
    {
        juce::String value, kept;
    } rows[] = {
        { "MY" + chars ({ 1 }) + "PAD", "MYPAD" },
        { chars ({ 0x1b }) + "[31mRED", "[31mRED" },
        { "A" + chars ({ 0x1f, 0x0b, 0x0c, 0x08 }) + "B", "AB" },
        { "tab\tline\ncr\r", "tab\tline\ncr\r" },                 // XML holds these (as references in attributes)
        { "odd" + chars ({ 0xfffe, 0xffff }) + "end", "oddend" },
        { "del" + chars ({ 0x7f, 0x85, ' ', 0xe9, ' ', 0x1f941 }), "del" + chars ({ 0x7f, 0x85, ' ', 0xe9, ' ', 0x1f941 }) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kept);
        juce::XmlElement root ("ROOT");
        root.setAttribute ("name", row.value);
        auto* inner = root.createNewChildElement ("INNER");
        inner->setAttribute ("val", row.value);
        inner->addTextElement ("x" + row.value);

        const auto text = xmlTextThatReadsBack (root);
        ASSERT_TRUE (text.isNotEmpty());
        EXPECT_TRUE (holdsOnlyXmlCharacters (text)) << text;
        const auto back = parseXmlText (text);
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->getStringAttribute ("name"), row.kept);
        EXPECT_EQ (back->getChildByName ("INNER")->getStringAttribute ("val"), row.kept);
        // A text's line ends read back as XML reads them: a CR alone as a line feed.
        EXPECT_EQ (back->getChildByName ("INNER")->getAllSubText(), ("x" + row.kept).replace ("\r", "\n"));

        // The tree handed in is left as it was: the writer cleans a copy.
        EXPECT_EQ (root.getStringAttribute ("name"), row.value);
    }
}

// A write that its reader would refuse is no save: nothing is written, the old file stays.
TEST (XmlWriting, AWriteThatWouldNotReadBackWritesNothing)
{
    const auto folder = scratchFolder ("velk-xml-writing");
    const auto file = folder.getChildFile ("kept.xml");
    ASSERT_TRUE (file.replaceWithText ("old"));

    juce::XmlElement deep ("A");
    auto* at = &deep;
    for (int i = 0; i < 10; ++i)
        at = at->createNewChildElement ("A");
    EXPECT_FALSE (replaceFileWithXml (file, deep, 8));
    EXPECT_TRUE (replaceFileWithXml (file, deep, 11));
    EXPECT_TRUE (file.loadFileAsString().contains ("<A>"));

    ASSERT_TRUE (file.replaceWithText ("old"));
    juce::XmlElement big ("BIG");
    big.setAttribute ("v", juce::String::repeatedString ("x", 5000));
    EXPECT_FALSE (replaceFileWithXml (file, big, 32, 4096));
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    folder.deleteRecursively();
}

// Files an earlier version wrote with a control character as a reference ("&#1;", which its reader
// then refused) read again, without that character: the session, the templates, the presets they hold
// are not lost for one character nobody could see. Anything else wrong with a document still refuses it.
TEST (XmlReading, AnEarlierVersionsControlCharacterReferencesReadAgain)
{
    const auto session = parseXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\r\n"
                                       "  <VALUE name=\"lastStateFile\" val=\"/home/u/A&#1;B.xml\"/>\r\n"
                                       "  <VALUE name=\"other\" val=\"&#31;y&#9;&#233;&#65534;\"/>\r\n"
                                       "  <VALUE name=\"text\">MY&#27;PAD</VALUE>\r\n"
                                       "</PROPERTIES>\r\n",
                                       8);
    ASSERT_NE (session, nullptr);
    EXPECT_EQ (session->getChildElement (0)->getStringAttribute ("val"), "/home/u/AB.xml");
    EXPECT_EQ (session->getChildElement (1)->getStringAttribute ("val"), chars ({ 'y', '\t', 0xe9 }));
    EXPECT_EQ (session->getChildElement (2)->getAllSubText(), "MYPAD");

    for (const auto* broken : { "<A v=\"&#1;\"></B>", "<A v=\"&#1;&#0;\"/>", "<A v=\"&#1;&#x1F;\"/>", "<A v=\"&#1;\"><!DOCTYPE x></A>", "<A>&#1;", "<A v=\"&#1;&bogus;\"/>" })
        EXPECT_EQ (parseXmlText (broken), nullptr) << broken;

    // A valid document is read as it is, its CDATA untouched.
    const auto valid = parseXmlText ("<A><![CDATA[&#1;]]></A>");
    ASSERT_NE (valid, nullptr);
    EXPECT_EQ (valid->getAllSubText(), "&#1;");
}

// A part file written with a name holding control characters reads back, without them.
TEST (XmlWriting, APartNamedWithAControlCharacterReadsBack)
{
    const auto folder = scratchFolder ("velk-xml-part");
    const auto file = folder.getChildFile ("MINE.part");
    Part part;
    part.fundamental = 220.0f;
    part.numModes = 1;
    part.ratio[0] = part.decay[0] = part.amp[0] = 1.0f;
    ASSERT_TRUE (savePartFile (file, "MY" + chars ({ 1 }) + "PART", part));
    EXPECT_TRUE (holdsOnlyXmlCharacters (file.loadFileAsString()));
    NamedPart read;
    ASSERT_TRUE (loadPartFile (file, read));
    EXPECT_EQ (read.name, "MYPART");
    folder.deleteRecursively();
}

// What a dialog or a paste brings into a name loses its control characters and nothing else.
TEST (NameText, ControlCharactersAreTakenOut)
{
    const struct
    {
        juce::String typed, kept;
    } rows[] = {
        { "MY" + chars ({ 1 }) + "PAD", "MYPAD" },
        { "TWO\nLINES\tTAB\r", "TWOLINESTAB" },
        { "NEXT" + chars ({ 0x85, 0x2028, 0x7f }) + "LINE", "NEXTLINE" },
        { "KICK: 2 / " + chars ({ 0xe9 }), "KICK: 2 / " + chars ({ 0xe9 }) },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (withoutControlCharacters (row.typed), row.kept);
        EXPECT_EQ (holdsControlCharacters (row.typed), row.typed != row.kept);
    }
}
