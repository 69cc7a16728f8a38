#include "editor/VelkMorvastEditor.h"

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
    const auto& held = proc.getHeld();
    const int p = held.selectedPad;
    auto raw = [this] (int i) { return proc.rawValue (i); };

    // 1. Preset name.
    if (presetBox.getButtonText() != held.presetName)
        presetBox.setButtonText (held.presetName);

    // 2. VAIVÉN lamp.
    const bool vaivenOn = raw (GlobalParam::vaivenOn) > 0.5f;
    if (vaivenKey.getToggleState() != vaivenOn)
        vaivenKey.setToggleState (vaivenOn, juce::dontSendNotification);

    // 3. KIT, SEQ and the preset tooltip (rebuilt also when the preset's name changes: it names it).
    {
        const auto& k = held.kitName;
        const auto& s = held.sequenceName;
        const auto shownKit = kitKey.getProperties().getWithDefault ("shown", juce::String()).toString();
        const auto shownSeq = seqKey.getProperties().getWithDefault ("shown", juce::String()).toString();
        const auto shownPreset = presetBox.getProperties().getWithDefault ("shown", juce::String()).toString();
        if (kitKey.getToggleState() != k.isNotEmpty() || seqKey.getToggleState() != s.isNotEmpty() || shownKit != k
            || shownSeq != s || shownPreset != held.presetName)
        {
            kitKey.setToggleState (k.isNotEmpty(), juce::dontSendNotification);
            seqKey.setToggleState (s.isNotEmpty(), juce::dontSendNotification);
            kitKey.getProperties().set ("shown", k);
            seqKey.getProperties().set ("shown", s);
            presetBox.getProperties().set ("shown", held.presetName);
            juce::String tip = "PRESET  " + held.presetName;
            if (k.isNotEmpty())
                tip << "  + KIT " << k;
            if (s.isNotEmpty())
                tip << "  + SEQ " << s;
            tip << ". A preset is the whole bench: every build, its parts and THE PATTERN. One undo step";
            presetBox.setTooltip (tip);
        }
    }

    // 4. The RANDOM dock's ORIGINAL key follows the processor's two sides.
    if (randomDock != nullptr)
        randomDock->setOriginal (proc.hasRandomOriginal(), proc.isShowingOriginal());

    // 5. A roll asked for by MIDI opens the RANDOM dock (with its stored state) and rolls what it shows.
    if (proc.takeRandomRequest())
    {
        if (randomDock == nullptr)
            toggleRandomDock();
        if (randomDock != nullptr)
            randomDock->roll();
    }

    // 6. Pad binding after a change that did not come through selectPad.
    if (p != boundPad)
        bindPad (juce::jlimit (0, velk::morvast::numPads - 1, p));

    // 7. PLAY.
    const bool running = proc.isPlaying();
    if (playKey.getToggleState() != running)
        playKey.setToggleState (running, juce::dontSendNotification);
    const juce::String playText = running ? "STOP" : "PLAY";
    if (playKey.getButtonText() != playText)
        playKey.setButtonText (playText);

    // 8. MIDI lamp while learn is armed.
    const bool learning = proc.getMidiMap().isLearning();
    if (midiKey.getToggleState() != learning)
        midiKey.setToggleState (learning, juce::dontSendNotification);

    // 9. Sections: each repaints only where its picture would change (the drawer's current row, the
    // kit's playing step and title line, the bench while a pad rings).
    parts.tick();
    kit.tick();
    bench.tick();

    // 10. Hint.
    {
        bool steps = false;
        for (int r = 0; r < velk::morvast::Pattern::numRows && ! steps; ++r)
            for (int s = 0; s < velk::morvast::Pattern::numSteps && ! steps; ++s)
                steps = held.pattern.velocity[r][s] > 0.0f;
        velk::morvast::ParamValues values;
        for (int i = 0; i < velk::morvast::numParams; ++i)
            values[(size_t) i] = raw (i);
        const auto hint = hintFor (values, juce::jlimit (0, velk::morvast::numPads - 1, p), steps);
        if (hint != shownHint)
        {
            shownHint = hint;
            repaintStrip (statusStrip());
        }
    }

    // 11. Status expiry, held while MIDI learn waits for a controller.
    if (status.isNotEmpty() && ! learning && statusExpired (clock()))
    {
        status.clear();
        repaintStrip (statusStrip());
    }
}
