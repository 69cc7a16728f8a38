#pragma once

#include "ui/sections/WindowSeams.h"
#include "ui/views/BenchView.h"

namespace velk::morvast::ui
{
struct BenchInstrument;

// THE BENCH: the zone that shows the selected pad's build and rings, strikes the whole pad from either
// body, flips the striker, BODY A and the wire from their spots, and owns the body menu (a builder and a
// result handler). What the menu does with a recording or the user's parts belongs to PARTS: the window
// wires those three asks to it. Its bounds are the zone's panel, whose outline lies just outside them.
class BenchSection : public juce::Component
{
public:
    // Reaches the instrument only through its door (ui/sections/InstrumentDoors.h), which outlives it.
    BenchSection (BenchInstrument& instrument, WindowSeams seams);

    void paint (juce::Graphics&) override;
    void resized() override;

    // One tick of the window: the view repaints only while a pad rings.
    void tick();

    // What the bench view draws: the selected pad's parts, striker, wire and switches.
    BenchView::Build benchBuild() const;
    // The body menu of the selected pad: built from the pad, body, part names and user files it is
    // given, and handled with those same copies.
    void showBodyMenu (int body, juce::Point<int> where);
    static juce::PopupMenu buildBodyMenu (int pad, int body, const juce::String& currentName,
                                          const juce::Array<juce::File>& userFiles);
    void bodyMenuPicked (int pad, int body, const juce::Array<juce::File>& userFiles, int id);

    // The asks that PARTS answers: a part from a recording (chosen, or dropped on a body), and the
    // body's part written among the user's parts.
    std::function<void (int body)> chooseRecording;
    std::function<void (int body, const juce::File& recording)> makePartFrom;
    std::function<bool (int pad, int body)> savePart;

    BenchView benchView;

private:
    // Strikes the selected pad on both engines, or lets it go.
    void strike (float velocity, bool on);

    // The build is asked for on every tick; a body's description (a few numbers made text) is made
    // again only when what it reads of the part, its fundamental and its modes' decays, changed.
    struct PartText
    {
        const juce::String& of (const Part& part);

        float fundamental = 0.0f;
        int numModes = -1;
        float decay[Part::maxModes] {};
        juce::String text;
    };
    mutable PartText described[2];

    BenchInstrument& instrument;
    WindowSeams window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BenchSection)
};

} // namespace velk::morvast::ui
