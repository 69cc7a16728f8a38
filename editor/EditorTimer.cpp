#include "editor/VelkMorvastEditor.h"

#include "processor/RandomRolls.h"
#include "processor/VelkMorvastProcessor.h"

#include <utility>

// The editor polls: every 33 ms it brings the header up to date with the processor, rebinds the pad
// controls when the selected pad moved elsewhere, repaints what shows live data, picks the hint line
// and lets the status line expire. Everything is compared first with what is shown, so a tick at rest
// repaints nothing: the picture is still current within one tick.

using velk::morvast::GlobalParam;
using velk::morvast::PadParam;

juce::String VelkMorvastEditor::hintFor (const velk::morvast::ParamValues& raw, int pad, bool patternHasSteps)
{
    const auto at = [&] (int slot) { return raw[(size_t) velk::morvast::padIndex (pad, slot)]; };
    const auto n = juce::String (pad + 1);
    const bool keys = (int) raw[GlobalParam::playMode] == 1;

    if (at (PadParam::on) < 0.5f)
        return "PAD " + n + " IS OFF (07 PAD)  |  IT PLAYS NOTHING";
    if (at (PadParam::level) < 0.01f)
        return "PAD " + n + " LEVEL ALL THE WAY DOWN (07 PAD)";
    if (raw[GlobalParam::output] < -23.0f)
        return "OUTPUT ALL THE WAY DOWN (09 PLAY)";
    if (at (PadParam::aOn) < 0.5f && at (PadParam::wireOn) < 0.5f)
        return "BODY A OFF  |  YOU HEAR THE STRIKER ALONE";
    if (at (PadParam::wireOn) > 0.5f && at (PadParam::bLevel) < 0.01f)
        return "WIRE ON, B LEVEL AT 0  |  B CHANGES A, BUT YOU DON'T HEAR B";
    if (! keys && patternHasSteps && raw[GlobalParam::seqOn] < 0.5f)
        return "PATTERN OFF (09 PLAY)  |  THE STEPS WAIT";
    if (keys && patternHasSteps)
        return "KEYS: THE KEYS PLAY PAD " + n + "; THE PATTERN STILL PLAYS THE KIT";
    return {};
}

bool VelkMorvastEditor::statusExpired (juce::uint32 now) const
{
    return (juce::uint32) (now - statusTime) >= 5001u;
}

void VelkMorvastEditor::timerCallback()
{
    header.tick();
    followRandomRequests();
    if (proc.getScore().selectedPad != boundPad)   // a pad change that did not come through selectPad
        bindPad (juce::jlimit (0, velk::morvast::numPads - 1, proc.getScore().selectedPad));
    // Each section repaints only where its picture would change: the drawer's current row, the kit's
    // playing step and title line, the bench while a pad rings.
    parts.tick();
    kit.tick();
    bench.tick();
    showHintAndStatus();
}

// The RANDOM dock's ORIGINAL key follows the processor's two sides; a roll asked for by MIDI opens the
// dock (with its stored state) and rolls what it shows.
void VelkMorvastEditor::followRandomRequests()
{
    if (randomDock != nullptr)
        randomDock->setOriginal (proc.getRandom().hasOriginal(), proc.getRandom().isShowingOriginal());

    if (proc.getRandom().takeRequest())
    {
        openDock (DockKind::random);
        if (randomDock != nullptr)
            randomDock->roll();
    }
}

// The hint for the selected pad, and the status line's expiry, held while MIDI learn waits for a
// controller.
void VelkMorvastEditor::showHintAndStatus()
{
    const auto& score = proc.getScore();
    bool steps = false;
    for (int r = 0; r < velk::morvast::Pattern::numRows && ! steps; ++r)
        for (int s = 0; s < velk::morvast::Pattern::numSteps && ! steps; ++s)
            steps = score.pattern.velocity[r][s] > 0.0f;
    velk::morvast::ParamValues values;
    for (int i = 0; i < velk::morvast::numParams; ++i)
        values[(size_t) i] = proc.rawValue (i);
    const auto hint = hintFor (values, juce::jlimit (0, velk::morvast::numPads - 1, score.selectedPad), steps);
    if (hint != shownHint)
    {
        shownHint = hint;
        repaintStrip (statusStrip());
    }

    if (status.isNotEmpty() && ! proc.getMidiMap().isLearning() && statusExpired (clock()))
    {
        status.clear();
        repaintStrip (statusStrip());
    }
}
