/*
 * Feeds pointer input to the editor's kit view and keeps a record of the calls that come out of
 * it. The constructor empties the pattern and then wraps the view's callbacks, so a press travels
 * through the view, into the records and on to the editor's handler. Tests compare those records
 * with the pattern and the undo history, and clear them between steps with forget().
 */
#pragma once

#include <vector>

#include "EditorRig.h"
#include "processor/HistoryNames.h"

namespace velk::test
{

// The real editor's kit view over a real processor, with every call the view makes noted on its way to
// the editor's own handler (menus are noted only: a test opens them through their builders).
struct KitRig : EditorRig
{
    struct Write
    {
        int pad, step;
        float value;
        int lane;
    };

    KitRig() : kit (e().kit.kitView), pointer (e())
    {
        // Every test starts from an empty pattern.
        inside (p()).score.pattern = velk::morvast::Pattern();
        // The pattern was replaced directly in the score, so the change is announced by hand here.
        inside (p()).scoreChanged();
        passThrough (kit.onStepLane, [this] (int pad, int step, float value, int lane) {
            writes.push_back ({ pad, step, value, lane });
        });
        passThrough (kit.onGestureEnd, [this] (juce::String label) { labels.add (label); });
        passThrough (kit.onGestureStart, [this] { ++starts; });
        passThrough (kit.onPadPress, [this] (int pad, float velocity) { presses.push_back ({ pad, velocity }); });
        passThrough (kit.onPadRelease, [this] (int pad) { releases.push_back (pad); });
        passThrough (kit.onPadLamp, [this] (int pad) { lamps.push_back (pad); });
        // These two replace the editor's handlers outright, so no menu opens; the click position
        // is dropped.
        kit.onStepMenu = [this] (int pad, int step, juce::Point<int>) { stepMenus.push_back ({ pad, step }); };
        kit.onPadMenu = [this] (int pad, juce::Point<int>) { padMenus.push_back (pad); };
    }

    template <typename Fn, typename Note>
    static void passThrough (Fn& fn, Note note)
    {
        // The init-capture copies the old handler before fn is overwritten; capturing fn by
        // reference would make the wrapper call itself. The note is taken first, and an unset
        // handler is skipped.
        fn = [real = fn, note] (auto... args) {
            note (args...);
            if (real)
                real (args...);
        };
    }

    // The centre of a step's cell, and a point in a row's name cell.
    juce::Point<float> stepAt (int row, int step) const
    {
        return kit.cell (row, step).getCentre().toFloat();
    }
    juce::Point<float> nameAt (int row) const { return { 80.0f, (float) kit.cell (row, 0).getCentreY() }; }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pointer.press (kit, at, mods);
    }
    void drag (juce::Point<float> to) { pointer.drag (kit, to); }
    void release (juce::Point<float> at) { pointer.release (kit, at); }
    void click (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (at, mods);
        release (at);
    }

    void setLane (int lane)
    {
        // lane must be 0 (loudKey), 1 (chanceKey) or 2 (pitchKey); it is not range-checked.
        juce::Button* keys[] = { &e().kit.loudKey, &e().kit.chanceKey, &e().kit.pitchKey };
        pointer.click (*keys[lane]);
    }

    velk::morvast::Pattern& pattern() { return inside (p()).score.pattern; }
    float velocity (int row, int step) { return pattern().velocity[row][step]; }

    int undoSteps() { return p().getUndoManager().getUndoDescriptions().size(); }
    juce::String lastStep() { return ::velk::morvast::HistoryNames::labelOf (p().getUndoManager().getUndoDescription()); }

    void forget()
    {
        // Only the records go: the pattern, the undo history and the chosen lane stay as they are.
        writes.clear();
        labels.clear();
        starts = 0;
        presses.clear();
        releases.clear();
        lamps.clear();
        stepMenus.clear();
        padMenus.clear();
    }

    velk::morvast::ui::KitView& kit;
    Pointer pointer;
    std::vector<Write> writes;
    juce::StringArray labels;
    int starts = 0;
    std::vector<std::pair<int, float>> presses;
    std::vector<int> releases, lamps, padMenus;
    std::vector<std::pair<int, int>> stepMenus;
};

} // namespace velk::test
