#pragma once

#include <array>
#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "sound/Engine.h"
#include "sound/Part.h"

namespace velk::morvast::ui
{

// THE BENCH: the selected pad's striker, BODY A and BODY B behind the wire, every mode of both bodies
// lit as it rings. A press on a body strikes the pad (harder towards the top), the three spots switch
// the striker, BODY A and the wire, a right click opens a body's menu, and a recording dropped on a body
// becomes its part. It owns no sound data: each paint pulls the build and a copy of the meters through
// the owner's callbacks, and every action goes out through callbacks. Geometry follows the view's size.
class BenchView : public juce::Component,
                  public juce::FileDragAndDropTarget
{
public:
    // What the view shows of the selected pad.
    struct Build
    {
        juce::String nameA, nameB;
        juce::String textA, textB;
        const Part* partA = nullptr;
        const Part* partB = nullptr;
        int strikerType = 0;
        int wireType = 0;
        int pad = 0;
        bool strikerOn = true;
        bool bodyAOn = true;
        bool wireOn = false;
        bool padOn = true;
        float hardness = 0.5f;
    };

    BenchView();
    ~BenchView() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    std::function<Build()> getBuild;
    std::function<void (View&)> getView;
    std::function<void (int body, float velocity)> onStrike;
    std::function<void (int body)> onRelease;
    std::function<void (int body, juce::File)> onDrop;
    std::function<void (int body, juce::Point<int>)> onMenu;
    std::function<void (int spot)> onSpot;
    std::function<bool()> isBusy;
    int hoverBody = -1;
    int heldBody = -1;

    // The body under a pixel: 0 BODY A, 1 BODY B, -1 neither (above the bodies, below them, between).
    int bodyAt (int x, int y) const;
    // The strike velocity of a press at a fractional height: 1 in a body's top fifth, then falling.
    float velocityAt (float y) const;
    // The half width of the two body panels.
    int bodyWidth() const { return (getWidth() - 220) / 2; }

    // One body panel: its modes on a log axis from 30 Hz to 16 kHz, lit by the levels.
    static void drawBody (juce::Graphics&, juce::Rectangle<float> area, const Part* part, const juce::String& name,
                          const juce::String& text, const juce::String& letter, bool on, const float (&levels)[32],
                          const float (&hz)[32], bool hover);
    // One mode of a body as drawn: where its bar stands, its colour, and, lit, the glow around it.
    struct Bar
    {
        float x = 0.0f, top = 0.0f, height = 0.0f;
        juce::uint32 colour = 0, glow = 0;
        bool lit = false;
        bool operator== (const Bar&) const = default;
    };
    struct Bars
    {
        std::array<Bar, Part::maxModes> bar {};
        int count = 0;
        bool operator== (const Bars&) const = default;
    };
    // The bars of a body panel's modes, from the part and the live levels and frequencies.
    static Bars modeBars (juce::Rectangle<float> area, const Part* part, bool on, const float (&levels)[32],
                          const float (&hz)[32]);

    // What the view shows, reduced to what reaches a pixel: the build as written, the striker's colour
    // and every mode's bar.
    struct Shown
    {
        juce::String nameA, nameB, textA, textB;
        int strikerType = 0, wireType = 0, pad = 0, hardPercent = 0, hover = -1, skin = 0, width = 0, height = 0;
        bool strikerOn = true, bodyAOn = true, wireOn = false, padOn = true, busy = false;
        juce::uint32 striker = 0;
        Bars a, b;
    };
    Shown shownNow() const;
    // Repaints what would look different now from what was last shown: everything the first time or
    // when the build changed, else the striker column and the body panels whose modes changed (while a
    // pad rings, until its ring has died away under what the bars can show).
    void repaintChanges();
    juce::RectangleList<int> changedAreas (const Shown& before, const Shown& after) const;

    // Where a frequency sits on a graph of that width: 30 Hz at 0, 16 kHz at the width, clamped.
    static float axisPosition (float hz, float width);

    static bool isAcceptedFile (const juce::String& path);

    static constexpr const char* acceptedExtensions = "wav;aif;aiff;flac;mp3;m4a;caf;ogg";

private:
    void paintStriker (juce::Graphics&, const Build&, const View&);
    void paintWireAndB (juce::Graphics&, const Build&, const View&);
    void paintSpots (juce::Graphics&, const Build&);
    void paintGlow (juce::Graphics&, bool wireOn);
    Shown shownFrom (const Build&, const View&) const;

    // What the last tick found shown, and the areas a paint since then drew differently from it: a
    // repaint asked for elsewhere may have drawn a passing state, which the next tick puts right.
    std::optional<Shown> lastShown;
    juce::RectangleList<int> drawnSinceTick;

    // The background glow at the last size, scale and skin it was made for: a radial gradient over the
    // whole view costs more than the rest of the bench together, and it only changes with those.
    juce::Image glow;
    float glowScale = 0.0f;
    int glowSkin = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BenchView)
};

} // namespace velk::morvast::ui
