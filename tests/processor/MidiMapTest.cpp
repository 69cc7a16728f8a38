/*
 * Checks that the MIDI map binds controllers to parameters, pad axes and actions, turns controller
 * values into parameter moves, and keeps its links in an XML file. MapHost plays both threads: a
 * block goes through handleMidi, then publishMoves sets the parameters, and takePending hands over
 * one-time results such as a finished learn, an action or a program change. Hosts in a test share
 * one default map file, so a second host can read back what the first one wrote, and the fixture
 * deletes that file's folder before and after. Targets are plain ints: table parameters first,
 * then the four pad axes, then actions counted from actionBase.
 */
#include <limits>
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include "processor/MidiMap.h"
#include "processor/ParameterLayout.h"
#include "sound/ParamTable.h"
#include "support/AllocationCounter.h"
#include "support/HostileXml.h"

namespace
{
using velk::morvast::MidiMap;
namespace vm = velk::morvast;

// A bare processor that owns the real parameter layout and hands its MIDI to the map, the way the
// instrument's processor does after its channel filter.
class MapHost : public velk::test::BareProcessor
{
public:
    // The parameter state is built before the map because the map takes raw pointers to the
    // parameters it creates. The stereo output bus is enabled from the start.
    MapHost()
        : BareProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          state (*this, &undo, "VELK_MORVAST", vm::createParameterLayout())
    {
        // A parameter's position in this vector is its target number, so the order has to match
        // the one the map expects: the whole parameter table, then X, Y, Z, W. Swapping the two
        // loops would make every number below mean something else.
        std::vector<juce::RangedAudioParameter*> targets;
        for (int i = 0; i < vm::numParams; ++i)
            targets.push_back (state.getParameter (vm::getParamSpec (i).id));
        for (const char* axis : { "padX", "padY", "padZ", "padW" })
            targets.push_back (state.getParameter (axis));
        map = std::make_unique<MidiMap> (std::move (targets));
    }

    const juce::String getName() const override { return "MapHost"; }
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        // The map has to read the buffer before it is cleared two lines down.
        map->handleMidi (midi);
        audio.clear();
        midi.clear();
    }
    bool acceptsMidi() const override { return true; }

    // Undoes the numbering from the constructor: below numParams the table gives the id, above it
    // the offset picks a letter, so numParams + 2 becomes "padZ". The result is dereferenced
    // unchecked, so action targets must not be passed in.
    juce::RangedAudioParameter& param (int target) { return *state.getParameter (target < vm::numParams
        ? vm::getParamSpec (target).id : juce::String ("pad") + "XYZW"[target - vm::numParams]); }
    // Normalised value from 0 to 1, not the value in the parameter's own units.
    float value (int target) { return param (target).getValue(); }

    // One block, then the message thread's turn, which sets the parameters the controllers moved.
    void render (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> audio (2, 64);
        processBlock (audio, midi);
        map->publishMoves();
    }

    // Sends the values in a single block at rising sample positions, so the map sees them in order
    // but the parameters are set only once, after the last. Two presses of a switch in one call
    // therefore cancel out.
    void controllers (int channel, int cc, const std::vector<int>& values)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (int v : values)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, v), position++);
        render (midi);
    }

    void program (int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, number), 0);
        render (midi);
    }

    // Learns the next controller for a target and collects the result.
    MidiMap::Pending learn (int target, int channel, int cc, int value = 100)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns one.
        EXPECT_TRUE (map->armLearn (target));
        controllers (channel, cc, { value });
        // Taking the result also clears it, so a test that calls learn starts its next step with
        // nothing pending.
        return map->takePending();
    }

    // Declaration order matters: state receives the address of undo, and map holds pointers into
    // the parameters. Destruction runs in reverse, so the map goes first.
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state;
    std::unique_ptr<MidiMap> map;
};

constexpr int outputTarget = vm::output;             // a float
constexpr int padOneOn = vm::padIndex (0, vm::on);    // a switch
constexpr int playModeTarget = vm::playMode;          // a choice of two
constexpr int seqRateTarget = vm::seqRate;            // a choice of four
// Must equal vm::numParams, since the axes follow the table directly. A parameter added to the
// table shifts this and the literals 290 to 294 used further down.
constexpr int padXTarget = 290;
// Target number of an action: action (3) is NEXT PAD. Values outside 0 to 5 give numbers that the
// map has to refuse.
constexpr int action (int a) { return MidiMap::actionBase + a; }

// A failed ASSERT here returns from this function only; the calling test carries on with whatever
// is on disk.
void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text));
}

class MidiMapTest : public ::testing::Test
{
protected:
    // Removes the whole folder rather than the map file alone, because some tests put a folder or
    // a stray file in the way. It also keeps links saved by one test from reaching the next.
    void SetUp() override { host.map->defaultFile().getParentDirectory().deleteRecursively(); }
    void TearDown() override { host.map->defaultFile().getParentDirectory().deleteRecursively(); }

    MapHost host;
};

//==================================================================================================
// Learning

TEST_F (MidiMapTest, LearnBindsAndOnlyTheNextValueMovesTheTarget)
{
    host.param (outputTarget).setValueNotifyingHost (0.25f);

    const auto learned = host.learn (padXTarget, 1, 74, 100);
    EXPECT_FALSE (host.map->isLearning());
    // Channel 1 takes the first row of slots, so its slot number equals the controller number.
    EXPECT_EQ (learned.learnedSlot, 74);
    EXPECT_EQ (learned.learnedTarget, padXTarget);
    EXPECT_TRUE (learned.learnSaved);
    EXPECT_TRUE (host.map->defaultFile().existsAsFile());
    EXPECT_EQ (MidiMap::learnedStatus (MidiMap::describeTarget (learned.learnedTarget), learned.learnedSlot, true),
               "MIDI  |  PAD X  <  CC 74, CHANNEL 1");
    // The learning value was 100, which would have given 100 / 127, about 0.79, had it been
    // applied.
    EXPECT_FLOAT_EQ (host.value (padXTarget), 0.5f); // the completing value leaves the axis at its default

    host.controllers (1, 74, { 127 });
    EXPECT_FLOAT_EQ (host.value (padXTarget), 1.0f);
    host.controllers (1, 74, { 0 });
    EXPECT_FLOAT_EQ (host.value (padXTarget), 0.0f);

    // Reported once.
    EXPECT_EQ (host.map->takePending().learnedSlot, -1);
}

TEST_F (MidiMapTest, LearnOnChannelSixteenUsesTheLastRow)
{
    // Channel 16 with controller 127 is the highest pair MIDI allows, so it has to land on the
    // last slot. An off-by-one in the slot arithmetic shows here.
    const auto learned = host.learn (outputTarget, 16, 127);
    EXPECT_EQ (learned.learnedSlot, MidiMap::numSlots - 1);
    EXPECT_EQ (MidiMap::learnedStatus ("OUTPUT", learned.learnedSlot, true), "MIDI  |  OUTPUT  <  CC 127, CHANNEL 16");
    host.controllers (16, 127, { 0 });
    EXPECT_FLOAT_EQ (host.value (outputTarget), 0.0f);
}

TEST_F (MidiMapTest, LearnRebindsAControllerOrATargetBoundElsewhere)
{
    // A controller already bound to another target now moves only the new one.
    host.learn (outputTarget, 1, 10);
    host.learn (padXTarget, 1, 10);
    // A Link reads channel, controller, target. Only one entry is left, so the output lost its
    // controller when the axis took it.
    EXPECT_EQ (host.map->getLinks(), (std::vector<MidiMap::Link> { { 1, 10, padXTarget } }));

    // A target already bound elsewhere keeps only its new controller.
    host.learn (padXTarget, 2, 11);
    EXPECT_EQ (host.map->getLinks(), (std::vector<MidiMap::Link> { { 2, 11, padXTarget } }));

    const float before = host.value (padXTarget);
    // Controller 10 on channel 1 is free again after the second rebind, so it must leave the axis
    // alone.
    host.controllers (1, 10, { 127 });
    EXPECT_FLOAT_EQ (host.value (padXTarget), before);
    host.controllers (2, 11, { 127 });
    EXPECT_FLOAT_EQ (host.value (padXTarget), 1.0f);

    // The file holds what memory holds.
    MapHost other;
    // Nothing above calls saveDefault: each completed learn writes the file itself, and this reads
    // the result of the last one.
    ASSERT_TRUE (other.map->loadDefault());
    EXPECT_EQ (other.map->getLinks(), host.map->getLinks());
}

TEST_F (MidiMapTest, ArmingAcceptsOnlyRealTargetsAndCanBeCancelled)
{
    // Values at the edges of the valid ranges: 294 is one past PAD W, action (6) one past the last
    // action, action (-1) one below the first. The largest int would overflow in a check that adds
    // to it.
    for (int bad : { -1, 294, 99999, action (6), action (-1), std::numeric_limits<int>::max() })
    {
        EXPECT_FALSE (host.map->armLearn (bad)) << bad;
        EXPECT_FALSE (host.map->isLearning()) << bad;
    }

    EXPECT_TRUE (host.map->armLearn (outputTarget));
    EXPECT_TRUE (host.map->armLearn (padXTarget)); // replaces the armed one
    EXPECT_EQ (host.map->getLearnTarget(), padXTarget);
    host.map->cancelLearn();
    // With the learn cancelled, this controller is unbound and must neither create a link nor
    // report one.
    host.controllers (1, 5, { 90 });
    EXPECT_TRUE (host.map->getLinks().empty());
    EXPECT_EQ (host.map->takePending().learnedSlot, -1);
}

TEST_F (MidiMapTest, ForgetClearsEveryLinkOfATargetOrAll)
{
    host.learn (outputTarget, 1, 1);
    host.learn (padXTarget, 1, 2);
    host.learn (action (MidiMap::nextPad), 3, 3);

    host.map->forgetTarget (padXTarget);
    // Links come back ordered by channel and then controller, not in the order they were learned,
    // so expected lists have to be written that way.
    EXPECT_EQ (host.map->getLinks(), (std::vector<MidiMap::Link> { { 1, 1, outputTarget }, { 3, 3, action (3) } }));
    host.map->forgetAll();
    EXPECT_TRUE (host.map->getLinks().empty());
}

//==================================================================================================
// Switches, choices and actions

TEST_F (MidiMapTest, SwitchesFlipOnlyWhenCrossingSixtyFourUpward)
{
    // Each case starts from a last value of 0, the one used to learn. In "falling does nothing"
    // the single flip is the rise from 0 to 127; the steps to 63 and 0 add none.
    struct Case { const char* name; std::vector<int> values; int flips; };
    const Case cases[] = {
        { "a press",                 { 0, 127 },            1 },
        { "held and repeated",       { 127, 127, 127 },     1 },
        { "never reaching 64",       { 0, 63, 10, 63, 0 },  0 },
        { "exactly 64",              { 63, 64 },            1 },
        { "two presses",             { 127, 0, 127, 0 },    2 },
        { "falling does nothing",    { 127, 63, 0 },        1 },
    };

    for (const auto& c : cases)
    {
        // A new host for each case, so the last controller value and the switch position of one
        // case can't affect the next.
        MapHost fresh;
        fresh.learn (padOneOn, 1, 20, 0);
        const float before = fresh.value (padOneOn);
        fresh.controllers (1, 20, c.values);
        // Only the end state is visible, so an even number of flips has to bring the switch back:
        // "two presses" ends where it began.
        const float expected = c.flips % 2 == 0 ? before : 1.0f - before;
        EXPECT_FLOAT_EQ (fresh.value (padOneOn), expected) << c.name;
    }
}

TEST_F (MidiMapTest, TheValueThatLearnsASwitchCountsAsItsLastValue)
{
    // Learning with 127 stores it as the last value, so another 127 is not a rise. The controller
    // has to drop below 64 first, which the 0 further down does.
    host.learn (padOneOn, 1, 20, 127);
    const float before = host.value (padOneOn);
    host.controllers (1, 20, { 127 });
    EXPECT_FLOAT_EQ (host.value (padOneOn), before);
    host.controllers (1, 20, { 0, 127 });
    EXPECT_FLOAT_EQ (host.value (padOneOn), 1.0f - before);
}

TEST_F (MidiMapTest, TwoEntryChoicesToggleLongerOnesMoveContinuously)
{
    host.learn (playModeTarget, 1, 30, 0);
    host.learn (seqRateTarget, 1, 31, 0);
    // Casting to a reference throws if the layout stops making these choice parameters, which
    // fails the test before any index is read.
    auto& playMode = dynamic_cast<juce::AudioParameterChoice&> (host.param (playModeTarget));
    auto& seqRate = dynamic_cast<juce::AudioParameterChoice&> (host.param (seqRateTarget));
    ASSERT_EQ (playMode.choices.size(), 2);
    ASSERT_EQ (seqRate.choices.size(), 4);

    const int startMode = playMode.getIndex();
    // The last value was 0, so 40 stays below the threshold; the step from 40 to 100 crosses it
    // and toggles. In the last block 0 re-arms the switch and 64 is just enough.
    host.controllers (1, 30, { 40 });
    EXPECT_EQ (playMode.getIndex(), startMode);
    host.controllers (1, 30, { 100 });
    EXPECT_EQ (playMode.getIndex(), 1 - startMode);
    host.controllers (1, 30, { 0, 64 });
    EXPECT_EQ (playMode.getIndex(), startMode);

    // The value is scaled over the three steps between four entries and rounded: 64 / 127 * 3 is
    // about 1.51 and gives 2, 30 / 127 * 3 is about 0.71 and gives 1.
    const std::pair<int, int> moves[] = { { 0, 0 }, { 127, 3 }, { 64, 2 }, { 30, 1 } };
    for (const auto& [v, index] : moves)
    {
        host.controllers (1, 31, { v });
        EXPECT_EQ (seqRate.getIndex(), index) << v;
    }
}

TEST_F (MidiMapTest, ActionsFireOnceOnARisingEdge)
{
    host.learn (action (MidiMap::nextPreset), 1, 40, 127);
    EXPECT_EQ (host.map->takePending().action, -1); // the learning value raises nothing

    // Learned at 127, so the 0 is needed before the next 127 counts as a press. The repeated 127
    // is a held button and adds nothing.
    host.controllers (1, 40, { 0, 127, 127 });
    EXPECT_EQ (host.map->takePending().action, MidiMap::nextPreset);
    EXPECT_EQ (host.map->takePending().action, -1);

    // The last value is still 127 from the block before; edges are tracked across blocks, so
    // neither value is a rise.
    host.controllers (1, 40, { 127, 100 });
    EXPECT_EQ (host.map->takePending().action, -1);

    // Within one period only the last action is kept.
    host.learn (action (MidiMap::tideOnOff), 1, 41, 0);
    // Raises NEXT PRESET, which stays pending until the next block overwrites it, as takePending
    // is not called in between.
    host.controllers (1, 40, { 0, 127 });
    host.controllers (1, 41, { 127 });
    EXPECT_EQ (host.map->takePending().action, MidiMap::tideOnOff);
}

TEST_F (MidiMapTest, ProgramChangesAreHandedOnOnce)
{
    host.program (0);
    // Replaces program 0, which was not collected. Since 0 is a valid program, "none" has to be
    // -1.
    host.program (5);
    auto pending = host.map->takePending();
    EXPECT_EQ (pending.program, 5);
    EXPECT_EQ (pending.learnedSlot, -1);
    EXPECT_EQ (host.map->takePending().program, -1);

    host.program (127);
    EXPECT_EQ (host.map->takePending().program, 127); // the processor ignores programs past its presets
}

TEST_F (MidiMapTest, TideActionTogglesTheTideParameter)
{
    auto& tide = host.param (vm::vaivenTide);
    const float before = tide.getValue();
    // Acts on the parameter directly, without a block or publishMoves.
    host.map->toggleTide();
    EXPECT_FLOAT_EQ (tide.getValue(), 1.0f - before);
    host.map->toggleTide();
    EXPECT_FLOAT_EQ (tide.getValue(), before);
}

//==================================================================================================
// Helpers for the message thread

TEST (MidiMapHelpers, PresetStepsWrap)
{
    struct Case { int current, action, expected; };
    // With 39 presets the indices run from 0 to 38. A current index of -1 steps forward to the
    // first preset, and 39, one past the end, steps back to the last. An action that doesn't
    // change presets gives -1.
    const Case cases[] = {
        { 38, MidiMap::nextPreset, 0 },      { 0, MidiMap::previousPreset, 38 },
        { 5, MidiMap::nextPreset, 6 },       { 5, MidiMap::previousPreset, 4 },
        { -1, MidiMap::nextPreset, 0 },      { 39, MidiMap::previousPreset, 38 },
        { 5, MidiMap::nextPad, -1 },         { 5, -1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MidiMap::presetAfterAction (c.current, c.action, 39), c.expected) << c.current << " " << c.action;
    // With no presets there is nothing to wrap to, so the answer is -1 instead of a division by
    // zero or an index into an empty list.
    EXPECT_EQ (MidiMap::presetAfterAction (3, MidiMap::nextPreset, 0), -1);
}

TEST (MidiMapHelpers, NextPadWrapsAndItsStatusCountsFromOne)
{
    EXPECT_EQ (MidiMap::padAfter (7), 0);
    EXPECT_EQ (MidiMap::padAfter (0), 1);
    // An index below the first pad starts over at pad 0.
    EXPECT_EQ (MidiMap::padAfter (-5), 0);
    EXPECT_EQ (MidiMap::padStatus (MidiMap::padAfter (7)), "MIDI  |  PAD 1");
}

TEST (MidiMapHelpers, NamesAndStatusTexts)
{
    EXPECT_EQ (MidiMap::describeTarget (290), "PAD X");
    EXPECT_EQ (MidiMap::describeTarget (293), "PAD W");
    EXPECT_EQ (MidiMap::describeTarget (vm::output), vm::getParamSpec (vm::output).name.toUpperCase());
    EXPECT_EQ (MidiMap::describeTarget (action (4)), "PLAY / STOP (STANDALONE)");
    for (int none : { -1, 294, 99999, action (6), action (-5) })
        EXPECT_TRUE (MidiMap::describeTarget (none).isEmpty()) << none;

    // The position in this list is the action's number, and that number is what the file stores.
    // Reordering the actions would change the meaning of maps already saved.
    const char* names[] = { "RANDOM", "NEXT PRESET", "PREVIOUS PRESET", "NEXT PAD",
                            "PLAY / STOP (STANDALONE)", "TIDE ON / OFF" };
    for (int a = 0; a < MidiMap::numActions; ++a)
        EXPECT_EQ (MidiMap::actionName (a), names[a]);
    EXPECT_TRUE (MidiMap::actionName (6).isEmpty());

    EXPECT_EQ (MidiMap::programStatus (0, "Init"), "MIDI  |  PROGRAM 0  |  INIT");
    EXPECT_EQ (MidiMap::presetStatus ("Glass Kit"), "MIDI  |  GLASS KIT");
    EXPECT_EQ (MidiMap::forgottenStatus ("OUTPUT", true), "MIDI  |  OUTPUT  |  FORGOTTEN");
    EXPECT_EQ (MidiMap::allForgottenStatus (true), "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    EXPECT_EQ (juce::String (MidiMap::learnCancelledStatus), "MIDI LEARN  |  CANCELLED");

    // A failed save never reads as success.
    EXPECT_FALSE (MidiMap::forgottenStatus ("OUTPUT", false).contains ("FORGOTTEN"));
    EXPECT_FALSE (MidiMap::allForgottenStatus (false).contains ("FORGOTTEN"));
    // The binding still works in memory after a failed save, so the text names the link and adds
    // the warning instead of reporting no link at all.
    EXPECT_TRUE (MidiMap::learnedStatus ("OUTPUT", 3, false).endsWith ("NOT SAVED"));
}

//==================================================================================================
// Tree and file

TEST_F (MidiMapTest, FileRoundTripsEveryKindOfTarget)
{
    host.learn (outputTarget, 1, 0);
    host.learn (293, 16, 127);
    host.learn (action (MidiMap::randomRoll), 4, 64);
    host.learn (action (MidiMap::tideOnOff), 4, 65);
    ASSERT_TRUE (host.map->saveDefault());

    const auto text = host.map->defaultFile().loadFileAsString();
    // Parameters and axes are stored by id, which survives a change in table order; actions have
    // no id and are stored by number.
    EXPECT_TRUE (text.contains ("<LINK channel=\"1\" cc=\"0\" param=\"output\"/>")) << text;
    EXPECT_TRUE (text.contains ("<LINK channel=\"16\" cc=\"127\" param=\"padW\"/>")) << text;
    EXPECT_TRUE (text.contains ("<LINK channel=\"4\" cc=\"64\" action=\"0\"/>")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));

    MapHost other;
    ASSERT_TRUE (other.map->loadDefault());
    EXPECT_EQ (other.map->getLinks(), host.map->getLinks());
    EXPECT_EQ (other.map->getLinks().size(), 4u);

    // The tree form is the same map.
    MapHost third;
    // The second argument says whether to write the file as well; here only memory changes.
    ASSERT_TRUE (third.map->fromTree (host.map->toTree(), false));
    EXPECT_EQ (third.map->getLinks(), host.map->getLinks());

    // An empty map is an element without children, and reads back empty.
    host.map->forgetAll();
    ASSERT_TRUE (host.map->saveDefault());
    // This host still holds the four links from before, so an empty result shows that loading
    // replaces the map instead of merging into it.
    ASSERT_TRUE (other.map->loadDefault());
    EXPECT_TRUE (other.map->getLinks().empty());
}

TEST_F (MidiMapTest, FromTreeClampsSkipsAndKeepsTheLastLinkOfASlot)
{
    // Twelve children, of which six are skipped. The first and the "swing" link both clamp to
    // channel 1, controller 127, and the later one wins, so five links remain and the output is
    // not among them. "nine" must be skipped, not read as 0, because 0 is a real action.
    const auto xml = MidiMap::parseMapText (
        "<MIDI_MAP>"
        "<LINK channel=\"0\" cc=\"200\" param=\"output\"/>"          // clamped to channel 1, cc 127
        "<LINK channel=\"99\" cc=\"-4\" param=\"padY\"/>"            // channel 16, cc 0
        "<LINK param=\"tempo\"/>"                                    // channel 1, cc 0
        "<LINK channel=\"2\" cc=\"5\" param=\"noSuchThing\"/>"       // skipped
        "<LINK channel=\"2\" cc=\"6\"/>"                             // no target: skipped
        "<LINK channel=\"2\" cc=\"7\" action=\"6\"/>"                // beyond the six actions: skipped
        "<LINK channel=\"2\" cc=\"8\" action=\"-1\"/>"               // skipped
        "<LINK channel=\"2\" cc=\"9\" action=\"nine\"/>"             // skipped
        "<LINK channel=\"2\" cc=\"10\" action=\"4294967297\"/>"      // would wrap to 1: skipped
        "<LINK channel=\"2\" cc=\"11\" action=\" 3\"/>"              // NEXT PAD
        "<LINK channel=\"-2147483648\" cc=\"99999999999999999999\" param=\"swing\"/>" // channel 1, cc 127
        "<OTHER channel=\"3\" cc=\"1\" param=\"padZ\"/>"             // the child's type is not checked
        "</MIDI_MAP>");
    ASSERT_NE (xml, nullptr);
    // A tree made from XML holds its attributes as strings, so this path exercises the number
    // parsing; trees built in code, as in the next test, hold ints.
    ASSERT_TRUE (host.map->fromTree (juce::ValueTree::fromXml (*xml), false));

    EXPECT_EQ (host.map->getLinks(), (std::vector<MidiMap::Link> {
                                         { 1, 0, vm::tempo },
                                         { 1, 127, vm::swing },
                                         { 2, 11, action (MidiMap::nextPad) },
                                         { 3, 1, 292 },
                                         { 16, 0, 291 } }));
    EXPECT_FALSE (host.map->defaultFile().exists()); // not asked to save
}

TEST_F (MidiMapTest, FromTreeWithSaveWritesAndAForeignTreeChangesNothing)
{
    host.learn (outputTarget, 1, 1);
    // A root of another type is refused before anything is replaced or written, even with saving
    // requested.
    EXPECT_FALSE (host.map->fromTree (juce::ValueTree ("VELK_MORVAST"), true));
    EXPECT_EQ (host.map->getLinks().size(), 1u);

    // Learning already wrote a file. Deleting it means that whatever the second host loads below
    // was written by fromTree.
    host.map->defaultFile().deleteFile();
    juce::ValueTree tree ("MIDI_MAP");
    tree.appendChild (juce::ValueTree ("LINK", { { "channel", 5 }, { "cc", 9 }, { "action", 2 } }), nullptr);
    EXPECT_TRUE (host.map->fromTree (tree, true));
    EXPECT_EQ (host.map->getLinks(), (std::vector<MidiMap::Link> { { 5, 9, action (2) } }));
    MapHost other;
    ASSERT_TRUE (other.map->loadDefault());
    EXPECT_EQ (other.map->getLinks(), host.map->getLinks());
}

TEST_F (MidiMapTest, UnusableFilesLeaveTheMapAsItWas)
{
    const auto file = host.map->defaultFile();
    const juce::String link = "<LINK channel=\"1\" cc=\"7\" param=\"output\"/>";

    // 200000 elements opened and none closed. A parser that recurses once per level could run out
    // of stack here, so the nesting has to be noticed before parsing.
    const auto deep = juce::String::repeatedString ("<MIDI_MAP>", 200000);

    // Nesting hidden from a naive count: closing tags inside attribute values and CDATA.
    const auto disguised = juce::String::repeatedString (
        "<MIDI_MAP a=\"</x></x>\"><![CDATA[</x></x>]]><!-- </x> -->", 20000);

    // Well formed and with a usable link, so its size alone is the reason to refuse it: the filler
    // by itself is as long as the cap and the markup pushes it over.
    juce::String oversized = "<MIDI_MAP>" + link + "<!-- ";
    oversized << juce::String::repeatedString ("x", (int) MidiMap::maxFileBytes) << " --></MIDI_MAP>";

    struct Case { const char* name; juce::String text; };
    const Case cases[] = {
        { "empty", "" },
        { "not XML", "MIDI map, version 1\n" },
        { "truncated", "<MIDI_MAP>" + link.dropLastCharacters (5) },
        { "foreign root", "<VELK_MORVAST>" + link + "</VELK_MORVAST>" },
        { "internal entities",
          "<?xml version=\"1.0\"?><!DOCTYPE MIDI_MAP [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]><MIDI_MAP><LINK channel=\"1\" cc=\"7\" param=\"&c;\"/></MIDI_MAP>" },
        { "self-referring entity",
          "<!DOCTYPE MIDI_MAP [<!ENTITY a \"&a;\">]><MIDI_MAP><LINK param=\"&a;\"/></MIDI_MAP>" },
        { "external entity",
          "<!DOCTYPE MIDI_MAP SYSTEM \"/etc/passwd\"><MIDI_MAP><LINK cc=\"7\" param=\"&x;\"/></MIDI_MAP>" },
        { "bare entity declaration", "<!ENTITY x SYSTEM \"/etc/passwd\"><MIDI_MAP>" + link + "</MIDI_MAP>" },
        { "deeply nested", deep },
        { "disguised nesting", disguised },
        { "oversized", oversized },
    };

    for (const auto& c : cases)
    {
        MapHost fresh;
        // Learning saves the map, so it has to come before writeText or it would overwrite the
        // text under test. The link on channel 9 also differs from the one in the files, which
        // exposes a partial load as well as a cleared map.
        fresh.learn (padXTarget, 9, 9);
        writeText (file, c.text);
        EXPECT_FALSE (fresh.map->loadDefault()) << c.name;
        EXPECT_EQ (fresh.map->getLinks(), (std::vector<MidiMap::Link> { { 9, 9, padXTarget } })) << c.name;
    }

    // Missing, or a folder where the file should be.
    file.deleteFile();
    EXPECT_FALSE (host.map->loadDefault());
    ASSERT_TRUE (file.createDirectory().wasOk());
    EXPECT_FALSE (host.map->loadDefault());
    EXPECT_TRUE (host.map->getLinks().empty());
}

TEST_F (MidiMapTest, HostileXmlLeavesTheMapAsItWas)
{
    // The opening already carries a usable link, so a reader that applied links while still
    // parsing would leave channel 1, controller 7 behind.
    const juce::String start = "<MIDI_MAP><LINK channel=\"1\" cc=\"7\" param=\"output\"/>";
    for (const auto& [name, text] : velk::test::hostileXmlTexts (start, "MIDI_MAP"))
    {
        SCOPED_TRACE (name);
        MapHost fresh;
        fresh.learn (padXTarget, 9, 9);
        writeText (fresh.map->defaultFile(), text);
        EXPECT_FALSE (fresh.map->loadDefault());
        EXPECT_EQ (fresh.map->getLinks(), (std::vector<MidiMap::Link> { { 9, 9, padXTarget } }));
    }
}

TEST_F (MidiMapTest, ALargeButLegalFileIsRead)
{
    // Just under the cap, with comments and a declaration the writer would put there.
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- <x><x><x> --><MIDI_MAP>"
                        "<LINK channel=\"1\" cc=\"7\" param=\"output\"/><!-- ";
    // The markup around the filler takes about 130 characters, so subtracting 200 ends up a little
    // under the cap. The tags inside the first comment must not count as nesting.
    text << juce::String::repeatedString ("y", (int) MidiMap::maxFileBytes - 200) << " --></MIDI_MAP>";
    writeText (host.map->defaultFile(), text);
    ASSERT_LE (host.map->defaultFile().getSize(), MidiMap::maxFileBytes);
    EXPECT_TRUE (host.map->loadDefault());
    EXPECT_EQ (host.map->getLinks(), (std::vector<MidiMap::Link> { { 1, 7, outputTarget } }));
}

TEST_F (MidiMapTest, AFailedWriteIsReportedAndLeavesNoPartialFile)
{
    const auto file = host.map->defaultFile();
    const auto folder = file.getParentDirectory();

    // A file where the product folder should be: the folder cannot be made.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    const auto learned = host.learn (outputTarget, 1, 3);
    EXPECT_EQ (learned.learnedSlot, 3);
    // The learn is still reported with its slot; only the saved flag tells that the file could not
    // be written.
    EXPECT_FALSE (learned.learnSaved);
    EXPECT_EQ (host.map->getLinks().size(), 1u); // the binding in memory stays
    EXPECT_FALSE (host.map->saveDefault());
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
    // Clears the blocking file, since the next step creates a folder below this path.
    folder.deleteFile();

    // A folder where the file should be: nothing replaces it and nothing is left beside it.
    ASSERT_TRUE (file.createDirectory().wasOk());
    EXPECT_FALSE (host.map->saveDefault());
    EXPECT_TRUE (file.isDirectory());
    // Counts files only, so the folder standing in for the map is left out and a leftover
    // temporary file would show.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // Once the way is clear the whole map is written.
    file.deleteRecursively();
    EXPECT_TRUE (host.map->saveDefault());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (juce::parseXML (file.loadFileAsString()) != nullptr);
}

//==================================================================================================
// Malformed MIDI and the audio thread

TEST_F (MidiMapTest, MalformedEventsAreIgnored)
{
    host.learn (outputTarget, 1, 74, 0);
    host.learn (action (MidiMap::nextPad), 16, 127, 0);
    const float before = host.value (outputTarget);
    // With a target armed, a damaged controller event taken as real would also complete the learn,
    // which the loop checks for.
    ASSERT_TRUE (host.map->armLearn (padXTarget));

    struct Raw { const char* name; std::vector<juce::uint8> bytes; };
    // The numbers are picked so that masking to seven bits would hit something real: 0x80 | 74
    // would become the bound controller 74, and program 0x85 would become 5. On channel 16,
    // controller number 255 would point past the last slot.
    const Raw events[] = {
        { "controller, status only", { 0xb0 } },
        { "controller, two bytes", { 0xb0, 74 } },
        { "controller number 0x80 and up", { 0xb0, 0x80 | 74, 100 } },
        { "controller value 0x80 and up", { 0xb0, 74, 0xff } },
        { "last slot, number past it", { 0xbf, 0xff, 0x7f } },
        { "program, status only", { 0xc0 } },
        { "program number 0x80 and up", { 0xc0, 0x85 } },
    };

    for (const auto& e : events)
    {
        juce::MidiBuffer midi;
        midi.addEvent (e.bytes.data(), (int) e.bytes.size(), 0);
        // Confirms that the buffer kept the broken bytes; otherwise the case would pass without
        // the map seeing them.
        ASSERT_FALSE (midi.isEmpty()) << e.name;
        host.render (midi);

        EXPECT_FLOAT_EQ (host.value (outputTarget), before) << e.name;
        EXPECT_TRUE (host.map->isLearning()) << e.name;
        const auto pending = host.map->takePending();
        EXPECT_EQ (pending.program, -1) << e.name;
        EXPECT_EQ (pending.action, -1) << e.name;
        EXPECT_EQ (pending.learnedSlot, -1) << e.name;
    }

    // A well-formed controller still learns afterwards.
    host.controllers (3, 3, { 1 });
    EXPECT_EQ (host.map->getSlotTarget (MidiMap::slotOf (3, 3)), padXTarget);
}

TEST_F (MidiMapTest, TheAudioThreadPathDoesNotAllocate)
{
    // One binding for each way a value is handled: continuous, switch, two-entry choice, longer
    // choice and action. Controller 6 in the loop below stays unbound to cover that path too.
    host.learn (outputTarget, 1, 1, 0);
    host.learn (padOneOn, 1, 2, 0);
    host.learn (playModeTarget, 1, 3, 0);
    host.learn (seqRateTarget, 1, 4, 0);
    host.learn (action (MidiMap::nextPreset), 1, 5, 0);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    int position = 0;
    // 0 to 127 and 50 to 100 both cross 64 upward, so the switch, the short choice and the action
    // each react twice.
    for (int value : { 0, 127, 50, 100 })
        for (int cc = 1; cc <= 6; ++cc)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), position++);
    midi.addEvent (juce::MidiMessage::programChange (2, 7), position++);
    const juce::uint8 torn[] = { 0xb0, 1 };
    midi.addEvent (torn, 2, position++);

    juce::MidiBuffer learning;
    learning.addEvent (juce::MidiMessage::controllerEvent (2, 9, 127), 0);
    host.map->armLearn (padXTarget);

    long count = 0;
    {
        velk::test::NoAllocationScope scope;
        // The learning buffer goes first: the first controller to arrive completes the armed
        // learn, and in the other order that would be controller 1 on channel 1, taking it from
        // the output. handleMidi is called directly so that publishMoves, the message thread's
        // part, is not counted.
        host.map->handleMidi (learning);
        host.map->handleMidi (midi);
        count = scope.allocations();
    }
    // Checked after the scope has closed, so allocations made by the test framework don't count.
    EXPECT_EQ (count, 0);
    // Together with the program check, this shows that the buffers were really processed and that
    // the zero does not come from an early return.
    EXPECT_EQ (host.map->getSlotTarget (MidiMap::slotOf (2, 9)), padXTarget);
    EXPECT_EQ (host.map->takePending().program, 7);
}

} // namespace
