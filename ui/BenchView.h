#pragma once

#include <functional>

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
    // Where a frequency sits on a graph of that width: 30 Hz at 0, 16 kHz at the width, clamped.
    static float axisPosition (float hz, float width);

    static bool isAcceptedFile (const juce::String& path);

    static constexpr const char* acceptedExtensions = "wav;aif;aiff;flac;mp3;m4a;caf;ogg";

private:
    void paintStriker (juce::Graphics&, const Build&, const View&);
    void paintWireAndB (juce::Graphics&, const Build&, const View&);
    void paintSpots (juce::Graphics&, const Build&);
    void paintGlow (juce::Graphics&, bool wireOn);

    // The background glow at the last size, scale and skin it was made for: a radial gradient over the
    // whole view costs more than the rest of the bench together, and it only changes with those.
    juce::Image glow;
    float glowScale = 0.0f;
    int glowSkin = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BenchView)
};

} // namespace velk::morvast::ui
