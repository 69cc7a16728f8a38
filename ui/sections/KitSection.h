#pragma once

#include "ui/sections/WindowSeams.h"
#include "ui/views/KitView.h"

namespace velk::morvast::ui
{
struct KitInstrument;

// THE KIT: the zone with its lane keys (LOUD, CHANCE, PITCH), its CLEAR key, the pattern grid and the
// title line that shows the voices sounding and the engine's load. It builds, places and labels its own
// controls, paints its own panel, owns its three menus (a pad's, a step's and CLEAR's: each a builder
// and a result handler) and changes the pattern only through the instrument's named operations
// (KitInstrument).
// Its bounds are the zone's panel; it paints the panel's outline just outside them, where the window
// painted it before, so it draws unclipped.
class KitSection : public juce::Component
{
public:
    // Reaches the instrument only through its door (ui/sections/InstrumentDoors.h), which outlives it.
    KitSection (KitInstrument& instrument, WindowSeams seams);

    void paint (juce::Graphics&) override;
    void resized() override;

    // One tick of the window: repaints the grid where its picture changed and the title line when the
    // line it shows changed.
    void tick();

    // The title line: the play mode, the selected pad (from 1), the voices sounding and the load.
    static juce::String runningLine (bool keysMode, int pad, int sounding, float load);
    // Where the title line is drawn in the window, for a zone at `zone`.
    static juce::Rectangle<int> runningStrip (juce::Rectangle<int> zone);

    // The three menus, each a builder and a result handler; the show functions join the two.
    juce::PopupMenu padMenu (int pad) const;
    void padMenuPicked (int pad, int id);
    juce::PopupMenu stepMenu (int pad, int step) const;
    void stepMenuPicked (int pad, int step, int id);
    juce::PopupMenu clearMenu (int selected) const;
    void clearMenuPicked (int selected, int id);
    void showPadMenu (int pad, juce::Point<int> atInKit);
    void showStepMenu (int pad, int step, juce::Point<int> atInKit);
    void showClearMenu();

    juce::TextButton loudKey { "LOUD" }, chanceKey { "CHANCE" }, pitchKey { "PITCH" }, clearKey { "CLEAR" };
    KitView kitView;

private:
    // A step write while a gesture on the grid lasts: straight into the live pattern and both engines.
    void stepLane (int pad, int step, float value, int lane);
    // The gesture's end: one undo step of that name, only when the pattern changed.
    void gestureEnd (const juce::String& label);
    // A press on a pad's name selects it and strikes it; its release lets go of it.
    void padPress (int pad, float velocity);
    void padRelease (int pad);
    void configureKeys();
    void installKitView();
    juce::String currentRunningLine() const;

    KitInstrument& instrument;
    WindowSeams window;
    juce::String shownRunning;   // the title line as last shown

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitSection)
};

} // namespace velk::morvast::ui
