// THE KIT's zone: its keys and grid, what the grid reads from the instrument's live score, what its
// gestures do to the pattern, the pad strikes from its names, its panel and title line, and its tick.
// The menus are in KitMenus.cpp.

#include "ui/sections/KitSection.h"

#include <cmath>

#include "ui/look/ClipPainting.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"
#include "ui/sections/InstrumentDoors.h"
#include "ui/widgets/OwnSteps.h"

namespace velk::morvast::ui
{

KitSection::KitSection (KitInstrument& doors, WindowSeams seams) : instrument (doors), window (std::move (seams))
{
    // Clicks on the zone's own space fall through to the window (its module menu); the keys and the
    // grid take theirs.
    setInterceptsMouseClicks (false, true);
    setPaintingIsUnclipped (true);
    configureKeys();
    installKitView();
}

void KitSection::configureKeys()
{
    for (auto* key : { &loudKey, &chanceKey, &pitchKey })
    {
        key->setClickingTogglesState (true);
        key->setRadioGroupId (78);
        addAndMakeVisible (key);
    }
    loudKey.setToggleState (true, juce::dontSendNotification);
    loudKey.setTooltip ("DRAG SETS LOUD: drag a step up / down for how loud it is");
    chanceKey.setTooltip ("DRAG SETS CHANCE: how often a step plays. Drag a step up / down, drag across to give the "
                          "same to others, click: 100, 75, 50, 25 %");
    pitchKey.setTooltip ("DRAG SETS PITCH: a step on another note (semitones, on top of TUNE). Drag up / down, drag "
                         "across to give the same to others, Alt-click: back to 0");
    clearKey.setTooltip ("CLEAR THE PATTERN: every step off, or only the chances / pitches back home. One UNDO takes "
                         "it back");
    addAndMakeVisible (clearKey);

    // Exactly one lane key is on; the one switched on decides what the grid shows and drags.
    const std::pair<juce::TextButton*, int> lanes[] = { { &loudKey, 0 }, { &chanceKey, 1 }, { &pitchKey, 2 } };
    for (auto [key, lane] : lanes)
        key->onClick = [this, key = key, lane = lane] {
            if (key->getToggleState())
            {
                kitView.lane = lane;
                kitView.repaint();
            }
        };
    clearKey.onClick = [this] { showClearMenu(); };

    // No key takes the keyboard: RETURN or the arrows must never press one outside a step.
    for (auto* key : { &loudKey, &chanceKey, &pitchKey, &clearKey })
    {
        key->setWantsKeyboardFocus (false);
        key->setMouseClickGrabsKeyboardFocus (false);
    }
}

void KitSection::installKitView()
{
    auto& score = instrument.getScore();
    addAndMakeVisible (kitView);
    // The kit makes its own steps: the editor's pointer gestures leave its presses alone.
    markOwnSteps (kitView, OwnSteps::itself);

    kitView.getPattern = [&score]() -> const Pattern& { return score.pattern; };
    kitView.getSelectedPad = [&score] { return score.selectedPad; };
    kitView.getPadName = [&score] (int pad) { return score.parts[juce::jlimit (0, numPads - 1, pad)][0].name; };
    kitView.isPadOn = [this] (int pad) {
        if ((unsigned) pad >= (unsigned) numPads)
            return false;
        return instrument.rawValue (pad * paramsPerPad) > 0.5f;
    };
    kitView.getView = [this] (View& view) { view = instrument.readView(); };
    kitView.onPadPress = [this] (int pad, float velocity) { padPress (pad, velocity); };
    kitView.onPadRelease = [this] (int pad) { padRelease (pad); };
    kitView.onGestureStart = [this] { instrument.beginStepDrag(); };
    kitView.onStepLane = [this] (int pad, int step, float value, int lane) { stepLane (pad, step, value, lane); };
    kitView.onGestureEnd = [this] (juce::String label) { gestureEnd (label); };
    kitView.onPadLamp = [this] (int pad) { window.togglePadSwitch (pad, 0); };
    kitView.onStepMenu = [this] (int pad, int step, juce::Point<int> at) { showStepMenu (pad, step, at); };
    kitView.onPadMenu = [this] (int pad, juce::Point<int> at) { showPadMenu (pad, at); };
    kitView.setTooltip ("THE KIT: the light on a pad turns it ON / OFF (its settings stay); click a pad to put it on "
                        "the bench and strike it; click a step to turn it on (shift: loud, Alt: soft), press and drag "
                        "along a row to paint steps on (or off, from an on step), drag a step up / down for how loud; "
                        "right-click a step: how hard, where it is struck; right-click a pad: LENGTH, EUCLID, CLEAR, "
                        "COPY THE BUILD. Notes 36 .. 43 play the pads");
}

void KitSection::resized()
{
    const int w = getWidth();
    loudKey.setBounds (200, 6, 58, 18);
    chanceKey.setBounds (262, 6, 58, 18);
    pitchKey.setBounds (324, 6, 58, 18);
    clearKey.setBounds (w - 68, 6, 58, 18);
    kitView.setBounds (10, 30, w - 20, getHeight() - 38);
}

juce::String KitSection::runningLine (bool keysMode, int pad, int sounding, float load)
{
    const auto percent = (int) std::nearbyint ((double) load * 100.0);   // halves go to the even neighbour
    juce::String line = keysMode ? "KEYS PLAY PAD " + juce::String (pad) + "   "
                                 : "36 .. 43 PADS, REST PAD " + juce::String (pad) + "   ";
    return line + juce::String (sounding) + " SOUNDING   CPU " + juce::String (percent) + "%";
}

juce::Rectangle<int> KitSection::runningStrip (juce::Rectangle<int> zone)
{
    return { zone.getX() + 390, zone.getY() + 8, zone.getRight() - 74 - (zone.getX() + 390), 14 };
}

juce::String KitSection::currentRunningLine() const
{
    const auto view = instrument.readView();
    const bool keys = juce::roundToInt (instrument.rawValue (GlobalParam::playMode)) == 1;
    return runningLine (keys, instrument.getScore().selectedPad + 1, view.sounding, view.cpu);
}

void KitSection::paint (juce::Graphics& g)
{
    const auto* laf = dynamic_cast<const velk::morvast::ui::LookAndFeel*> (&getLookAndFeel());
    if (laf == nullptr)
        return;
    const auto& P = getPalette ((Skin) currentSkin());
    const auto zone = getLocalBounds();
    laf->drawPanel (g, zone.toFloat(), 0.0f, "06  THE KIT");

    // The caption before the lane keys, and the title line.
    if (! touches (g, { 128.0f, 9.0f, (float) zone.getWidth() - 204.0f, 12.0f }))
        return;
    g.setFont (laf->data (9.0f));
    g.setColour (velk::morvast::ui::reachContrast (P.dimText, P.panel, 5.0f));
    g.drawText ("DRAG SETS", juce::Rectangle<int> (128, 9, 68, 12), juce::Justification::centredLeft, false);
    // The line the last tick found: a repaint asked for elsewhere between two ticks draws what the strip
    // shows, never a newer load that only part of the strip would show; the tick repaints the whole
    // strip when the line changes. Before the first tick the line is read live.
    const auto line = shownRunning.isNotEmpty() ? shownRunning : currentRunningLine();
    g.drawFittedText (line, { 392, 9, zone.getWidth() - 468, 12 }, juce::Justification::centredRight, 1, 0.8f);
}

void KitSection::tick()
{
    // The grid repaints only where its picture would change (the playing step, a pad's lamp).
    kitView.repaintChanges();
    const auto line = currentRunningLine();
    if (line != shownRunning)
    {
        shownRunning = line;
        repaint (runningStrip (getLocalBounds()));
    }
}

void KitSection::stepLane (int pad, int step, float value, int lane)
{
    // The processor writes only between a gesture's start and end and only inside the grid, so a stray
    // call changes nothing; it stages the whole pattern into both engines at once.
    using Lane = KitInstrument::Lane;
    instrument.dragStep (pad, step, value, lane == 2 ? Lane::pitch : lane == 1 ? Lane::chance : Lane::velocity);
}

void KitSection::gestureEnd (const juce::String& label)
{
    instrument.endStepDrag (label);
    kitView.repaint();
}

void KitSection::padPress (int pad, float velocity)
{
    if ((unsigned) pad >= (unsigned) numPads)
        return;
    window.selectPad (pad);
    instrument.hit (pad, velocity, true);
}

void KitSection::padRelease (int pad)
{
    if ((unsigned) pad >= (unsigned) numPads)
        return;
    instrument.hit (pad, 0.0f, false);
}

} // namespace velk::morvast::ui
