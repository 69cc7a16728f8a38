/*
 * Checks the plug-in's saved state at two levels: the text forms of patterns, numbers and shore
 * values on their own, then the whole block a host stores and hands back. Helpers build a sound
 * far from the defaults, wrap XML text in the binary block or take it out again, and check ranges
 * after a read. A typical test takes a block from one processor, keeps, edits or damages it, feeds
 * it to a processor and looks at what that holds. The same sound writes the same bytes, so two
 * equal blocks stand for an unchanged state. Restores run on the test's own thread, so the checks
 * follow straight after the call.
 */
#include <gtest/gtest.h>

#include "pad/PadDrive.h"
#include "pad/PadTemplates.h"
#include "processor/StateText.h"
#include "sound/FactoryParts.h"
#include "support/HostileXml.h"
#include "support/ProcessorFixture.h"

#include <cmath>

using namespace velk::morvast;
using velk::test::makeProcessor;
using velk::test::stateOf;

namespace
{

// The framework's binary block around an XML text, with the length field as the text's.
juce::MemoryBlock blockOf (const juce::String& text)
{
    // Layout: four bytes of magic, four of text length, the UTF-8 text and one zero byte, so a
    // text of n bytes gives a block of n + 9. The length counts neither the header nor the closing
    // zero.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // The stream lets the block grow in larger steps than it needs; flushing trims it to the bytes
    // written. Without this the returned block could be longer than n + 9, and tests that rely on
    // its size would see stray bytes.
    out.flush();
    return block;
}

// Undoes blockOf by position alone: it skips the 8 header bytes and drops the closing zero,
// without looking at the length field. The block must hold at least 9 bytes, or the computed
// length turns negative.
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// Goes in by the host's own entry point. Called on the message thread, the restore is finished on
// return, which is why the tests below can check the result without running the message loop
// first.
void setState (VelkMorvastProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A pattern with every kind of token, all at the precision the text keeps.
Pattern busyPattern()
{
    // Velocities, positions and chances have at most three decimals and pitches at most two, so
    // reading the text back gives equal floats. The corner cases are here too: a position of 0,
    // which differs from the default -1 for none, a sounding step 15 in a row of length 1, and
    // silent steps that still carry a chance or a pitch.
    Pattern p;
    p.velocity[0][0] = 0.95f;
    p.velocity[2][4] = 0.72f;
    p.position[2][4] = 0.25f;
    p.velocity[7][15] = 0.001f;
    p.position[7][15] = 0.0f;
    p.rowLength[2] = 12;
    p.rowLength[7] = 1;
    p.chance[0][3] = 0.5f;
    p.pitch[0][3] = -5.0f;
    p.chance[5][9] = 0.0f;
    p.pitch[6][1] = 11.75f;
    p.velocity[6][1] = 1.0f;
    return p;
}

// Moves every host parameter (the table and the pad's axes) away from its default.
void moveEveryParameter (VelkMorvastProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        // The assertion leaves only this helper, not the test that called it. The target lies on
        // the far side of the default: a default of 0.2 goes to 0.83, one of 0.5 to 0.17. The trip
        // to the plain value and back snaps it to a step, so an on/off parameter gets 1 rather
        // than 0.83 and compares equal after a restore.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        const float target = param->getDefaultValue() < 0.5f ? 0.83f : 0.17f;
        param->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (target)));   // a value it can hold
    }
}

// A whole sound: every parameter, pad settings, parts of three kinds, pattern, MIDI settings, shores.
void makeBusySound (VelkMorvastProcessor& p)
{
    moveEveryParameter (p);
    // The pad's own size comes after the template, as applying a template later could replace it.
    // The full round trip expects both to come back: the template's name and the whole pad tree.
    p.getPadEngine().applyTemplate (velk::pad::padTemplates()[9], false);
    p.getPadEngine().set ("size", 0.31);

    const auto& factory = getFactoryParts();
    inside (p).score.presetName = "MY SOUND";
    inside (p).score.selectedPad = 5;
    inside (p).score.kitName = "A KIT";
    inside (p).score.sequenceName = "A SEQUENCE";
    // The slots cover the ways a part is saved. In the tree, slot [pad][body] becomes child pad *
    // 2 + body, so [3][1] is child 7 and [4][0] is child 8; the tree test looks these two up by
    // number.
    inside (p).score.parts[0][0] = factory[5];
    inside (p).score.parts[3][1] = { "MY THUD", "MINE", makeIdeal (Ideal::bar, 123.4f) };
    inside (p).score.parts[4][0] = { "GHOST", "ANALYSED", makeIdeal (Ideal::skin, 77.0f) };
    inside (p).score.parts[7][1] = factory.back();
    inside (p).score.pattern = busyPattern();

    // These four differ from what a state without MIDI settings gives (channel 0, out channel 1,
    // program changes on, thru off), so a setting lost on the way shows up in a comparison.
    p.setMidiChannel (7);
    inside (p).midiOutChannel = 12;
    p.setProgramChangePicksPresets (false);
    inside (p).midiThru = true;

    // Two of the eight slots are filled and the rest stay empty, so a round trip must keep the
    // gaps too. Slot 0 is left out because a restored state may not have a shore there. The value
    // 0.123456 has the six digits the text can hold, so it returns exactly.
    VelkMorvastProcessor::Shores shores;
    VelkMorvastProcessor::Shore a { "FIRST", defaultValues() };
    a.values[1] = 0.25f;
    a.values[padIndex (2, PadParam::level)] = 0.123456f;
    VelkMorvastProcessor::Shore b { "LAST", defaultValues() };
    b.values[seqRate] = 3.0f;
    shores[2] = a;
    shores[7] = b;
    inside (p).putShores (shores);
}

// Turns the pad's settings into one string, so that two processors can be compared on the whole
// tree at once.
juce::String padXml (VelkMorvastProcessor& p)
{
    return p.getPadEngine().padTree().createXml()->toString();
}

// Compares the part data through its text form, the form in which it is saved. The trace names the
// slot as pad/body, such as 3/1, and the checks go on after a mismatch, so one run lists the slots
// that differ.
void expectSameParts (const VelkMorvastProcessor::Score& a, const VelkMorvastProcessor::Score& b)
{
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
        {
            SCOPED_TRACE (juce::String (pad) + "/" + juce::String (body));
            EXPECT_EQ (a.parts[pad][body].name, b.parts[pad][body].name);
            EXPECT_EQ (a.parts[pad][body].kind, b.parts[pad][body].kind);
            EXPECT_EQ (toText (a.parts[pad][body].part), toText (b.parts[pad][body].part));
        }
}

// Every value a state can set stays in its range and finite, whatever was read.
void expectSane (VelkMorvastProcessor& p)
{
    // The assertions below end only this helper. A caller that loops must ask for a fatal failure
    // itself, as the mutation test does. Host values are checked first in their 0 to 1 form, then
    // the table's parameters in their own ranges.
    for (auto* param : p.getParameters())
    {
        const float v = param->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << param->getName (40);
    }
    for (int i = 0; i < numParams; ++i)
    {
        const float raw = p.rawValue (i);
        const auto& spec = getParamSpec (i);
        ASSERT_TRUE (std::isfinite (raw) && raw >= spec.min && raw <= spec.max) << spec.id;
    }
    ASSERT_TRUE (p.getScore().selectedPad >= 0 && p.getScore().selectedPad < numPads);
    // A NaN fails these comparisons as well, since no comparison with NaN other than != is true; a
    // separate finite check is not needed. For a position, -1 means that the step has none, so
    // that single value is allowed below 0.
    const auto& pattern = p.getScore().pattern;
    for (int r = 0; r < Pattern::numRows; ++r)
    {
        ASSERT_TRUE (pattern.rowLength[r] >= 1 && pattern.rowLength[r] <= 16);
        for (int s = 0; s < Pattern::numSteps; ++s)
        {
            ASSERT_TRUE (pattern.velocity[r][s] >= 0.0f && pattern.velocity[r][s] <= 1.0f);
            ASSERT_TRUE (pattern.position[r][s] == -1.0f || (pattern.position[r][s] >= 0.0f && pattern.position[r][s] <= 1.0f));
            ASSERT_TRUE (pattern.chance[r][s] >= 0.0f && pattern.chance[r][s] <= 1.0f);
            ASSERT_TRUE (pattern.pitch[r][s] >= -12.0f && pattern.pitch[r][s] <= 12.0f);
        }
    }
    for (const auto& shore : p.getShores())
        if (shore.has_value())
            for (int i = 0; i < numParams; ++i)
            {
                const auto& spec = getParamSpec (i);
                ASSERT_TRUE (shore->values[(size_t) i] >= spec.min && shore->values[(size_t) i] <= spec.max) << spec.id;
            }
    ASSERT_FALSE (p.getShores()[0].has_value());
    ASSERT_TRUE (p.getMidiChannel() >= 0 && p.getMidiChannel() <= 16);
    ASSERT_TRUE (inside (p).midiOutChannel >= 1 && inside (p).midiOutChannel <= 16);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The "steps" text

TEST (StateTreeText, PatternWritesTheDocumentedForm)
{
    // Even an empty pattern writes its eight row lengths after the bar. The second bar is left out
    // as long as there is no chance or pitch to write.
    EXPECT_EQ (patternToText (Pattern()), "|16,16,16,16,16,16,16,16");

    // Step tokens read row.step=velocity, lane tokens row.step~chance^pitch. Step 0.3 has no
    // velocity and so appears only in the lane part, with both of its values.
    Pattern p;
    p.velocity[0][0] = 0.95f;
    p.velocity[2][4] = 0.72f;
    p.rowLength[2] = 12;
    p.chance[0][3] = 0.5f;
    p.pitch[0][3] = -5.0f;
    EXPECT_EQ (patternToText (p), "0.0=0.950 2.4=0.720|16,16,12,16,16,16,16,16|0.3~0.500^-5.00");

    // A position of 0 is a real position and is written as @0.000. Only -1 leaves the @ part out,
    // so the writer must not treat 0 as absent.
    p.position[2][4] = 0.25f;
    p.position[0][0] = 0.0f;
    EXPECT_EQ (patternToText (p), "0.0=0.950@0.000 2.4=0.720@0.250|16,16,12,16,16,16,16,16|0.3~0.500^-5.00");

    // A lane token carries both values even when one is at its default, hence the ^0.00 beside a
    // chance of 0.25.
    Pattern silentLane;
    silentLane.chance[1][2] = 0.25f;   // no step sounds, yet the lane is kept
    EXPECT_EQ (patternToText (silentLane), "|16,16,16,16,16,16,16,16|1.2~0.250^0.00");
    EXPECT_EQ (patternFromText (patternToText (silentLane)), silentLane);
}

TEST (StateTreeText, PatternRoundTripsAtTheWrittenPrecision)
{
    EXPECT_EQ (patternFromText (patternToText (busyPattern())), busyPattern());

    // The fixed seed makes a failure repeatable. Values are drawn on the grid the text can
    // express: thousandths from 0 to 1, and hundredths from -12.00 to 12.00 for the pitch, both
    // ends included. Dividing two whole numbers gives the float nearest to that decimal, so exact
    // equality after reading is a fair demand.
    juce::Random random (11);
    for (int n = 0; n < 50; ++n)
    {
        // About half of the values stay at their defaults, so tokens with and without a position,
        // and lanes with gaps, are mixed within one pattern.
        Pattern p;
        for (int r = 0; r < 8; ++r)
        {
            p.rowLength[r] = 1 + random.nextInt (16);
            for (int s = 0; s < 16; ++s)
            {
                p.velocity[r][s] = random.nextBool() ? 0.0f : (float) random.nextInt (1001) / 1000.0f;
                p.position[r][s] = random.nextBool() ? -1.0f : (float) random.nextInt (1001) / 1000.0f;
                p.chance[r][s] = random.nextBool() ? 1.0f : (float) random.nextInt (1001) / 1000.0f;
                p.pitch[r][s] = random.nextBool() ? 0.0f : (float) (random.nextInt (2401) - 1200) / 100.0f;
            }
        }
        // A silent step keeps no position: its token is not written.
        for (int r = 0; r < 8; ++r)
            for (int s = 0; s < 16; ++s)
                if (p.velocity[r][s] == 0.0f)
                    p.position[r][s] = -1.0f;
        ASSERT_EQ (patternFromText (patternToText (p)), p) << patternToText (p);
    }
}

TEST (StateTreeText, PatternReadsLenientlyAndClamps)
{
    struct Case { const char* text; int row, step; float velocity, position, chance, pitch; };
    // Finite numbers are clamped: a velocity of 2 becomes 1, a pitch of -20 becomes -12, and a
    // chance of -0.5e1, which is -5, becomes 0. Text that is no number and numbers that are not
    // finite read as 0, so 1e999 gives a silent step and not a full one. An @ with a bad number
    // behind it still sets a position, namely 0 instead of -1. The lengths between the bars may be
    // empty.
    const Case cases[] = {
        { "0.0=2", 0, 0, 1.0f, -1.0f, 1.0f, 0.0f },
        { "1.3=0.5@1.7", 1, 3, 0.5f, 1.0f, 1.0f, 0.0f },
        { "1.3=0.5@-4", 1, 3, 0.5f, 0.0f, 1.0f, 0.0f },
        { " 1.3=x", 1, 3, 0.0f, -1.0f, 1.0f, 0.0f },
        { "2.2=nan@inf", 2, 2, 0.0f, 0.0f, 1.0f, 0.0f },
        { "2.2=1e999", 2, 2, 0.0f, -1.0f, 1.0f, 0.0f },
        { "2.2=-1e999", 2, 2, 0.0f, -1.0f, 1.0f, 0.0f },
        { "|16|3.2~0.5", 3, 2, 0.0f, -1.0f, 0.5f, 0.0f },
        { "||3.2~0.5^-20.00", 3, 2, 0.0f, -1.0f, 0.5f, -12.0f },
        { "||3.2~0.5^7.5", 3, 2, 0.0f, -1.0f, 0.5f, 7.5f },
        { "||3.2~NaN^Infinity", 3, 2, 0.0f, -1.0f, 0.0f, 0.0f },
        { "||3.2~-0.5e1^1e-400", 3, 2, 0.0f, -1.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto p = patternFromText (c.text);
        EXPECT_EQ (p.velocity[c.row][c.step], c.velocity);
        EXPECT_EQ (p.position[c.row][c.step], c.position);
        EXPECT_EQ (p.chance[c.row][c.step], c.chance);
        EXPECT_EQ (p.pitch[c.row][c.step], c.pitch);
    }

    // Out-of-range rows and steps, lane tokens without "~" and garbage are skipped.
    for (const char* skipped : { "8.0=1 0.16=1 -1.0=1 0.-1=1", "||8.0~0.5 0.16~0.5 0.1", "garbage||^^ .. x", "",
                                 "|||||", "99999999999999999999999.0=1", "0.99999999999999999999999=1" })
    {
        SCOPED_TRACE (skipped);
        // The whole pattern must equal the default, so a skipped token may not leak into another
        // cell. The two very long numbers matter here: wrapped around in an integer they could
        // land on a valid row or step.
        EXPECT_EQ (patternFromText (skipped), Pattern());
    }

    // Lengths are clamped to 1 to 16, so 0 and -3 both give 1 and 20 gives 16. Rows the list does
    // not reach keep 16.
    const auto lengths = patternFromText ("|0,20,-3");
    EXPECT_EQ (lengths.rowLength[0], 1);
    EXPECT_EQ (lengths.rowLength[1], 16);
    EXPECT_EQ (lengths.rowLength[2], 1);
    for (int r = 3; r < 8; ++r)
        EXPECT_EQ (lengths.rowLength[r], 16);

    // The first eight entries count and the surplus is dropped: row 7 gets 8, not 9 or 10.
    const auto tooMany = patternFromText ("|1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ (tooMany.rowLength[7], 8);

    const auto noBar = patternFromText ("0.1=0.5 3.4=0.25");   // step tokens only; lengths stay 16
    EXPECT_EQ (noBar.velocity[0][1], 0.5f);
    EXPECT_EQ (noBar.velocity[3][4], 0.25f);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ (noBar.rowLength[r], 16);
}

TEST (StateTreeText, NumbersReadLeniently)
{
    // Leading spaces and a sign are accepted and reading stops at the first character that is no
    // digit. Without a digit at the start the result is 0, not an error.
    EXPECT_EQ (leadingInteger ("  -42abc"), -42);
    EXPECT_EQ (leadingInteger ("+7"), 7);
    EXPECT_EQ (leadingInteger ("x1"), 0);
    EXPECT_EQ (leadingInteger (""), 0);
    EXPECT_GT (leadingInteger ("99999999999999999999999999999"), 1000000000000LL);   // saturates, no overflow
    EXPECT_LT (leadingInteger ("-99999999999999999999999999999"), -1000000000000LL);

    // An exponent counts only if digits follow, so "3e" is 3. Text without a number gives 0, while
    // a number that is not finite gives no value at all; callers use that difference to choose
    // between 0 and a default.
    EXPECT_EQ (leadingDecimal (" 1.5e2xyz"), 150.0);
    EXPECT_EQ (leadingDecimal ("-.25"), -0.25);
    EXPECT_EQ (leadingDecimal ("3e"), 3.0);
    EXPECT_EQ (leadingDecimal ("."), 0.0);
    EXPECT_EQ (leadingDecimal ("abc"), 0.0);
    for (const char* notFinite : { "nan", "-inf", "INF", "Infinity", "1e400", "-1e99999999999999" })
        EXPECT_FALSE (leadingDecimal (notFinite).has_value()) << notFinite;

    // The arguments after the value are the default, the lowest and the highest result. The
    // default applies if the property is missing or not finite; a number out of range goes to the
    // nearer end, so "9" gives 7.
    EXPECT_EQ (readIntProperty (juce::var(), 3, 0, 7), 3);
    EXPECT_EQ (readIntProperty ("9", 0, 0, 7), 7);
    EXPECT_EQ (readIntProperty ("-99999999999999999999", 0, 0, 7), 0);
    EXPECT_EQ (readIntProperty (std::nan (""), 4, 0, 7), 4);
    // Spaces and case do not matter, and a number other than 0 counts as true. A property that is
    // present but says something else, even an empty text, is false although the default is true;
    // only a missing one takes the default.
    EXPECT_TRUE (readBoolProperty (" yes ", false));
    EXPECT_TRUE (readBoolProperty ("TRUE", false));
    EXPECT_TRUE (readBoolProperty ("2", false));
    EXPECT_FALSE (readBoolProperty ("no", true));
    EXPECT_FALSE (readBoolProperty ("", true));
    EXPECT_TRUE (readBoolProperty (juce::var(), true));
}

TEST (StateTreeText, ShoreValuesUseSixDigitsAndReadBackClamped)
{
    // The three values show the number format: 1 without decimals, 0.00001 in exponent form and
    // 0.123456789 rounded to six digits.
    auto values = defaultValues();
    values[0] = 1.0f;
    values[1] = 0.00001f;
    values[2] = 0.123456789f;
    const auto text = shoreValuesToText (values);
    EXPECT_TRUE (text.startsWith (getParamSpec (0).id + "=1 " + getParamSpec (1).id + "=1e-05 " + getParamSpec (2).id
                                  + "=0.123457 "));
    EXPECT_FALSE (text.contains (getParamSpec (tempo).id + "="));   // tempo and VAIVÉN are never written
    // One token for each index below tempo: the count would be off if a parameter from tempo
    // onwards were written or an earlier one left out.
    EXPECT_EQ (juce::StringArray::fromTokens (text, " ", "").size(), tempo);

    // 1e-05 comes back as the very same float. The third value lost digits in the text, so it is
    // compared with the rounded number.
    const auto back = shoreValuesFromText (text);
    EXPECT_EQ (back[1], 0.00001f);
    EXPECT_FLOAT_EQ (back[2], 0.123457f);

    const auto& level = getParamSpec (1);
    const auto& size = getParamSpec (padIndex (0, PadParam::aSize));
    // Besides bad numbers, the text holds an unknown name and a token without a name, which must
    // be skipped without disturbing their neighbours. Numbers that are not finite give the
    // parameter's default here, unlike in a pattern, where they read as 0: -1e999 is not taken as
    // the minimum, but -500 is.
    const auto odd = shoreValuesFromText (level.id + "=7 " + size.id + "=nan nobody=0.5 " + getParamSpec (2).id
                                          + "=-1e999  =3 " + getParamSpec (3).id + "=-500");
    EXPECT_EQ (odd[1], level.max);                                              // clamped
    EXPECT_EQ (odd[(size_t) padIndex (0, PadParam::aSize)], size.defaultValue); // NaN: default
    EXPECT_EQ (odd[2], getParamSpec (2).defaultValue);                          // infinite: default
    EXPECT_EQ (odd[3], getParamSpec (3).min);
    EXPECT_EQ (odd[5], getParamSpec (5).defaultValue);                          // not named: default
}

// ---------------------------------------------------------------------------------------------
// The state tree

TEST (StateTree, MakesPartsPatternAndNamesInOrder)
{
    auto p = makeProcessor();
    makeBusySound (*p);
    // This tree ends with PATTERN. The MIDI settings and the shores are not in it yet; they follow
    // only in the full block, as the test of the binary format shows.
    const auto tree = inside (*p).makeStateTree();

    EXPECT_TRUE (tree.hasType ("VELK_MORVAST"));
    EXPECT_EQ (tree["presetName"].toString(), "MY SOUND");
    EXPECT_EQ (tree["version"].toString(), "0.4.2");
    EXPECT_EQ ((int) tree["selectedPad"], 5);
    EXPECT_EQ (tree.getNumChildren(), VelkMorvastProcessor::numTargets + 3);   // PARAMs, PAD, PARTS, PATTERN
    EXPECT_TRUE (tree.getChild (tree.getNumChildren() - 2).hasType ("PARTS"));
    EXPECT_TRUE (tree.getChild (tree.getNumChildren() - 1).hasType ("PATTERN"));
    EXPECT_EQ (tree.getChildWithName ("PATTERN")["steps"].toString(), patternToText (busyPattern()));

    // There is a child for both bodies of each of the eight pads, filled or not, in the order pad
    // 0 body 0, pad 0 body 1, pad 1 body 0 and so on.
    const auto parts = tree.getChildWithName ("PARTS");
    ASSERT_EQ (parts.getNumChildren(), 16);
    for (int i = 0; i < 16; ++i)
    {
        const auto part = parts.getChild (i);
        EXPECT_EQ ((int) part["pad"], i / 2);
        EXPECT_EQ ((int) part["body"], i % 2);
    }
    EXPECT_FALSE (parts.getChild (0).hasProperty ("part"));   // a factory part goes by name
    EXPECT_TRUE (parts.getChild (7).hasProperty ("part"));    // MINE
    EXPECT_TRUE (parts.getChild (8).hasProperty ("part"));    // no factory part of that name

    // A MINE part keeps its data even under a factory part's name.
    inside (*p).score.parts[1][0] = { "BAR", "MINE", makeIdeal (Ideal::bar, 300.0f) };
    // Child 2 is pad 1, body 0. The kind decides here: saved by name alone, this part would come
    // back as the factory's BAR and the user's own data would be lost.
    EXPECT_TRUE (inside (*p).makeStateTree().getChildWithName ("PARTS").getChild (2).hasProperty ("part"));
}

TEST (StateTree, FullStateSurvivesGetAndSetExactly)
{
    auto a = makeProcessor();
    makeBusySound (*a);
    const auto block = stateOf (*a);

    auto b = makeProcessor();
    // Gives the target a sound, a program number and an undo history of its own. The restore must
    // replace the first, leave the second alone and empty the third, and none of that would show
    // on a fresh processor.
    b->loadFactoryPreset (3);
    ASSERT_TRUE (b->getUndoManager().canUndo());
    setState (*b, block);

    // Exact equality holds because makeBusySound put the parameters on values they can hold; a raw
    // value between two steps would come back snapped.
    for (int i = 0; i < a->getParameters().size(); ++i)
        EXPECT_EQ (a->getParameters()[i]->getValue(), b->getParameters()[i]->getValue()) << i;
    EXPECT_EQ (padXml (*a), padXml (*b));
    EXPECT_EQ (b->getPadEngine().templateName(), velk::pad::padTemplates()[9].name);

    EXPECT_EQ (b->getScore().presetName, "MY SOUND");
    EXPECT_EQ (b->getScore().kitName, "A KIT");
    EXPECT_EQ (b->getScore().sequenceName, "A SEQUENCE");
    EXPECT_EQ (b->getScore().selectedPad, 5);
    EXPECT_EQ (b->getScore().currentProgram, 3);   // neither saved nor restored
    expectSameParts (a->getScore(), b->getScore());
    EXPECT_EQ (b->getScore().parts[4][0].kind, "ANALYSED");
    EXPECT_EQ (b->getScore().pattern, busyPattern());

    EXPECT_EQ (b->getMidiChannel(), 7);
    EXPECT_EQ (inside (*b).midiOutChannel.load(), 12);
    EXPECT_FALSE (b->programChangePicksPresets());
    EXPECT_TRUE (inside (*b).midiThru.load());

    for (int k = 0; k < 8; ++k)
    {
        // Which slots are empty must match first, and being an assertion it also guards the access
        // to the second processor's shore below.
        ASSERT_EQ (a->getShores()[(size_t) k].has_value(), b->getShores()[(size_t) k].has_value()) << k;
        if (a->getShores()[(size_t) k].has_value())
        {
            EXPECT_EQ (a->getShores()[(size_t) k]->name, b->getShores()[(size_t) k]->name);
            // Stops at tempo, as the text of a shore holds no values from that index on.
            for (int i = 0; i < tempo; ++i)
                EXPECT_EQ (a->getShores()[(size_t) k]->values[(size_t) i], b->getShores()[(size_t) k]->values[(size_t) i]) << i;
        }
    }

    // Undo steps taken before the restore belong to a sound that is gone; applying one would mix
    // it into the restored sound.
    EXPECT_FALSE (b->getUndoManager().canUndo());
    EXPECT_FALSE (b->getUndoManager().canRedo());

    // The restored sound writes the very same block again.
    EXPECT_EQ (stateOf (*b), block);
}

TEST (StateTree, BlockIsTheFrameworksBinaryXmlOnOneLine)
{
    auto p = makeProcessor();
    makeBusySound (*p);
    // Line breaks, quotes and markup characters in a name would break the one-line text or the XML
    // if written as they are, so the name has to come back from their escaped form.
    inside (*p).score.presetName = "TWO\nLINES\r\nAND \"QUOTES\" <&>";
    const auto block = stateOf (*p);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field leaves out the 8 header bytes and the closing zero, hence the 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VELK_MORVAST "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // The plug-in state's own children follow PARTS and PATTERN in order.
    const auto tree = juce::ValueTree::fromXml (text);
    const int n = tree.getNumChildren();
    EXPECT_TRUE (tree.getChild (n - 2).hasType ("MIDI_SETTINGS"));
    EXPECT_TRUE (tree.getChild (n - 1).hasType ("VAIVEN"));
    // Only filled slots are written: makeBusySound sets two of the eight shores.
    EXPECT_EQ (tree.getChild (n - 1).getNumChildren(), 2);

    auto q = makeProcessor();
    setState (*q, block);
    EXPECT_EQ (q->getScore().presetName, p->getScore().presetName);
}

TEST (StateTree, ReadScoreTreeFallsBackPartByPart)
{
    auto p = makeProcessor();
    const auto& factory = getFactoryParts();
    // A negative index means that there is no such part. The test needs BAR to exist, as it serves
    // below as the name to fall back on.
    const auto bar = findFactoryPart ("BAR");
    ASSERT_GE (bar, 0);

    juce::ValueTree tree ("VELK_MORVAST");
    juce::ValueTree parts ("PARTS");
    // Passes numbers as text, the way they arrive from parsed XML, so the reader's conversion is
    // tested along with its fallbacks.
    const auto addPart = [&parts] (std::initializer_list<std::pair<const char*, juce::var>> props) {
        juce::ValueTree part ("WHATEVER");   // any tag counts
        for (const auto& [key, value] : props)
            part.setProperty (key, value, nullptr);
        parts.appendChild (part, nullptr);
    };
    // A body other than 0 means the second one, so "2" here and "-1" further down both land in
    // [pad][1]. The kind OLD is not kept: a part found by name takes the factory's kind.
    addPart ({ { "pad", "2" }, { "body", "2" }, { "name", "BAR" }, { "kind", "OLD" } });            // B, factory by name
    addPart ({ { "body", "0" }, { "name", "BAR" } });                                              // no pad: skipped
    addPart ({ { "pad", "8" }, { "name", "BAR" } });                                               // out of range
    // Broken data falls back in two steps: to the factory part of the same name if there is one,
    // as for pad 3, and otherwise to the first factory part, as here.
    addPart ({ { "pad", "1" }, { "name", "NOT A PART" }, { "kind", "MINE" }, { "part", "v1;x" } }); // broken: first factory
    addPart ({ { "pad", "3" }, { "name", "BAR" }, { "kind", "MINE" }, { "part", "v2;broken" } });   // broken: factory of name
    addPart ({ { "pad", "4" }, { "body", "-1" }, { "name", "OWN" }, { "kind", "MINE" },
               { "part", toText (makeIdeal (Ideal::tube, 99.0f)) } });
    addPart ({ { "pad", "5" }, { "name", "BAR" } });
    addPart ({ { "pad", "5" }, { "name", "BELL" } });                                              // later wins
    tree.appendChild (parts, nullptr);
    tree.setProperty ("kitName", "K", nullptr);

    // These are set so that the two treatments of a missing property can be told apart: the preset
    // name and the selected pad stay as they were, while the sequence name and the pattern are
    // reset.
    inside (*p).score.presetName = "KEEP";
    inside (*p).score.selectedPad = 6;
    inside (*p).score.sequenceName = "GONE";
    inside (*p).score.pattern.velocity[0][0] = 1.0f;
    inside (*p).readScoreTree (tree);

    EXPECT_EQ (p->getScore().presetName, "KEEP");
    EXPECT_EQ (p->getScore().selectedPad, 6);
    EXPECT_EQ (p->getScore().kitName, "K");
    EXPECT_EQ (p->getScore().sequenceName, "");
    EXPECT_EQ (p->getScore().pattern, Pattern());   // no PATTERN child: the default

    EXPECT_EQ (p->getScore().parts[2][1].name, "BAR");
    EXPECT_EQ (p->getScore().parts[2][1].kind, factory[(size_t) bar].kind);
    // Slots without a usable entry hold the first factory part. Pad 0 shows that the entry without
    // a pad was dropped and not read as pad 0.
    EXPECT_EQ (p->getScore().parts[2][0].name, factory[0].name);
    EXPECT_EQ (p->getScore().parts[0][0].name, factory[0].name);
    EXPECT_EQ (p->getScore().parts[1][0].name, factory[0].name);
    EXPECT_EQ (p->getScore().parts[3][0].name, "BAR");
    EXPECT_EQ (p->getScore().parts[4][1].name, "OWN");
    EXPECT_EQ (p->getScore().parts[4][1].kind, "MINE");
    EXPECT_EQ (toText (p->getScore().parts[4][1].part), toText (makeIdeal (Ideal::tube, 99.0f)));
    EXPECT_EQ (p->getScore().parts[5][0].name, "BELL");
}

TEST (StateTree, ReadingTakesDefaultsAndClamps)
{
    auto p = makeProcessor();
    const auto& level = getParamSpec (padIndex (0, PadParam::level));
    const auto& modes = getParamSpec (padIndex (1, PadParam::aModes));
    const auto& striker = getParamSpec (padIndex (2, PadParam::striker));
    const auto& tune = getParamSpec (padIndex (3, PadParam::tune));

    // Each entry breaks a different rule. A parameter value that is not finite or missing means
    // the default, while 1e30 is clamped. Shores need the tag SHORE and an index from 1 to 7, so
    // 0, 8, a missing index and the tag OTHER are skipped; the second entry for index 4 replaces
    // the first. The MIDI settings leave out the program change switch on purpose.
    const juce::String text =
        "<VELK_MORVAST selectedPad=\"9\">"
        "<PARAM id=\"" + level.id + "\" value=\"nan\"/>"
        "<PARAM id=\"" + modes.id + "\" value=\"1e30\"/>"
        "<PARAM id=\"" + striker.id + "\" value=\"-inf\"/>"
        "<PARAM id=\"" + tune.id + "\"/>"
        "<PARAM id=\"nobody\" value=\"3\"/>"
        "<VAIVEN><SHORE index=\"0\" values=\"\"/><SHORE index=\"8\"/><SHORE name=\"x\"/>"
        "<OTHER index=\"3\"/><SHORE index=\"4\" name=\"A\" values=\"" + level.id + "=9\"/>"
        "<SHORE index=\"4\" name=\"B\" values=\"" + level.id + "=0.5\"/></VAIVEN>"
        "<MIDI_SETTINGS channel=\"99\" outChannel=\"0\" thru=\"yes\"/>"
        "</VELK_MORVAST>";

    // Moves the parameters away first. Otherwise a value that the restore never touched could pass
    // for one that was set to its default.
    for (auto* param : p->getParameters())
        param->setValueNotifyingHost (0.77f);
    setState (*p, blockOf (text));
    expectSane (*p);

    EXPECT_EQ (p->getScore().presetName, "INIT");
    EXPECT_EQ (p->getScore().selectedPad, 7);
    EXPECT_EQ (p->rawValue (padIndex (0, PadParam::level)), level.defaultValue);
    EXPECT_EQ (p->rawValue (padIndex (1, PadParam::aModes)), modes.max);
    EXPECT_EQ (p->rawValue (padIndex (2, PadParam::striker)), striker.defaultValue);
    EXPECT_EQ (p->rawValue (padIndex (3, PadParam::tune)), tune.defaultValue);

    for (int k : { 0, 1, 2, 3, 5, 6, 7 })
        EXPECT_FALSE (p->getShores()[(size_t) k].has_value()) << k;
    ASSERT_TRUE (p->getShores()[4].has_value());
    EXPECT_EQ (p->getShores()[4]->name, "B");
    EXPECT_EQ (p->getShores()[4]->values[(size_t) padIndex (0, PadParam::level)], 0.5f);

    EXPECT_EQ (p->getMidiChannel(), 16);
    EXPECT_EQ (inside (*p).midiOutChannel.load(), 1);
    EXPECT_TRUE (inside (*p).midiThru.load());
    EXPECT_TRUE (p->programChangePicksPresets());

    // A root without children is still a valid state and resets what the previous one set: MIDI
    // settings and shores return to their defaults instead of staying. The selected pad is clamped
    // from below here, after 9 was clamped to 7 above.
    setState (*p, blockOf ("<VELK_MORVAST selectedPad=\"-1\"/>"));
    EXPECT_EQ (p->getScore().selectedPad, 0);
    EXPECT_EQ (p->getMidiChannel(), 0);
    EXPECT_EQ (inside (*p).midiOutChannel.load(), 1);
    EXPECT_FALSE (inside (*p).midiThru.load());
    EXPECT_TRUE (p->programChangePicksPresets());
    for (const auto& shore : p->getShores())
        EXPECT_FALSE (shore.has_value());
}

TEST (StateTree, ForeignOrBrokenBlocksChangeNothing)
{
    auto p = makeProcessor();
    makeBusySound (*p);
    p->setStep (1, 1, 0.5f);   // something to undo
    const auto before = stateOf (*p);

    // The replacement renames the root's opening and closing tags and so stays well-formed XML.
    // The assertion makes sure that the known children are still inside, so the root's name alone
    // is what gets the block refused.
    const auto good = textOf (before);
    const auto foreign = good.replace ("VELK_MORVAST", "SOMETHING_ELSE");
    ASSERT_TRUE (foreign.contains ("MIDI_SETTINGS") && foreign.contains ("SHORE"));

    // Each copy is a good block with one fault in its header: one bit of the magic flipped, then
    // the second 32-bit word, the length, set to 0 or to a value that is negative as a signed int.
    // The last is cut to the bare header with no text behind it.
    juce::MemoryBlock wrongMagic = blockOf (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    juce::MemoryBlock zeroLength = blockOf (good);
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    juce::MemoryBlock negativeLength = blockOf (good);
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;
    juce::MemoryBlock eightBytes = blockOf (good);
    eightBytes.setSize (8);

    // Deep nesting would run the parser out of stack; huge text is refused before parsing.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    // The filler alone has as many bytes as the limit allows, so the markup around it pushes the
    // text over.
    juce::String huge = "<VELK_MORVAST presetName=\"";
    huge << juce::String::repeatedString ("x", (int) maxStateTextBytes) << "\"/>";

    // A multi-byte character cut off by the block's end.
    const char cut[] = "<VELK_MORVAST presetName=\"\xc3\xa9\xf0";
    juce::MemoryBlock cutCharacter;
    // The header claims 255 bytes of text but only 29 follow. They end in 0xf0, which starts a
    // four-byte character, so a reader that trusts either the length or that lead byte would run
    // past the block.
    cutCharacter.append ("\x56\x43\x32\x21\xff\x00\x00\x00", 8);
    cutCharacter.append (cut, sizeof (cut) - 1);   // the length says more; the block ends inside a character

    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks = {
        { "foreign root", blockOf (foreign) },
        { "not xml", blockOf ("this is not xml") },
        { "empty text", blockOf ("") },
        { "truncated", blockOf (good.substring (0, good.length() / 2)) },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "eight bytes", eightBytes },
        { "too deep", blockOf ("<VELK_MORVAST>" + deep) },
        { "too large", blockOf (huge) },
        { "cut character", cutCharacter },
    };
    // One processor takes the blocks in turn, so damage from one would also show in those after
    // it. The undo history has to survive as well: a refused block must not clear it the way a
    // restore does.
    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        setState (*p, block);
        EXPECT_EQ (stateOf (*p), before);
        EXPECT_TRUE (p->getUndoManager().canUndo());
    }

    // A null pointer or a size of 0 or less must be turned away before the data is looked at; the
    // last two calls pass a valid pointer with a useless size.
    p->setStateInformation (nullptr, 0);
    p->setStateInformation (before.getData(), 0);
    p->setStateInformation (before.getData(), -5);
    EXPECT_EQ (stateOf (*p), before);

    // Invalid UTF-8 inside an otherwise good block.
    juce::MemoryBlock invalid = before;
    // Offset 60 lies past the 8-byte header, within the text, and the byte 0xff occurs nowhere in
    // valid UTF-8.
    static_cast<unsigned char*> (invalid.getData())[60] = 0xff;
    setState (*p, invalid);
    EXPECT_EQ (stateOf (*p), before);
}

// XML that froze or crashed the framework's parser changes nothing.
TEST (StateTree, HostileXmlChangesNothing)
{
    // The texts are built around a root with the right name, so they are not refused merely as
    // foreign. The preset name HOSTILE would show up if even the opening tag had been taken in.
    auto p = makeProcessor();
    makeBusySound (*p);
    const auto before = stateOf (*p);
    for (const auto& [name, text] : velk::test::hostileXmlTexts ("<VELK_MORVAST presetName=\"HOSTILE\">", "VELK_MORVAST"))
    {
        SCOPED_TRACE (name);
        setState (*p, blockOf (text));
        EXPECT_EQ (stateOf (*p), before);
        EXPECT_EQ (p->getScore().presetName, "MY SOUND");
    }
}

// Numbers of a state block are read by the project's own reader: an exponent too long for an int reads
// as missing, never as the 10 the framework's number reader made of it. That holds for the pad's
// settings and for a parameter value in a child of any type, which the framework would read itself.
TEST (StateTree, HugeExponentsReadAsMissingNeverAsTen)
{
    const auto tempoDefault = getParamSpec (tempo).defaultValue;
    struct Case { const char* number; float size; int rate, shape; float tempo; };
    // 4294967297 is 2^32 + 1 and wraps to an exponent of 1 in 32 bits, which makes 10 of it;
    // 9e2147483648 has the first exponent beyond the largest int. These must give the defaults. A
    // huge negative exponent is a finite number, 0, and is clamped: the tempo goes to 40. Leading
    // zeros do not make an exponent too long, so 1e0000000001 is 10, which gives size 1, rate 10
    // and again tempo 40.
    const Case cases[] = {
        { "1e4294967297",   velk::pad::defaultDriveSize, 2, 0, tempoDefault },
        { "1e4294967296",   velk::pad::defaultDriveSize, 2, 0, tempoDefault },
        { "+1e+4294967297", velk::pad::defaultDriveSize, 2, 0, tempoDefault },
        { "-1e4294967297",  velk::pad::defaultDriveSize, 2, 0, tempoDefault },
        { "9e2147483648",   velk::pad::defaultDriveSize, 2, 0, tempoDefault },
        { "1e-4294967297",  0.0f, 0, 0, 40.0f },
        { "1e0000000001",   1.0f, 10, 10, 40.0f },
        { "6e1",            1.0f, 60, 60, 60.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        // A new processor per case keeps the settings of the case before from passing for
        // defaults.
        auto p = makeProcessor();
        const auto xml = parseStateXml (textOf (stateOf (*p)));
        ASSERT_NE (xml, nullptr);
        auto* pad = xml->getChildByName ("PAD");
        ASSERT_NE (pad, nullptr);
        for (const char* name : { "size", "rate", "shape" })
            pad->setAttribute (name, c.number);
        // The child has the id of the tempo under a tag that the plug-in does not write. It is
        // read nonetheless, as the last case shows by expecting a tempo of 60, so its number needs
        // the same care as one in a PARAM.
        auto* other = xml->createNewChildElement ("OTHER");
        other->setAttribute ("id", getParamSpec (tempo).id);
        other->setAttribute ("value", c.number);

        setState (*p, blockOf (xml->toString()));
        EXPECT_EQ (p->getPadEngine().driveSize(), c.size);
        EXPECT_EQ (p->getPadEngine().driveRate(), c.rate);
        EXPECT_EQ (p->getPadEngine().driveShape(), c.shape);
        auto* param = p->getValueTreeState().getParameter (getParamSpec (tempo).id);
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), c.tempo);
    }
}

TEST (StateTree, LengthBeyondTheBlockReadsWhatIsThere)
{
    auto a = makeProcessor();
    makeBusySound (*a);
    auto block = stateOf (*a);
    // The largest length that is still positive as a signed int. Reading must stop at the block's
    // end, and since the whole text is there, the sound is restored rather than refused.
    static_cast<juce::uint32*> (block.getData())[1] = 0x7fffffffu;

    auto b = makeProcessor();
    setState (*b, block);
    EXPECT_EQ (b->getScore().presetName, "MY SOUND");
}

TEST (StateTree, RandomMutationsOfARealBlockNeverBreakTheState)
{
    auto source = makeProcessor();
    makeBusySound (*source);
    const auto original = stateOf (*source);
    const auto text = textOf (original);

    // Replacements for kind 2: numbers that are not finite, too large or too small for their type,
    // out of range or empty, with a few valid ones among them.
    const char* const numbers[] = { "nan", "inf", "-inf", "1e999", "-1e308", "1e-320", "99999999999999999999999",
                                    "", "-0", "abc", "-1", "17", "0.5", "-99999999999" };
    // The same processor takes one mutation after another, so leftovers of accepted blocks add up.
    // The fixed seed lets the number in a failure message point to the same mutation on the next
    // run.
    auto p = makeProcessor();
    juce::Random random (20240613);
    for (int n = 0; n < 2500; ++n)
    {
        juce::MemoryBlock block;
        const int kind = random.nextInt (6);
        if (kind == 0)   // raw byte damage anywhere, header included
        {
            block = original;
            // Runs one to four times: with a start value of 1, the count drops to 0, the body runs
            // once and the next test ends the loop.
            for (int flips = 1 + random.nextInt (4); --flips >= 0;)
                static_cast<char*> (block.getData())[random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);
        }
        else if (kind == 1)   // truncated block
        {
            block = original;
            // The new size is smaller than the old one and may be 0, so cuts inside the header
            // occur too.
            block.setSize ((size_t) random.nextInt ((int) block.getSize()));
        }
        else
        {
            auto mutated = text;
            const int at = random.nextInt (mutated.length());
            const int span = random.nextInt (40);
            if (kind == 2)   // a number replaced by something odd
            {
                // Looks for the next pair of quotes from a random place. That may be a closing
                // quote and the next opening one, in which case the text between two attributes is
                // replaced. If either quote is missing, end is not greater than quote and the text
                // stays as it was.
                const int quote = mutated.indexOfChar (at, '"');
                const int end = quote < 0 ? -1 : mutated.indexOfChar (quote + 1, '"');
                if (end > quote)
                    mutated = mutated.substring (0, quote + 1) + numbers[random.nextInt (juce::numElementsInArray (numbers))]
                            + mutated.substring (end);
            }
            else if (kind == 3)
                mutated = mutated.substring (0, at) + mutated.substring (at + span);
            else if (kind == 4)
                mutated = mutated.substring (0, at) + mutated.substring (at, at + span) + mutated.substring (at);
            else
            {
                juce::String junk;
                // Codes 32 to 126, the printable ASCII characters, so quotes and angle brackets
                // turn up in the junk.
                for (int i = 0; i < span; ++i)
                    junk << juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)));
                mutated = mutated.substring (0, at) + junk + mutated.substring (at);
            }
            // Wrapping the text anew gives it a correct header, so these mutations get past the
            // header checks and reach the XML and the readers behind it.
            block = blockOf (mutated);
        }

        p->setStateInformation (block.getData(), (int) block.getSize());
        expectSane (*p);
        // A failed assertion inside expectSane returns only from there. This check ends the loop
        // at the first bad state and names the mutation that caused it.
        if (testing::Test::HasFatalFailure())
        {
            ADD_FAILURE() << "mutation " << n << " of kind " << kind;
            return;
        }
    }

    // Still a working processor: a good block restores the sound.
    setState (*p, original);
    EXPECT_EQ (stateOf (*p), original);
}

// A host may leave a parameter at a raw value between its steps (an on/off at 0.9 still reads as
// on). A restore must bring every parameter back to exactly the value it was saved with, even where
// the framework would see nothing to change.
TEST (StateTree, RestoreSetsEveryParameterExactlyToItsSavedValue)
{
    struct Case
    {
        const char* kind;
        int index;
        float savedRaw;   // what the host wrote before saving
        float laterRaw;   // what it wrote after saving: the same plain value, another raw one
    };
    // The on/off pairs lie on the same side of the switch: 0.9 and 0.6 both read as on, 0.2 and
    // 0.45 both as off. A restore that compares plain values would find nothing to do and leave
    // the later raw value standing.
    const Case cases[] = {
        { "float", output, 0.37f, 0.61f },
        { "int", padIndex (0, PadParam::aModes), 0.41f, 0.4105f },
        { "on/off", padIndex (0, PadParam::on), 0.9f, 0.6f },
        { "on/off, off", padIndex (1, PadParam::wireOn), 0.2f, 0.45f },
        { "choice", seqRate, 0.55f, 0.56f },
    };

    auto p = makeProcessor();
    for (const auto& c : cases)
        p->parameter (c.index).setValueNotifyingHost (c.savedRaw);
    // Keeps the plain values in the order of getParameters, so that the last loop can match them
    // by index. They are taken before the block, while the saved raw values are still in place.
    std::vector<float> savedPlain;
    for (auto* param : p->getParameters())
        savedPlain.push_back (dynamic_cast<juce::RangedAudioParameter*> (param)->convertFrom0to1 (param->getValue()));
    const auto block = stateOf (*p);

    for (const auto& c : cases)
        p->parameter (c.index).setValueNotifyingHost (c.laterRaw);
    setState (*p, block);

    for (const auto& c : cases)
    {
        auto* param = &p->parameter (c.index);
        // The goal is the normalised form of the saved value, not the raw number the host wrote:
        // 0.9 reads as on, and on is exactly 1, so 1 is expected and 0.9 would be wrong.
        const float exact = param->convertTo0to1 (param->convertFrom0to1 (c.savedRaw));
        EXPECT_EQ (param->getValue(), exact) << c.kind;
    }
    EXPECT_EQ (p->parameter (padIndex (0, PadParam::on)).getValue(), 1.0f);
    EXPECT_EQ (p->parameter (padIndex (1, PadParam::wireOn)).getValue(), 0.0f);

    // Every parameter, table and pad axes alike, holds the normalised form of its saved value.
    const auto& all = p->getParameters();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        EXPECT_EQ (ranged->getValue(), ranged->convertTo0to1 (savedPlain[(size_t) i])) << ranged->paramID;
    }
    // The parameters have moved from in-between raw values such as 0.9 to exact ones such as 1,
    // yet the block is the same, so saving again after a restore does not make the state drift.
    EXPECT_EQ (stateOf (*p), block);
}
