#pragma once

#include <array>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "sound/ParamTable.h"

class VelkMorvastProcessor;

namespace velk::morvast::ui
{

// The picture and the hand of VAIVÉN. With PAD off: the eight shore slots A .. H, the line through the
// route's stations, the ring where the ferry was sent and the ferry where the sound is. With PAD on: the
// square whose corners W, X, Y, Z are shores A .. D, the puck, and the list of the four corners.
// Dragging the ferry or the puck is one named undo step of its own; a slot or a corner row opens the
// shore menu, whose every change is one step of the processor's shores. Message thread only.
// Definitions: pointer and drags (VaivenStrip.cpp), drawing (VaivenStripPainting.cpp), the shore menu
// (VaivenShoreMenu.cpp).
class VaivenStrip : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit VaivenStrip (VelkMorvastProcessor& processor);
    // A drag cut short here ends its change gestures and becomes its step, as a release would.
    ~VaivenStrip() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Ends a ferry or puck drag under way as its release would (an undo or redo is coming): what it
    // moved becomes its step now, and the rest of the drag moves nothing.
    void cutDrag();

    // The shore menu of shore 1 .. 7 (B .. H): a builder, its result handler and the show that joins
    // them. The menu's files travel with the result, so an id always means the file that was shown.
    struct ShoreMenu
    {
        juce::PopupMenu menu;
        juce::Array<juce::File> files;
    };
    static constexpr int knobsNowId = 1;
    static constexpr int emptyId = 2;
    static constexpr int firstFactoryId = 100;
    static constexpr int firstFileId = 1000;
    ShoreMenu shoreMenu (int shore) const;
    void shoreMenuResult (int shore, const juce::Array<juce::File>& files, int id);
    void showShoreMenu (int shore);

    // Geometry in the strip's own pixels: a slot's width, the stations on the route, the pad's side.
    float slotWidth() const { return (float) getWidth() / 8.0f; }
    int stations() const;
    float padSide() const { return getHeight() >= 133 ? 131.0f : (float) (getHeight() - 1); }

    // What the strip shows: every number and name it is drawn from.
    struct Shown
    {
        std::array<float, 12> values {};
        std::array<juce::String, 8> shores;   // a name, or nothing for an empty shore
        int filled = 0, skin = 0, width = 0, height = 0;
        bool operator== (const Shown&) const;
    };
    Shown shownNow() const;
    // Repaints the strip when what it would show now differs from what it showed at the last call.
    void repaintChanges();

    std::function<void (const juce::String&)> onHint;
    VelkMorvastProcessor& processor;
    bool draggingFerry = false;
    bool draggingPuck = false;

private:
    bool on (int param) const;
    float raw (int param) const;
    bool filled (int shore) const;
    void hint (const juce::String& text) const;
    void setPlain (int param, float plain);

    void beginDrag (bool puck);
    void moveDrag (juce::Point<float> at);
    // Ends the change gestures of the drag under way and records what it changed as its step.
    void endDrag();

    void paintStrip (juce::Graphics&);
    void paintPad (juce::Graphics&);
    void paintCorners (juce::Graphics&, const std::array<float, 4>& weights, float strength);
    void paintCornerList (juce::Graphics&, const std::array<float, 4>& weights, bool vaivenOn);

    Shown lastShown;
    bool shownOnce = false;

    // The drag's values at its press and the name of its step.
    ParamValues dragStart {};
    juce::String dragName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenStrip)
};

} // namespace velk::morvast::ui
