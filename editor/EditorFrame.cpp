#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"
#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"
#include "ui/widgets/MenuPopup.h"
#include "ui/look/Skin.h"

using velk::morvast::ui::IconKey;

std::atomic<int> VelkMorvastEditor::liveEditors { 0 };

// Hosting tests load the built plug-in and ask its own copy of the code how many editors are alive.
extern "C" __attribute__ ((visibility ("default"))) int velkMorvastLiveEditors()
{
    return VelkMorvastEditor::liveEditors.load();
}

namespace
{
bool isStandalone (const juce::AudioProcessor& p)
{
    return p.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

// The processor builds its window through this: the window's floor lies above the processor's, so the
// definition lives here, where both are known.
juce::AudioProcessorEditor* VelkMorvastProcessor::createEditor()
{
    return new VelkMorvastEditor (*this);
}

VelkMorvastEditor::VelkMorvastEditor (VelkMorvastProcessor& p)
    : AudioProcessorEditor (p),
      proc (p),
      randomKey ("RANDOM: pick what changes (STRIKER, BODY, WIRE, DAMPER, PAD, PARTS, PATTERN, CASE; the selected pad, "
                 "or EVERY PAD) and how much, then ROLL. ORIGINAL takes you back", 0),
      undoKey ("UNDO (Ctrl-Z)", 1),
      redoKey ("REDO (Ctrl-Shift-Z)", 2),
      historyKey ("HISTORY: every change, newest at the top; click one to go back to it", 3),
      resetKey ("RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back", 4),
      wxyzKey ("WXYZ: the VELK PAD. X, Y, Z and W each move a control (or four corners blend), with TEMPLATES, "
               "HOLD, DRIVE and MIDI LEARN", 7),
      displayTick (*this, 33,
                   { [this] { timerCallback(); }, [this] { proc.windowFrame(); }, [this] { proc.windowFramesEnd(); } })
{
    ++liveEditors;
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Both fill every pixel they cover (the content while it is not scaled), so nothing behind them is
    // painted first.
    setOpaque (true);
    content.setOpaque (true);
    addAndMakeVisible (content);
    addAndMakeVisible (tooltipWindow);

    installDefaultSeams();
    configureHeader();
    configurePresetKeys();

    proc.setStatusListener ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (const juce::String& text) {
        if (safe != nullptr)
            safe->showStatus (text);
    });

    for (auto* key : std::initializer_list<juce::Component*> { &randomKey, &undoKey, &redoKey, &historyKey,
                                                                &resetKey, &wxyzKey })
        content.addAndMakeVisible (key);
    undoKey.onClick = [this] { undo(); };
    redoKey.onClick = [this] { redo(); };
    skinKey.setName ("skin");
    skinKey.setTooltip ("SKIN (BENCH / VELK) and SIZE (70 to 175 %). You can also drag the bottom-right corner.");
    skinKey.onClick = [this] { showViewMenu(); };
    content.addAndMakeVisible (skinKey);

    openSettings();
    velk::morvast::currentSkin() = (settings != nullptr && settings->getIntValue ("skin", 1) == 0)
                                       ? velk::morvast::Skin::velk : velk::morvast::Skin::bench;
    lookAndFeel.applyColours();

    configureZoneKeys();
    installHistoryAndMidi();
    wireBenchAndDrawer();
    installCredits();
    installRandomDocks();
    wxyzKey.setEnabled (true);
    wxyzKey.setClickingTogglesState (false);
    wxyzKey.onClick = [this] { toggleWxyz(); };
    installVaiven();

    installPlates();
    bindPad (proc.getHeld().selectedPad);

    tempoKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    tempoKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    tempoKnob.setPopupDisplayEnabled (true, true, nullptr, 2000);
    tempoKnob.setTooltip ("TEMPO: the standalone's clock, for THE PATTERN and ECHO (in a DAW they follow the host)");
    tempoKnob.getProperties().set ("midiTarget", (int) velk::morvast::GlobalParam::tempo);
    tempoKnob.setWantsKeyboardFocus (false);
    tempoKnob.setMouseClickGrabsKeyboardFocus (false);
    trackDrags (tempoKnob);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        proc.getValueTreeState(), velk::morvast::getParamSpec (velk::morvast::GlobalParam::tempo).id, tempoKnob));
    content.addChildComponent (tempoKnob);
    tempoKnob.setVisible (isStandalone (proc));

    screenConstrainer.setSizeLimits (826, 532, 2065, 1330);
    screenConstrainer.setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setConstrainer (&screenConstrainer);
    setResizable (true, true);

    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    setSize (designWidth, designHeight);
    if (settings != nullptr)
    {
        const auto s = storedScale();
        setSize (juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s));
    }
    // The stored size stays what was picked; this window opens at what fits the display.
    setSizeThatFits ((float) getWidth() / (float) designWidth);
}

VelkMorvastEditor::~VelkMorvastEditor()
{
    // An open RANDOM or RESET dock closes as its key would close it: a drag under way ends as its step,
    // and its state is stored while the settings file is still there.
    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetDock != nullptr)
        toggleResetPanel();

    proc.setStatusListener (nullptr);
    // The processor's poll goes back to its own timer.
    proc.windowFramesEnd();
    removeMouseListener (this);
    padPanel.reset();
    vaivenDock.reset();
    historyPanel.reset();

    // A drag cut short by the window closing ends first, then becomes the user's step.
    endOpenDrags();
    if (gestureParam >= 0)
        finishGesture();
    // A knob still held tells its drag's end while it is destroyed, after the list that tracks drags.
    for (auto& plate : plates)
        for (auto& k : plate->getKnobs())
            k->onDragStart = k->onDragEnd = nullptr;
    tempoKnob.onDragStart = tempoKnob.onDragEnd = nullptr;
    draggedKnobs.clear();

    plates.clear();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);

    --liveEditors;
}

void VelkMorvastEditor::configureHeader()
{
    const bool standalone = isStandalone (proc);

    prevKey.setButtonText ("<");
    nextKey.setButtonText (">");
    for (auto* key : { &prevKey, &nextKey })
    {
        key->getProperties().set ("style", "icon");
        content.addAndMakeVisible (key);
    }
    prevKey.setTooltip ("The previous preset (one undo step)");
    nextKey.setTooltip ("The next preset (one undo step)");

    presetBox.getProperties().set ("style", "preset");
    presetBox.setTooltip ("PRESETS: a preset is the whole bench: every build, its parts and THE PATTERN. KITS, "
                          "BUILDS (from the keys), WIRED, BOWED. One undo step: UNDO brings back what you had");
    // The tooltip above stays until the preset, kit or sequence changes (the timer then rebuilds it).
    presetBox.getProperties().set ("shown", proc.getHeld().presetName);
    content.addAndMakeVisible (presetBox);

    saveKey.setTooltip ("SAVE this bench (builds, parts, pattern) as one of MY PRESETS "
                        "(Music / Oskelane / VELK MORVAST / Presets)");
    content.addAndMakeVisible (saveKey);

    kitKey.setTooltip ("KITS: the sound only (the eight builds, their parts, THE CASE). Any preset's kit, or MY KITS; "
                       "THE PATTERN stays. One undo step");
    seqKey.setTooltip ("SEQUENCES: the steps only (THE PATTERN, its rate and swing). Any preset's pattern, or MY "
                       "SEQUENCES; the kit stays. One undo step");

    vaivenKey.setButtonText (juce::CharPointer_UTF8 ("VAIV\xc3\x89N"));
    vaivenKey.setTooltip (juce::CharPointer_UTF8 ("VAIV\xc3\x89N: cross between SHORES (presets you took; A is the "
                                                  "knobs) by hand, by the TIDE, or on THE PAD. Lit while VAIV\xc3\x89N "
                                                  "is on. The shores live in the song"));
    vaivenKey.setClickingTogglesState (false);
    content.addAndMakeVisible (vaivenKey);
    kitKey.setClickingTogglesState (false);
    seqKey.setClickingTogglesState (false);
    content.addAndMakeVisible (kitKey);
    content.addAndMakeVisible (seqKey);

    playKey.setButtonText ("PLAY");
    playKey.setClickingTogglesState (false);
    playKey.setTooltip ("PLAY / STOP THE PATTERN (the standalone's own clock; in a DAW it follows the transport)");
    playKey.onClick = [this] { proc.togglePlay(); };
    playKey.getProperties().set ("midiTarget", 100004);
    content.addChildComponent (playKey);
    playKey.setVisible (standalone);

    midiKey.setTooltip ("MIDI: what your controller is linked to. Right-click any knob or switch > MIDI LEARN; "
                        "PROGRAM CHANGE picks a preset. THE KIT plays on notes 36 .. 43 (C1 .. G1)");
    content.addAndMakeVisible (midiKey);

    randomKey.getProperties().set ("midiTarget", 100000);
    nextKey.getProperties().set ("midiTarget", 100001);
    prevKey.getProperties().set ("midiTarget", 100002);

    // Keys whose feature is not in this window yet are shown but cannot be pressed.
    for (juce::Component* key : std::initializer_list<juce::Component*> {
             &prevKey, &nextKey, &presetBox, &saveKey, &kitKey, &seqKey, &vaivenKey, &midiKey,
             &randomKey, &historyKey, &resetKey, &wxyzKey })
        key->setEnabled (false);

    // No key takes the keyboard: RETURN or the arrows must never press or turn one outside a step.
    for (juce::Component* key : std::initializer_list<juce::Component*> {
             &prevKey, &nextKey, &presetBox, &saveKey, &kitKey, &seqKey, &vaivenKey, &playKey, &midiKey, &skinKey,
             &randomKey, &undoKey, &redoKey, &historyKey, &resetKey, &wxyzKey })
    {
        key->setWantsKeyboardFocus (false);
        key->setMouseClickGrabsKeyboardFocus (false);
    }
}

void VelkMorvastEditor::configureZoneKeys()
{
    // The zones that are sections of their own: each builds and lays out its keys and views.
    content.addAndMakeVisible (kit);
    content.addAndMakeVisible (parts);
}

void VelkMorvastEditor::paint (juce::Graphics& g)
{
    g.fillAll (velk::morvast::getPalette ((velk::morvast::Skin) velk::morvast::currentSkin()).background);
}

void VelkMorvastEditor::resized()
{
    content.setBounds (0, 0, designWidth, designHeight);
    const float s = (float) getWidth() / (float) designWidth;
    content.setTransform (juce::AffineTransform::scale (s));
}

void VelkMorvastEditor::selectPad (int pad)
{
    if (proc.getHeld().selectedPad == pad && boundPad == pad)
        return;
    const int c = juce::jlimit (0, velk::morvast::numPads - 1, pad);
    proc.selectPad (c);
    bindPad (c);
    parts.repaint();
}

void VelkMorvastEditor::showStatus (const juce::String& text)
{
    status = text;
    statusTime = clock();
    repaintStrip (statusStrip());
}

void VelkMorvastEditor::repaintStrip (juce::Rectangle<int> area)
{
    const auto clipped = area.getIntersection (content.getLocalBounds());
    if (! clipped.isEmpty())
        content.repaint (clipped);
}

void VelkMorvastEditor::showMenu (juce::PopupMenu menu, juce::Component* target,
                                  std::function<void (int)> handler)
{
    velk::morvast::ui::popUpMenu (std::move (menu), target,
                                  [safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                   handler = std::move (handler)] (int result) {
                                      if (safe == nullptr)
                                          return;
                                      if (handler)
                                          handler (result);
                                      if (safe != nullptr)
                                          safe->takeKeysBack();
                                  });
}

void VelkMorvastEditor::showMenu (juce::PopupMenu menu, juce::Component& target, juce::Point<int> at,
                                  std::function<void (int)> handler)
{
    velk::morvast::ui::popUpMenu (std::move (menu), target, at,
                                  [safe = juce::Component::SafePointer<VelkMorvastEditor> (this),
                                   handler = std::move (handler)] (int result) {
                                      if (safe == nullptr)
                                          return;
                                      if (handler)
                                          handler (result);
                                      if (safe != nullptr)
                                          safe->takeKeysBack();
                                  });
}
