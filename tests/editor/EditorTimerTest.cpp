/*
 * Drives the editor's timer tick by hand and checks what the header and the status line show
 * afterwards. The usual path is to change the processor or the rig's clock, call timerCallback(),
 * then read a widget back, so a check placed before the tick would read the previous state. Hints
 * are covered twice: as a table over plain parameter values, and through a live tick on a selected
 * pad. The last test calls no tick itself: it puts the window on a display and pumps messages
 * until the effects appear.
 */
#include "EditorRig.h"

#include "processor/FactoryPresets.h"
#include "support/MessagePump.h"

using namespace velk::morvast;
using velk::test::EditorRig;

namespace
{
// Takes the value in the parameter's own units. setValueNotifyingHost expects 0 to 1, so it is
// converted first, and listeners hear of the change as they would of a host's.
void setPlain (VelkMorvastProcessor& p, int index, float value)
{
    auto* param = &p.parameter (index);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace

// The status line stays 5000 ms and goes at the first tick from 5001 ms on, also across the wrap of
// the 32-bit millisecond counter.
TEST (EditorTimer, StatusExpiresAcrossTheWrap)
{
    EditorRig rig;
    // The second and third starts wrap within the wait: 0xFFFFF000 + 5000 comes out as 904, and
    // 0xFFFFFFFF + 5000 as 4999. The age has to come from an unsigned difference, because the
    // later reading is the smaller number.
    for (juce::uint32 start : { 1000u, 0xFFFFF000u, 0xFFFFFFFFu })
    {
        rig.now = start;
        rig.e().showStatus ("MIDI  |  PAD 3");
        rig.now = start + 5000u;
        rig.e().timerCallback();
        EXPECT_EQ (rig.e().getStatusText(), "MIDI  |  PAD 3") << start;
        rig.now = start + 5001u;
        rig.e().timerCallback();
        EXPECT_TRUE (rig.e().getStatusText().isEmpty()) << start;
    }
}

// An armed learn keeps its prompt up past the usual limit and the MIDI key lit; the first tick
// after the cancel ends both.
TEST (EditorTimer, StatusHeldWhileLearning)
{
    EditorRig rig;
    rig.e().showStatus ("MIDI LEARN  |  MOVE A CONTROLLER");
    ASSERT_TRUE (rig.p().getMidiMap().armLearn (11));
    // Twelve times the 5000 ms a status normally stays, so only the armed learn can be holding it.
    rig.now += 60000;
    rig.e().timerCallback();
    EXPECT_EQ (rig.e().getStatusText(), "MIDI LEARN  |  MOVE A CONTROLLER");
    EXPECT_TRUE (rig.e().header.midiKey.getToggleState());

    rig.p().getMidiMap().cancelLearn();
    rig.e().timerCallback();   // counted from the status's own time: long gone
    EXPECT_TRUE (rig.e().getStatusText().isEmpty());
    EXPECT_FALSE (rig.e().header.midiKey.getToggleState());
}

// The first hint that applies, in order.
TEST (EditorTimer, HintTable)
{
    const auto base = defaultValues();
    struct Row
    {
        const char* what;
        std::function<void (ParamValues&)> set;
        // Whether the pattern holds steps; the pattern and KEYS hints depend on it.
        bool steps;
        // Counted from zero, while the hint texts count from one: pad 2 reads PAD 3.
        int pad;
        // Empty means that no hint may show.
        juce::String hint;
    };
    const auto padAt = [] (int pad, int slot) { return (size_t) padIndex (pad, slot); };
    // Rows near a limit pin it from one or both sides: a level of 0.005 already counts as all the
    // way down, and OUTPUT gives no hint at -23 but does at -23.5. Rows with several causes pin
    // the order, as when KEYS with steps wins over a pattern that is off.
    const Row rows[] = {
        { "nothing off", [] (ParamValues&) {}, true, 0, "" },
        { "pad off wins", [&] (ParamValues& v) { v[padAt (2, PadParam::on)] = 0; v[padAt (2, PadParam::level)] = 0;
                                                 v[GlobalParam::output] = -24; }, true, 2,
          "PAD 3 IS OFF (07 PAD)  |  IT PLAYS NOTHING" },
        { "level", [&] (ParamValues& v) { v[padAt (0, PadParam::level)] = 0.005f; }, false, 0,
          "PAD 1 LEVEL ALL THE WAY DOWN (07 PAD)" },
        { "output -23 no hint", [] (ParamValues& v) { v[GlobalParam::output] = -23.0f; }, false, 0, "" },
        { "output -23.5", [] (ParamValues& v) { v[GlobalParam::output] = -23.5f; }, false, 0,
          "OUTPUT ALL THE WAY DOWN (09 PLAY)" },
        { "body A off", [&] (ParamValues& v) { v[padAt (4, PadParam::aOn)] = 0; }, false, 4,
          "BODY A OFF  |  YOU HEAR THE STRIKER ALONE" },
        { "body A off, wire on: no", [&] (ParamValues& v) { v[padAt (4, PadParam::aOn)] = 0; v[padAt (4, PadParam::wireOn)] = 1; },
          false, 4, "" },
        { "wire, B silent", [&] (ParamValues& v) { v[padAt (1, PadParam::wireOn)] = 1; v[padAt (1, PadParam::bLevel)] = 0; },
          false, 1, "WIRE ON, B LEVEL AT 0  |  B CHANGES A, BUT YOU DON'T HEAR B" },
        { "pattern off with steps", [] (ParamValues& v) { v[GlobalParam::seqOn] = 0; }, true, 0,
          "PATTERN OFF (09 PLAY)  |  THE STEPS WAIT" },
        { "pattern off, empty", [] (ParamValues& v) { v[GlobalParam::seqOn] = 0; }, false, 0, "" },
        { "keys, steps, pattern off", [] (ParamValues& v) { v[GlobalParam::playMode] = 1; v[GlobalParam::seqOn] = 0; },
          true, 6, "KEYS: THE KEYS PLAY PAD 7; THE PATTERN STILL PLAYS THE KIT" },
        { "keys, empty", [] (ParamValues& v) { v[GlobalParam::playMode] = 1; }, false, 6, "" },
    };
    for (const auto& row : rows)
    {
        // A fresh copy for each row, so one row's changes cannot leak into the next.
        auto v = base;
        row.set (v);
        EXPECT_EQ (VelkMorvastEditor::hintFor (v, row.pad, row.steps), row.hint) << row.what;
    }
}

// The tick reads the live processor: the hint follows its values and the pattern.
TEST (EditorTimer, TickShowsTheHintOfTheSelectedPad)
{
    EditorRig rig;
    rig.e().timerCallback();
    EXPECT_TRUE (rig.e().shownHint.isEmpty());
    rig.e().selectPad (3);
    setPlain (rig.p(), padIndex (3, PadParam::on), 0.0f);
    rig.e().timerCallback();
    EXPECT_EQ (rig.e().shownHint, "PAD 4 IS OFF (07 PAD)  |  IT PLAYS NOTHING");
    // Pad 4 is still off here; the hint goes because pad 1 is now the selected one.
    rig.e().selectPad (0);
    rig.e().timerCallback();
    EXPECT_TRUE (rig.e().shownHint.isEmpty());
}

TEST (EditorTimer, KitAndSequenceLampsAndThePresetTooltip)
{
    EditorRig rig;
    auto& e = rig.e();
    // Read before any tick: the tooltip must already be right when the window opens, and the first
    // tick must leave it alone.
    const auto firstTip = e.header.presetBox.getTooltip();
    e.timerCallback();
    EXPECT_EQ (e.header.presetBox.getButtonText(), "INIT");
    EXPECT_EQ (e.header.presetBox.getTooltip(), firstTip);
    EXPECT_FALSE (e.header.kitKey.getToggleState());

    // The kit is applied with the parts and values already in place, so its name is the only thing
    // that differs for the lamp and tooltip to pick up.
    NamedPart parts[numPads][2];
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
            parts[pad][body] = rig.p().getScore().parts[pad][body];
    rig.p().applyKit (rig.p().currentValues(), parts, "DUSTY");
    e.timerCallback();
    EXPECT_TRUE (e.header.kitKey.getToggleState());
    EXPECT_FALSE (e.header.seqKey.getToggleState());
    EXPECT_EQ (e.header.presetBox.getTooltip(), "PRESET  INIT  + KIT DUSTY. A preset is the whole bench: every build, its "
                                                "parts and THE PATTERN. One undo step");

    // The current pattern goes back in under a new name. The kit stays named, and the tooltip
    // lists it before the sequence.
    rig.p().applySequence (rig.p().currentValues(), rig.p().getScore().pattern, "ROLLING");
    e.timerCallback();
    EXPECT_TRUE (e.header.seqKey.getToggleState());
    EXPECT_TRUE (e.header.presetBox.getTooltip().startsWith ("PRESET  INIT  + KIT DUSTY  + SEQ ROLLING. "));

    // A preset clears kit and sequence; the tooltip names the new preset.
    rig.p().loadFactoryPreset (3);
    e.timerCallback();
    const auto name = getFactoryPresets()[3].name;
    EXPECT_EQ (e.header.presetBox.getButtonText(), name);
    EXPECT_FALSE (e.header.kitKey.getToggleState());
    EXPECT_FALSE (e.header.seqKey.getToggleState());
    EXPECT_TRUE (e.header.presetBox.getTooltip().startsWith ("PRESET  " + name + ". A preset is"))
        << e.header.presetBox.getTooltip();

    // A preset name that changes alone rebuilds it too.
    inside (rig.p()).score.presetName = "MINE";
    e.timerCallback();
    EXPECT_TRUE (e.header.presetBox.getTooltip().startsWith ("PRESET  MINE. ")) << e.header.presetBox.getTooltip();
}

TEST (EditorTimer, PlayVaivenAndMidiLamps)
{
    EditorRig rig;
    auto& e = rig.e();
    e.timerCallback();
    EXPECT_EQ (e.header.playKey.getButtonText(), "PLAY");
    rig.p().setPlaying (true);
    e.timerCallback();
    EXPECT_EQ (e.header.playKey.getButtonText(), "STOP");
    EXPECT_TRUE (e.header.playKey.getToggleState());
    rig.p().setPlaying (false);
    e.timerCallback();
    EXPECT_EQ (e.header.playKey.getButtonText(), "PLAY");
    EXPECT_FALSE (e.header.playKey.getToggleState());

    // The PLAY key runs and stops the standalone's own clock.
    e.header.playKey.triggerClick();
    // triggerClick() posts its click as a message, so the loop has to run before the clock can be
    // seen running.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (rig.p().isPlaying());

    EXPECT_FALSE (e.header.vaivenKey.getToggleState());
    setPlain (rig.p(), GlobalParam::vaivenOn, 1.0f);
    e.timerCallback();
    EXPECT_TRUE (e.header.vaivenKey.getToggleState());

    // Arming alone lights the key; no controller has moved yet.
    ASSERT_TRUE (rig.p().getMidiMap().armLearn (GlobalParam::output));
    e.timerCallback();
    EXPECT_TRUE (e.header.midiKey.getToggleState());
}

// On screen the window's tick and the processor's poll ride the display's frames; once the window goes,
// the processor polls on its own again: a program change sent by MIDI is still run.
TEST (EditorTimer, TickAndPollRideTheFramesAndThePollOutlivesTheWindow)
{
    EditorRig rig;
    rig.e().addToDesktop (0);
    rig.e().setVisible (true);
    if (rig.e().getPeer() == nullptr)
        GTEST_SKIP() << "needs a display";

    rig.p().setPlaying (true);
    // Nothing here calls timerCallback(), so the lamp can light only if the window ticks by itself
    // within 5 seconds.
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return rig.e().header.playKey.getToggleState(); }, 5000));
    velk::test::midiBlock (rig.p(), { juce::MidiMessage::programChange (1, 3) });
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return rig.p().getScore().currentProgram == 3; }, 5000));

    rig.editor.reset();
    // A different program from the 3 already loaded, so the wait below cannot be met by the
    // earlier change.
    velk::test::midiBlock (rig.p(), { juce::MidiMessage::programChange (1, 5) });
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return rig.p().getScore().currentProgram == 5; }, 5000));
}
