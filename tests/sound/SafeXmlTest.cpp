#include <gtest/gtest.h>

#include "pad/PadTemplates.h"
#include "sound/PartFile.h"
#include "sound/SafeXml.h"

using velk::morvast::parseXmlText;

TEST (SafeXml, RefusesDtdsEntitiesAndDeepNesting)
{
    EXPECT_NE (parseXmlText ("<A><B x=\"1\"/></A>"), nullptr);
    EXPECT_EQ (parseXmlText ("<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>"), nullptr);
    EXPECT_EQ (parseXmlText ("<!ENTITY e SYSTEM \"/etc/passwd\"><A/>"), nullptr);

    const auto deep = juce::String::repeatedString ("<A>", 200000);
    EXPECT_EQ (parseXmlText (deep), nullptr);
    EXPECT_EQ (parseXmlText (juce::String::repeatedString ("<A>", 40) + juce::String::repeatedString ("</A>", 40)), nullptr);
    EXPECT_NE (parseXmlText (juce::String::repeatedString ("<A>", 30) + juce::String::repeatedString ("</A>", 30)), nullptr);
    // Closing tags hidden in comments or attribute values do not hide the depth.
    EXPECT_EQ (parseXmlText (juce::String::repeatedString ("<A x=\"</A>\"><!-- </A> -->", 50)), nullptr);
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
