#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "pad/PadDrive.h"
#include "pad/PadTemplates.h"

namespace velk::pad
{

// The WXYZ pad engine. Four axis parameters X, Y, Z, W move up to four target parameters (AXES)
// or blend four corner targets (CORNERS). All settings live in the "PAD" child of the processor's
// state tree, so they are saved, restored and undone with it. Everything except parameterChanged
// runs on the message thread, driven by a 16 ms timer that runs only while something moves or waits
// (DRIVE, an open touch, an axis to follow): at rest the pad costs no wake-ups.
class Engine : public juce::Timer,
               public juce::AudioProcessorValueTreeState::Listener,
               public juce::ValueTree::Listener
{
public:
    struct Setup
    {
        std::vector<juce::RangedAudioParameter*> params;   // what the pad may move; a target index is a position here
        std::function<juce::String (int)> groupOf;         // target index -> submenu name (empty: OTHER)
        std::vector<Template> templates;                    // built-ins in menu order; the first sets up a fresh pad
        juce::File userFile;                                // "Pad Templates.xml"
        bool allowRandom = true;                            // the panel offers its RANDOM key
        juce::String idPrefix = "pad";                      // the axis parameter ids are idPrefix + X, Y, Z, W
        juce::UndoManager* undoManager = nullptr;           // records the PAD settings' changes (none: not undoable)
    };

    Engine (juce::AudioProcessorValueTreeState& apvts, Setup setup);
    ~Engine() override;

    void timerCallback() override;

    // Starts the tick if it sleeps (message thread).
    void wake();
    // Starts the tick when a move from another thread waits for it (message thread; the processor's
    // own tick calls it, since a host's audio thread may not start a timer).
    void wakeIfWaiting();
    // Nothing for the tick to do: no DRIVE running, no touch open, no pointer held, no axis to follow.
    bool atRest() const;
    static constexpr int tickMs = 16;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    // Any thread: only raises the axis's dirty flag.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // ---- Reading the PAD child (each call looks it up afresh, creating it without undo) ----
    bool isOn() const;
    bool isCorners() const;
    bool isHold() const;
    bool isDriveOn() const;
    int driveRate() const;     // as stored
    int driveShape() const;    // as stored
    float driveSize() const;   // not finite reads as 0.7; limited to 0..1
    juce::String templateName() const;
    bool cornerDown (int corner) const;
    int axisTarget (int axis) const;      // target index or -1
    int cornerTarget (int corner) const;  // target index or -1
    int target (int slot) const;          // the corner target in CORNERS mode, else the axis target

    // The PAD child itself (found or created without undo).
    juce::ValueTree padTree() const;

    // ---- Changing it ----
    // Sets one PAD property through the undo manager, joining the open transaction; bumps changeCount.
    void set (const juce::String& property, const juce::var& value);
    void setDrive (bool on);
    void applyTemplate (const Template& t, bool undoable);
    void ensureSetup();

    // ---- User templates ----
    std::vector<Template> userTemplates() const;
    // Rewrites the user file whole; false when it could not be written (the old file is then kept).
    bool writeUserTemplates (const std::vector<Template>& templates, juce::File* keptAs = nullptr);

    // ---- Touch and pointer ----
    void beginTouch();
    // Ends an open touch: the gestures on its targets end, the targets stay. Nothing when none is open.
    void endTouch();
    // The pointer went down on the pad square (ignored while the pad is OFF or already held).
    void pointerPressed();
    // The pointer was released (ignored unless held): HOLD keeps the targets, else they and the dot
    // return to where the touch began; with DRIVE on the figure restarts around the release point.
    void pointerReleased();

    // Display text of a target's normalised value, with its unit label; empty out of range.
    juce::String valueText (int targetIndex, float value) const;

    // Value of an axis (0 for a missing parameter).
    float axisValue (int axis) const;

    juce::AudioProcessorValueTreeState& apvts;
    Setup setup;
    std::array<juce::AudioProcessorParameter*, 4> axisParams {};
    std::array<std::atomic<bool>, 4> dirty {};
    std::array<float, 4> lastValues {};
    bool touching = false;
    bool mouseHeld = false;
    std::atomic<bool> writing { false };
    std::atomic<bool> resync { false };
    std::array<float, 2> touchOrigin { 0.5f, 0.5f };
    std::vector<std::pair<int, float>> touched;
    juce::uint32 lastChangeMs = 0;
    int changeCount = 0;

    // Written by the processor's audio block (store with relaxed order), read by the tick.
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> position { 0.0 };
    std::atomic<bool> playing { false };

    std::array<float, 2> driveAnchor { 0.5f, 0.5f };
    double phase = 0.0;
    double lastTickMs = 0.0;
    int driftQuarter = -1;
    std::array<float, 2> driftFrom { 0.0f, 0.0f };
    std::array<float, 2> driftTo { 0.0f, 0.0f };
    juce::Random random;

private:
    std::array<juce::String, 4> axisIds;   // made once, so the listener compares without allocating

    int findTarget (const juce::String& property) const;
    // Moves the targets after the axes that changed since the last look (the dirty flags).
    void followAxes();
    void blendCorners();
    void driveStep (double dtSeconds);
    void endTargetGestures();
    void writeAxis (int axis, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};

} // namespace velk::pad
