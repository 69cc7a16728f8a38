#include <gtest/gtest.h>

#include "pad/PadTemplates.h"
#include "sound/PartFile.h"
#include "sound/SafeXml.h"
#include "support/HostileXml.h"

using velk::morvast::parseXmlText;

namespace
{

juce::String nested (const juce::String& tag, int levels)
{
    return juce::String::repeatedString ("<" + tag + ">", levels) + juce::String::repeatedString ("</" + tag + ">", levels);
}

} // namespace

// What the readers get from a valid document is what the framework's parser gives them: the same
// elements, attributes and text elements, whitespace-only text dropped, CDATA kept as it is.
TEST (SafeXml, ValidDocumentsGiveWhatTheFrameworkGives)
{
    const char* const documents[] = {
        "<A/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<A x=\"1\" y='two'/>",
        "<A>\n  <B x=\"1\"/>\n  <C>text</C>\n</A>",
        "<A>  padded text\r\n  </A>",
        "<A>one<!-- between -->two</A>",
        "<A>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#233;&#x20AC;</A>",
        "<A v=\"&amp;&lt;&gt;&quot;&apos;&#10;&#13;&#9;\" w=\"caf\xc3\xa9\"/>",
        "<A><![CDATA[ <not> &amp; markup ]]><![CDATA[   ]]>after</A>",
        "<!-- before --><?app data?><A><B><C><D/></C></B>tail</A><!-- after -->",
        "<A><B/>text<C/> more <D/></A>",
        "<VELK_MORVAST presetName=\"MY SOUND\"><PARAM id=\"tune\" value=\"0.25\"/><PAD on=\"1\" size=\"0.31\"/></VELK_MORVAST>",
        "<ns:A xmlns:ns=\"urn:x\" ns:b=\"1\"><ns:C/></ns:A>",
    };
    for (const char* text : documents)
    {
        SCOPED_TRACE (text);
        const auto ours = parseXmlText (juce::String::fromUTF8 (text));
        const auto theirs = juce::parseXML (juce::String::fromUTF8 (text));
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (theirs, nullptr);
        EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false)) << ours->toString() << "\n" << theirs->toString();
    }

    // Children keep their order, and a document the framework writes reads back as it was.
    juce::XmlElement written ("ROOT");
    written.setAttribute ("name", "line one\nline two \"quoted\" <tag> & more\ttab");
    for (int i = 0; i < 500; ++i)
        written.createNewChildElement ("CHILD")->setAttribute ("i", i);
    written.createNewChildElement ("TEXT")->addTextElement ("  text with\nlines  ");
    const auto back = parseXmlText (written.toString());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&written, false));
    EXPECT_EQ (back->getChildElement (499)->getIntAttribute ("i"), 499);
}

// A processing instruction followed by text once looped the framework's parser for ever; well-formed,
// it is simply read.
TEST (SafeXml, InstructionThenTextIsRead)
{
    const auto e = parseXmlText ("<V><?x?>~</V>");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getAllSubText(), "~");
    const auto split = parseXmlText ("<V>a<?x?>b</V>");
    ASSERT_NE (split, nullptr);
    EXPECT_EQ (split->getNumChildElements(), 2);
    EXPECT_EQ (split->getAllSubText(), "ab");
}

TEST (SafeXml, RefusesDtdsEntitiesAndDeepNesting)
{
    EXPECT_NE (parseXmlText ("<A><B x=\"1\"/></A>"), nullptr);
    EXPECT_EQ (parseXmlText ("<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>"), nullptr);
    EXPECT_EQ (parseXmlText ("<!DOCTYPE A><A/>"), nullptr);
    EXPECT_EQ (parseXmlText ("<!DOCTYPE A SYSTEM \"/etc/passwd\"><A/>"), nullptr);
    EXPECT_EQ (parseXmlText ("<!ENTITY e SYSTEM \"/etc/passwd\"><A/>"), nullptr);
    EXPECT_EQ (parseXmlText ("<A>&undeclared;</A>"), nullptr);

    // The depth is refused as soon as it is passed: exactly maxDepth levels are read.
    EXPECT_NE (parseXmlText (nested ("A", 32)), nullptr);
    EXPECT_EQ (parseXmlText (nested ("A", 33)), nullptr);
    EXPECT_NE (parseXmlText (nested ("A", 8), 8), nullptr);
    EXPECT_EQ (parseXmlText (nested ("A", 9), 8), nullptr);
    EXPECT_EQ (parseXmlText (juce::String::repeatedString ("<A>", 200000)), nullptr);
    EXPECT_EQ (parseXmlText (nested ("A", 200000)), nullptr);
    // Closing tags inside attribute values, comments or CDATA do not hide the depth.
    EXPECT_EQ (parseXmlText (juce::String::repeatedString ("<A x=\"</A>\"><!-- </A> --><![CDATA[</A>]]>", 50)
                             + juce::String::repeatedString ("</A>", 50)), nullptr);
}

TEST (SafeXml, RefusesWhatIsNotWellFormed)
{
    const char* const texts[] = {
        "", "   ", "not xml", "<A>", "<A></B>", "<A x=1/>", "<A x=\"1\" x=\"2\"/>", ("<A><?" "?></A>"),
        "<A <!-- c -->/>", "<A>&#0;</A>", "<1A/>", "<A>&AMP;</A>",
    };
    for (const char* text : texts)
        EXPECT_EQ (parseXmlText (juce::String::fromUTF8 (text)), nullptr) << text;

    // As with the framework's parser, what follows the root element is not read.
    const auto e = parseXmlText ("<A/><B/> trailing");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getTagName(), "A");
}

// Attributes and names are bounded: their lookup is linear and every name lives on in the framework's pool.
TEST (SafeXml, RefusesTooManyAttributesOrNames)
{
    using velk::morvast::maxXmlAttributesPerElement, velk::morvast::maxXmlNames;
    const auto element = [] (int attributes, int firstName) {
        juce::String s = "<A";
        for (int i = 0; i < attributes; ++i)
            s << " a" << (firstName + i) << "=\"\"";
        return s + "/>";
    };
    EXPECT_NE (parseXmlText (element (maxXmlAttributesPerElement, 0)), nullptr);
    EXPECT_EQ (parseXmlText (element (maxXmlAttributesPerElement + 1, 0)), nullptr);

    juce::String manyNames = "<R>";
    for (int i = 0; i < maxXmlNames; i += maxXmlAttributesPerElement)
        manyNames << element (maxXmlAttributesPerElement, i);
    EXPECT_EQ (parseXmlText (manyNames + "</R>"), nullptr);   // the attribute names fill the allowance, the tags pass it
    juce::String sameNames = "<R>";
    for (int i = 0; i < 100; ++i)
        sameNames << element (maxXmlAttributesPerElement, 0);
    EXPECT_NE (parseXmlText (sameNames + "</R>"), nullptr);
}

TEST (SafeXml, HostileShapesReadAsNothing)
{
    for (const auto& [name, text] : velk::test::hostileXmlTexts ("<A>", "A"))
        EXPECT_EQ (parseXmlText (text), nullptr) << name;
}

// Every reader of user files goes through the guarded parser: a deeply nested file is refused, not a crash.
TEST (SafeXml, ReadersSurviveDeeplyNestedFiles)
{
    const auto deep = "<VELK_MORVAST_PART name=\"X\" part=\"v1;220;1;1,1,1\">"
                    + juce::String::repeatedString ("<A>", 200000);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("deep", ".part");
    ASSERT_TRUE (file.replaceWithText (deep));
    velk::morvast::NamedPart part;
    EXPECT_FALSE (velk::morvast::loadPartFile (file, part));
    file.deleteFile();

    EXPECT_TRUE (velk::pad::parseTemplates ("<PADTEMPLATES>" + juce::String::repeatedString ("<TEMPLATE>", 200000)).empty());
}
