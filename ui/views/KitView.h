#pragma once

#include <array>
#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "sound/Engine.h"
#include "sound/Pattern.h"

namespace velk::morvast::ui
{

// The pattern grid: one row per pad with its lamp, number and name, then its 16 steps, shown in one of
// three lanes (LOUD, CHANCE, PITCH) with the playing step marked. It owns no pattern: everything is read
// at paint time through the providers and every action leaves through the callbacks, which its owner
// installs; an empty one is skipped. Geometry follows the view's own size.
class KitView : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    KitView() = default;
    ~KitView() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Providers
    std::function<const velk::morvast::Pattern&()> getPattern;
    std::function<int()> getSelectedPad;
    std::function<juce::String (int pad)> getPadName;
    std::function<bool (int pad)> isPadOn;
    std::function<void (velk::morvast::View&)> getView;

    // Actions
    std::function<void (int pad, float velocity)> onPadPress;
    std::function<void (int pad)> onPadRelease;
    std::function<void()> onGestureStart;
    std::function<void (int pad, int step, float value, int lane)> onStepLane;
    std::function<void (juce::String label)> onGestureEnd;
    std::function<void (int pad)> onPadLamp;
    std::function<void (int pad, int step, juce::Point<int> point)> onStepMenu;
    std::function<void (int pad, juce::Point<int> point)> onPadMenu;

    // What the grid shows, read through the providers and the live view: everything its picture depends
    // on, reduced to what reaches a pixel (a lamp's colour, not the level behind it).
    struct Shown
    {
        struct Row
        {
            juce::String name;
            bool on = true, selected = false;
            juce::uint32 lamp = 0;
            int length = 0, playing = -1;
            float velocity[velk::morvast::Pattern::numSteps] {}, chance[velk::morvast::Pattern::numSteps] {},
                  pitch[velk::morvast::Pattern::numSteps] {}, position[velk::morvast::Pattern::numSteps] {};
        };
        std::array<Row, velk::morvast::Pattern::numRows> rows;
        int lane = 0, skin = 0, width = 0, height = 0;
    };
    Shown shownNow() const;
    // Repaints what would look different now from what was last shown: everything the first time or
    // after the lane, the size or the skin changed, else the name cells and step cells that changed
    // (while the pattern plays, the cells of the step that left and the step that came).
    void repaintChanges();
    // Where two pictures differ, in the view's pixels.
    juce::RectangleList<int> changedAreas (const Shown& before, const Shown& after) const;

    // Ends the gesture under way as its release would, so what it wrote becomes its step now (an undo
    // or redo is coming); the rest of the drag writes nothing. Nothing when none is under way.
    void cutGesture();

    // 0 LOUD (velocity), 1 CHANCE, 2 PITCH; written by the owner.
    int lane = 0;

    // The gesture under way.
    int pressedPad = -1;
    bool dragging = false, adjusting = false;
    int dragRow = 0, dragStep = 0, lastStep = 0;
    float dragValue = 0.0f, baseValue = 0.0f, startY = 0.0f;
    int painted = 0;
    bool crossed = false, altHeld = false;

    // Geometry at the view's current size ---------------------------------------------------------------
    float rowHeight() const;                        // (h - 14) / 8
    float rowPitch() const { return rowHeight() + 2.0f; }
    float stepWidth() const;                        // (w - 158) / 16
    int cellX (int step) const;                     // step may be 16: where a 17th cell would start
    int cellWidth() const;
    juce::Rectangle<int> cell (int row, int step) const;
    int lampTop (int row) const;
    // The row whose band (its cells with a 1-px margin) holds y, or -1.
    int rowAt (int y) const;
    // The step column a press at x lands on (the cells with a 1-px margin), or -1.
    int stepAt (int x) const;
    // The step column under x while dragging: anything left of step 2 is step 1, anything right is 16.
    int columnUnder (float x) const;

private:
    const velk::morvast::Pattern* pattern() const;
    float laneValue (int row, int step) const;
    void write (int step, float value);
    void startGesture (int row, int step, float value, float y, bool alt);
    void endStepGesture (bool released);
    void paintRow (juce::Graphics&, const velk::morvast::Pattern&, const velk::morvast::View&, int row, int selected);
    Shown shownFrom (const velk::morvast::Pattern&, const velk::morvast::View&, int selected) const;

    // What the last tick found shown, and the areas a paint since then drew differently from it: a
    // repaint asked for elsewhere may have drawn a passing state, which the next tick puts right.
    std::optional<Shown> lastShown;
    juce::RectangleList<int> drawnSinceTick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitView)
};

} // namespace velk::morvast::ui
