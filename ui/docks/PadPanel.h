#pragma once

#include <array>
#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "pad/PadEngine.h"
#include "ui/docks/Dock.h"
#include "ui/docks/PadStyle.h"

namespace velk::morvast::ui
{

// The window onto the pad engine: the four slots with their targets, the mode, HOLD and DRIVE keys,
// and the pad area where the dot is moved by hand. It keeps no pad state of its own: every change is
// a write through the engine, and it learns of every change (its own, MIDI's, the host's, undo's) by
// polling the engine's change count. Construction, keys and timer live in PadPanel.cpp, the menus and
// the template dialog in PadPanelMenus.cpp, drawing and pointer in PadPanelPointer.cpp.
class PadPanel : public velk::morvast::ui::Dock, public juce::Timer
{
public:
    using MidiMenu = std::function<void (std::vector<int> axes, const juce::String& title, juce::Component* anchor)>;
    using Status = std::function<void (const juce::String&)>;
    // A name prompt: title, starting text; `done` hears the name, or is never called when cancelled.
    using AskName = std::function<void (const juce::String& title, const juce::String& initial,
                                        std::function<void (juce::String)> done)>;

    PadPanel (velk::pad::Engine& engine, PadStyle style, MidiMenu onMidiMenu, Status onStatus);
    ~PadPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // Lets go of the pad as a release would (also for a touch cut short before its release comes).
    void letGo();
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Re-reads the engine into the keys and repaints.
    void refresh();

    // The display name of a target index: its parameter's name, upper-cased; "-" when there is none.
    juce::String displayName (int target) const;

    // The save dialog's prompt; the editor hands in its own, so tests can answer it.
    AskName askName;
    // A press (or a wheel) on DRIVE SIZE, heard before its thumb moves: the size is written at the press
    // itself, so whoever keeps the steps opens this one here.
    std::function<void()> onSizeStart;

    velk::pad::Engine& engine;
    PadStyle style;
    MidiMenu onMidiMenu;
    Status onStatus;

    std::array<juce::TextButton, 4> targetKeys;
    std::array<juce::TextButton, 4> directionKeys;
    juce::TextButton onKey, modeKey, holdKey, resetKey, templatesKey, randomKey, driveKey, shapeKey, rateKey;
    juce::Slider sizeSlider;
    juce::Rectangle<int> padArea;
    juce::Random random;
    int dragMode = -1;
    int dragStartY = 0;
    int seenChangeCount = -1;
    float dragStartValue = 0.0f;
    bool cornersShown = false;

    struct TrailPoint
    {
        float x = 0.0f, y = 0.0f, age = 1.0f;
    };
    std::array<TrailPoint, 32> trail {};
    int trailHead = 0;
    std::array<float, 2> lastDot { -1.0f, -1.0f };

    // Every number the pad area is drawn from (the axes, the trail, DRIVE's circle, the targets, their
    // values and the keys' states), compared tick by tick so the area is repainted only when it changed.
    using PadPicture = std::array<float, 120>;
    PadPicture padPicture() const;
    PadPicture shownPad {};
    bool padShown = false;

    // The targets (positions in the engine's parameter list) of the last touch made by hand, noted at
    // its release before the engine forgets them, and whether the release left them where they were.
    // The editor records those as the user's step.
    std::vector<int> lastTouchTargets;
    bool lastTouchKept = false;

    // Key actions, public so the editor's tests and keyboard can reach them as the keys do.
    void toggleOn();
    void toggleMode();
    void toggleHold();
    void toggleDrive();
    void flipDirection (int corner);
    void resetPad();
    void randomTargets();
    void sizeChanged();

    // Menus: each has a builder and a result handler; showing one joins the two.
    juce::PopupMenu targetMenu (int slot) const;
    void targetResult (int slot, int id);
    juce::PopupMenu choiceMenu (const juce::String& title, int current, int count,
                                const std::function<juce::String (int)>& name) const;
    juce::PopupMenu templateMenu (const std::vector<velk::pad::Template>& yours) const;
    void templateResult (const std::vector<velk::pad::Template>& yours, int id);
    void saveTemplate (const juce::String& typed);

    // The inner area the dot lives in, and the mapping of a normalised pair into it.
    juce::Rectangle<float> innerArea() const;
    juce::Point<float> toPad (float x, float y) const;

private:
    void showTargetMenu (int slot);
    void showTemplates();
    void askTemplateName();
    void showChoice (juce::Button& key, const juce::String& title, int current, int count,
                     std::function<juce::String (int)> name, std::function<void (int)> pick);
    void paintPad (juce::Graphics&);
    void paintPadGround (juce::Graphics&, juce::Rectangle<float> pad, juce::Rectangle<float> inner) const;
    void paintTrail (juce::Graphics&) const;
    void paintDrivePath (juce::Graphics&) const;
    void paintCornerPulls (juce::Graphics&, juce::Point<float> dot, float x, float y, juce::Rectangle<float> inner,
                           juce::Rectangle<int> labels) const;
    void paintAxes (juce::Graphics&, juce::Point<float> dot, juce::Rectangle<float> inner, juce::Rectangle<int> labels) const;
    void paintPadOff (juce::Graphics&, juce::Rectangle<float> pad) const;
    void paintArc (juce::Graphics&, juce::Point<float> dot, float value, float start, float sweep,
                   const juce::String& letter) const;
    void setText (juce::Button& key, const juce::String& text);
    void setSlotTarget (int slot, const juce::String& id);
    void moveDot (juce::Point<float> p);
    float axis (int a) const;
    void writeAxis (int a, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadPanel)
};

} // namespace velk::morvast::ui
