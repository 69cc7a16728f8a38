#pragma once

#include <functional>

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

    // Step click values of the LOUD lane.
    static constexpr float loud = 0.95f, normal = 0.72f, soft = 0.42f;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitView)
};

} // namespace velk::morvast::ui
