#include <gtest/gtest.h>

#include "processor/PresetFiles.h"
#include "support/ProcessorFixture.h"
#include "support/StrictXml.h"

using namespace velk::morvast;
using velk::test::holdsOnlyXmlCharacters;
using velk::test::makeProcessor;

// A name that holds a control character (one from a state an earlier version wrote, a file named so on
// disk) reaches the state and every file made from it; the framework's writer would put it there as
// "&#1;", which no reader takes. Each of them must still read back, with the name less that character.

namespace
{
const juce::String ctrl = juce::String::charToString ((juce::juce_wchar) 1);

juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// A sound whose every name holds a control character, with a pattern to tell it from the defaults.
void nameWithControlCharacters (VelkMorvastProcessor& p)
{
    auto& score = inside (p).score;
    score.parts[2][0] = { "MY" + ctrl + "PART", "MINE", makeIdeal (Ideal::plate, 61.0f) };
    score.presetName = "MY" + ctrl + "PRESET";
    score.kitName = "MY" + ctrl + "KIT";
    score.sequenceName = "MY" + ctrl + "SEQ";
    score.pattern = Pattern();
    score.pattern.velocity[3][5] = 0.75f;
    inside (p).scoreChanged();
    p.getPadEngine().set ("template", "MY" + ctrl + "PAD");
}
} // namespace

// The plug-in state (a host's project, the standalone's session) holds only what XML allows, and a
// fresh instrument restores the sound from it.
TEST (ControlCharacterState, AStateHoldingOneStillRestores)
{
    auto p = makeProcessor();
    nameWithControlCharacters (*p);

    juce::MemoryBlock block;
    p->getStateInformation (block);
    EXPECT_TRUE (holdsOnlyXmlCharacters (textOf (block)));

    auto q = makeProcessor();
    q->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (q->getScore().parts[2][0].name, "MYPART");
    EXPECT_EQ (q->getScore().presetName, "MYPRESET");
    EXPECT_EQ (q->getScore().kitName, "MYKIT");
    EXPECT_EQ (q->getPadEngine().templateName(), "MYPAD");
    EXPECT_EQ (q->getScore().pattern.velocity[3][5], 0.75f);
}

// A state an earlier version wrote with "&#1;" in it (in a host's project, in the standalone's session)
// restores, the character left out, instead of leaving the instrument at its defaults.
TEST (ControlCharacterState, AnEarlierVersionsStateWithAReferenceRestores)
{
    auto p = makeProcessor();
    nameWithControlCharacters (*p);
    const auto xml = inside (*p).makeStateTree().createXml();
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);   // the framework's writer, as earlier versions used it
    ASSERT_TRUE (textOf (old).contains ("MY&#1;PAD"));

    auto q = makeProcessor();
    q->setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_EQ (q->getPadEngine().templateName(), "MYPAD");
    EXPECT_EQ (q->getScore().parts[2][0].name, "MYPART");
    EXPECT_EQ (q->getScore().pattern.velocity[3][5], 0.75f);
}

// Preset, kit and sequence files made from such a sound are well-formed and read back whole.
TEST (ControlCharacterState, PresetKitAndSequenceFilesReadBack)
{
    auto p = makeProcessor();
    nameWithControlCharacters (*p);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-control-names");
    folder.deleteRecursively();

    ASSERT_TRUE (savePresetFile (*p, folder.getChildFile ("one.morvast")));
    ASSERT_TRUE (saveHalfFile (*p, folder.getChildFile ("one.morvastkit"), false));
    ASSERT_TRUE (saveHalfFile (*p, folder.getChildFile ("one.morvastseq"), true));
    for (const auto* name : { "one.morvast", "one.morvastkit", "one.morvastseq" })
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (holdsOnlyXmlCharacters (file.loadFileAsString()));
        auto reader = makeProcessor();
        ParamValues values {};
        VelkMorvastProcessor::Score score;
        ASSERT_TRUE (reader->readPresetFile (file, values, score));
        EXPECT_EQ (score.parts[2][0].name, "MYPART");
        EXPECT_EQ (score.pattern.velocity[3][5], 0.75f);
    }
    folder.deleteRecursively();
}
