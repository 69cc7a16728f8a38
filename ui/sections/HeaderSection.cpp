// The header strip: its keys, their places after the logo, and their lamps.

#include "ui/sections/HeaderSection.h"

#include "sound/ParamTable.h"
#include "ui/sections/InstrumentDoors.h"

namespace velk::morvast::ui
{

HeaderSection::HeaderSection (HeaderInstrument& doors, const velk::morvast::ui::LookAndFeel& lf)
    : randomKey ("RANDOM: pick what changes (STRIKER, BODY, WIRE, DAMPER, PAD, PARTS, PATTERN, CASE; the selected pad, "
                 "or EVERY PAD) and how much, then ROLL. ORIGINAL takes you back", 0),
      undoKey ("UNDO (Ctrl-Z)", 1),
      redoKey ("REDO (Ctrl-Shift-Z)", 2),
      historyKey ("HISTORY: every change, newest at the top; click one to go back to it", 3),
      resetKey ("RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back", 4),
      wxyzKey ("WXYZ: the VELK PAD. X, Y, Z and W each move a control (or four corners blend), with TEMPLATES, "
               "HOLD, DRIVE and MIDI LEARN", 7),
      instrument (doors),
      look (lf)
{
    // The header's own space belongs to the window behind it: the logo, the preset well and the status
    // line are painted there, and a click on it is the window's.
    setInterceptsMouseClicks (false, true);
    configureKeys();
}

HeaderSection::~HeaderSection() = default;

void HeaderSection::configureKeys()
{
    const bool standalone = instrument.isStandalone();

    nameSpot.setTooltip ("CREDITS: who made this, and what it is made with");
    addAndMakeVisible (nameSpot);

    prevKey.setButtonText ("<");
    nextKey.setButtonText (">");
    for (auto* key : { &prevKey, &nextKey })
    {
        key->getProperties().set ("style", "icon");
        addAndMakeVisible (key);
    }
    prevKey.setTooltip ("The previous preset (one undo step)");
    nextKey.setTooltip ("The next preset (one undo step)");

    presetBox.getProperties().set ("style", "preset");
    presetBox.setTooltip ("PRESETS: a preset is the whole bench: every build, its parts and THE PATTERN. KITS, "
                          "BUILDS (from the keys), WIRED, BOWED. One undo step: UNDO brings back what you had");
    // The tooltip above stays until the preset, kit or sequence changes (the tick then rebuilds it).
    presetBox.getProperties().set ("shown", instrument.getScore().presetName);
    addAndMakeVisible (presetBox);

    saveKey.setTooltip ("SAVE this bench (builds, parts, pattern) as one of MY PRESETS "
                        "(Music / Oskelane / VELK MORVAST / Presets)");
    addAndMakeVisible (saveKey);

    kitKey.setTooltip ("KITS: the sound only (the eight builds, their parts, THE CASE). Any preset's kit, or MY KITS; "
                       "THE PATTERN stays. One undo step");
    seqKey.setTooltip ("SEQUENCES: the steps only (THE PATTERN, its rate and swing). Any preset's pattern, or MY "
                       "SEQUENCES; the kit stays. One undo step");

    vaivenKey.setButtonText (juce::CharPointer_UTF8 ("VAIV\xc3\x89N"));
    vaivenKey.setTooltip (juce::CharPointer_UTF8 ("VAIV\xc3\x89N: cross between SHORES (presets you took; A is the "
                                                  "knobs) by hand, by the TIDE, or on THE PAD. Lit while VAIV\xc3\x89N "
                                                  "is on. The shores live in the song"));
    vaivenKey.setClickingTogglesState (false);
    addAndMakeVisible (vaivenKey);
    kitKey.setClickingTogglesState (false);
    seqKey.setClickingTogglesState (false);
    addAndMakeVisible (kitKey);
    addAndMakeVisible (seqKey);

    // PLAY and TEMPO run the standalone's own clock; in a host they follow its transport and are not shown.
    playKey.setButtonText ("PLAY");
    playKey.setClickingTogglesState (false);
    playKey.setTooltip ("PLAY / STOP THE PATTERN (the standalone's own clock; in a DAW it follows the transport)");
    playKey.getProperties().set ("midiTarget", 100004);
    addChildComponent (playKey);
    playKey.setVisible (standalone);

    midiKey.setTooltip ("MIDI: what your controller is linked to. Right-click any knob or switch > MIDI LEARN; "
                        "PROGRAM CHANGE picks a preset. THE KIT plays on notes 36 .. 43 (C1 .. G1)");
    addAndMakeVisible (midiKey);

    randomKey.getProperties().set ("midiTarget", 100000);
    nextKey.getProperties().set ("midiTarget", 100001);
    prevKey.getProperties().set ("midiTarget", 100002);

    for (auto* key : std::initializer_list<juce::Component*> { &randomKey, &undoKey, &redoKey, &historyKey,
                                                                &resetKey, &wxyzKey })
        addAndMakeVisible (key);
    skinKey.setName ("skin");
    skinKey.setTooltip ("SKIN (BENCH / VELK) and SIZE (70 to 175 %). You can also drag the bottom-right corner.");
    addAndMakeVisible (skinKey);

    tempoKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    tempoKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    tempoKnob.setTooltip ("TEMPO: the standalone's clock, for THE PATTERN and ECHO (in a DAW they follow the host)");
    tempoKnob.getProperties().set ("midiTarget", (int) GlobalParam::tempo);
    // No undo manager, as the parameter tree has none: the history records values, not the tree's moves.
    tempoAttachment = std::make_unique<juce::SliderParameterAttachment> (instrument.tempo(), tempoKnob, nullptr);
    addChildComponent (tempoKnob);
    tempoKnob.setVisible (standalone);

    // Keys whose feature the window has not wired are shown but cannot be pressed; the window enables
    // each as it gives it its work.
    for (juce::Component* key : std::initializer_list<juce::Component*> {
             &prevKey, &nextKey, &presetBox, &saveKey, &kitKey, &seqKey, &vaivenKey, &midiKey,
             &randomKey, &historyKey, &resetKey, &wxyzKey })
        key->setEnabled (false);

    // No key takes the keyboard: RETURN or the arrows must never press or turn one outside a step.
    for (juce::Component* key : std::initializer_list<juce::Component*> {
             &prevKey, &nextKey, &presetBox, &saveKey, &kitKey, &seqKey, &vaivenKey, &playKey, &midiKey, &skinKey,
             &randomKey, &undoKey, &redoKey, &historyKey, &resetKey, &wxyzKey, &tempoKnob })
    {
        key->setWantsKeyboardFocus (false);
        key->setMouseClickGrabsKeyboardFocus (false);
    }
}

int HeaderSection::logoWidth() const
{
    const auto font = look.heading (24.0f);
    return (int) (0.45f * font.getHeight() + font.getStringWidthFloat ("VELK") + font.getStringWidthFloat ("MORVAST"));
}

// Left to right, each key after the one before, from the logo's end; the right-hand keys sit at fixed
// places of the 1180-point strip.
void HeaderSection::resized()
{
    const int logo = logoWidth();

    nameSpotArea = { 20, 12, logo + 8, 32 };
    nameSpot.setBounds (nameSpotArea);
    prevKey.setBounds (logo + 38, 16, 24, 26);
    presetBox.setBounds (prevKey.getRight() + 26, 14, 210, 30);
    nextKey.setBounds (presetBox.getRight() + 2, 16, 24, 26);
    saveKey.setBounds (nextKey.getRight() + 8, 17, 46, 24);
    kitKey.setBounds (saveKey.getRight() + 6, 17, 38, 24);
    seqKey.setBounds (kitKey.getRight() + 4, 17, 38, 24);
    vaivenKey.setBounds (seqKey.getRight() + 6, 17, 62, 24);
    playKey.setBounds (vaivenKey.getRight() + 14, 17, 48, 24);
    tempoKnob.setBounds (playKey.getRight() + 8, 14, 30, 30);

    randomKey.setBounds (948, 16, 26, 26);
    undoKey.setBounds (974, 16, 26, 26);
    redoKey.setBounds (1000, 16, 26, 26);
    historyKey.setBounds (1026, 16, 26, 26);
    resetKey.setBounds (1052, 16, 26, 26);
    wxyzKey.setBounds (1078, 16, 26, 26);
    midiKey.setBounds (1104, 16, 26, 26);
    skinKey.setBounds (1131, 16, 26, 26);
}

void HeaderSection::tick()
{
    showPresetAndLamps();
    showPlayAndLearn();
}

// The preset's name, the VAIVÉN lamp, KIT and SEQ and the preset's tooltip (rebuilt also when the
// preset's name changes: it names it).
void HeaderSection::showPresetAndLamps()
{
    const auto& score = instrument.getScore();
    if (presetBox.getButtonText() != score.presetName)
        presetBox.setButtonText (score.presetName);

    const bool vaivenOn = instrument.rawValue (GlobalParam::vaivenOn) > 0.5f;
    if (vaivenKey.getToggleState() != vaivenOn)
        vaivenKey.setToggleState (vaivenOn, juce::dontSendNotification);

    const auto& k = score.kitName;
    const auto& s = score.sequenceName;
    // One identifier, made once: making it from the text looks it up in the framework's shared pool
    // under a lock on every tick.
    static const juce::Identifier shown { "shown" };
    const auto shownKit = kitKey.getProperties().getWithDefault (shown, juce::String()).toString();
    const auto shownSeq = seqKey.getProperties().getWithDefault (shown, juce::String()).toString();
    const auto shownPreset = presetBox.getProperties().getWithDefault (shown, juce::String()).toString();
    if (kitKey.getToggleState() == k.isNotEmpty() && seqKey.getToggleState() == s.isNotEmpty() && shownKit == k
        && shownSeq == s && shownPreset == score.presetName)
        return;

    kitKey.setToggleState (k.isNotEmpty(), juce::dontSendNotification);
    seqKey.setToggleState (s.isNotEmpty(), juce::dontSendNotification);
    kitKey.getProperties().set (shown, k);
    seqKey.getProperties().set (shown, s);
    presetBox.getProperties().set (shown, score.presetName);
    juce::String tip = "PRESET  " + score.presetName;
    if (k.isNotEmpty())
        tip << "  + KIT " << k;
    if (s.isNotEmpty())
        tip << "  + SEQ " << s;
    tip << ". A preset is the whole bench: every build, its parts and THE PATTERN. One undo step";
    presetBox.setTooltip (tip);
}

// PLAY, and the MIDI lamp while learn is armed.
void HeaderSection::showPlayAndLearn()
{
    const bool running = instrument.isPlaying();
    if (playKey.getToggleState() != running)
        playKey.setToggleState (running, juce::dontSendNotification);
    const juce::String playText = running ? "STOP" : "PLAY";
    if (playKey.getButtonText() != playText)
        playKey.setButtonText (playText);

    const bool learning = instrument.isLearning();
    if (midiKey.getToggleState() != learning)
        midiKey.setToggleState (learning, juce::dontSendNotification);
}

} // namespace velk::morvast::ui
