#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/widgets/BubbleLayer.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/DisplayTick.h"
#include "sound/ParamTable.h"
#include "ui/sections/BenchSection.h"
#include "ui/sections/HeaderSection.h"
#include "ui/sections/KitSection.h"
#include "ui/sections/PartsSection.h"
#include "ui/sections/ProcessorDoors.h"
#include "ui/widgets/Learnable.h"
#include "ui/widgets/SaveDialog.h"
#include "ui/look/LookAndFeel.h"
#include "ui/docks/RandomDock.h"
#include "ui/sections/ModulePlate.h"
#include "ui/look/Skin.h"
#include "ui/views/ThanksPage.h"
#include "ui/docks/VaivenDock.h"

namespace velk::morvast::ui
{
class HistoryPanel;
class PadPanel;
}

class VelkMorvastProcessor;

// The instrument's window: a fixed 1180 x 760 design scaled as one piece, the header, the module plates
// (each builds its own controls, bound to their parameters), the zones of the views, the docks and the
// status line. Its public part is what the plug-in, the tools and the tests reach; the rest is private.
// Its definitions are split by concept:
//   EditorFrame.cpp      construction, teardown, pad selection, the status line and menus shown
//   EditorSettings.cpp   the settings file
//   EditorSeams.cpp      the dialogs tests answer, and what the sections may ask of the window
//   EditorControls.cpp   the plates' wiring and the knobs' drags
//   EditorLayout.cpp     where every child sits
//   EditorPainting.cpp   the painted backdrop
//   EditorTimer.cpp      the tick, the status line's expiry and the hints
//   EditorGestures.cpp   what a press, a wheel notch or a pick records; undo and redo
//   EditorKeys.cpp       the keyboard, ESC's ladder and keys from the window around the editor
//   EditorModules.cpp    the module zones and their menu
//   EditorMidiLinks.cpp  the MIDI key's menu
//   EditorPresets.cpp    the preset keys, the preset menu and SAVE
//   EditorKits.cpp       the KIT and SEQ keys
//   EditorView.cpp       the view menu, the window's size and the skin
//   EditorCredits.cpp    the credits page
//   EditorDocks.cpp      the docks' registry: open, close, toggle, which is open
//   EditorRandom.cpp     the RANDOM and RESET docks
//   EditorWxyz.cpp       the WXYZ dock
//   EditorVaiven.cpp     the VAIVÉN dock
//   EditorHistory.cpp    the HISTORY panel
//   StandalonePorts.cpp  the standalone's device dialog, looked up from the window
class VelkMorvastEditor : public juce::AudioProcessorEditor,
                          private juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 1180;
    static constexpr int designHeight = 760;

    explicit VelkMorvastEditor (VelkMorvastProcessor& processor);
    ~VelkMorvastEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // The window's tick, every 33 ms on the display's frames (see `displayTick`).
    void timerCallback();

    // The content: every child lives in it, in design coordinates; the editor scales it as one piece.
    struct Content : juce::Component
    {
        explicit Content (VelkMorvastEditor& e) : editor (e) {}
        void paint (juce::Graphics&) override;
        void resized() override { editor.layoutContent(); }
        VelkMorvastEditor& editor;
    };

    // Frame ----------------------------------------------------------------------------------------------
    void selectPad (int pad);
    void showStatus (const juce::String& text);
    juce::String getStatusText() const { return status; }

    // Module plates -------------------------------------------------------------------------------------
    // Ties the plates' pad-following controls to a pad, once a gesture under way has ended.
    void bindPad (int pad);
    // The plate known by this key ("STRIKER", "BODY A", "WIRE", "DAMPER", "PAD", "CASE", "PLAY"); none
    // when there is no such plate.
    velk::morvast::ui::ModulePlate* plate (const juce::String& key) const;

    // Keyboard, pointer gestures, module zones and MIDI menus -------------------------------------------
    bool keyPressed (const juce::KeyPress&) override;

    // A gesture of the user's own records what it changed into the open gesture's step (the values
    // before it, as `VelkMorvastProcessor::addValuesStep` takes them); the release names the step after
    // every parameter recorded this way.
    void addGestureStep (const velk::morvast::ParamValues& before);
    // Undo and redo from the window (keys, Ctrl-Z): a gesture still under way (a knob held or turned by
    // the wheel, a step paint, an AMOUNT drag, the ferry or puck, a touch on the pad) first ends as its
    // own named step, so the history always matches the values.
    void undo();
    void redo();
    // A run of wheel notches on one knob is one step, ended by a pause this long (on `clock`).
    static constexpr juce::uint32 wheelPauseMs = 500;

    // One right-clickable module of the content: its name, its area in design space and, when given,
    // the parameters that stand for its switches.
    struct ModuleZone
    {
        juce::String name;
        juce::Rectangle<int> area;
        std::vector<int> params;
    };
    std::vector<ModuleZone> moduleZones() const;
    // The parameters of the controls that lie in a zone (targets) and the module switches among them.
    void collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& switches) const;
    void showModuleMenu (const ModuleZone& zone);
    // Flips one pad switch (slot 0 the pad, 10 BODY A, 18 WIRE, 30 STRIKER ON) as its own undo step.
    void togglePadModule (int pad, int slot);

    // The header MIDI key's menu: the learned links, forgetting, and the MIDI settings.
    juce::PopupMenu midiLinksMenu() const;
    void midiLinksResult (int id);
    // A stand-in for the standalone application's audio and MIDI device dialog (a test's); while empty,
    // the standalone's own is looked up.
    std::function<void()> openPorts;

    // Presets, kits and sequences (EditorPresets.cpp, EditorKits.cpp) -----------------------------------
    // A menu with the files its ids name: the list travels with the result handler, so an id always
    // means the file that was shown.
    struct FileMenu
    {
        juce::PopupMenu menu;
        juce::Array<juce::File> files;
    };
    static constexpr int firstFileId = 1000;     // file items: firstFileId + index into FileMenu::files
    static constexpr int saveHalfId = 900;       // the kit and sequence menus' save item
    FileMenu presetMenu() const;
    void presetPicked (int id, const juce::Array<juce::File>& files);
    void stepPreset (int delta);
    void savePreset();
    FileMenu kitMenu (bool sequence) const;
    void kitPicked (bool sequence, int id, const juce::Array<juce::File>& files);
    void saveHalf (bool sequence);
    // The dialog's flags for opening or saving a file.
    static int fileDialogFlags (bool save);

    // The docks (EditorDocks.cpp) ------------------------------------------------------------------------
    // Every dock by its kind. HISTORY is a panel beside the others; RANDOM, RESET, WXYZ and VAIVÉN share
    // one area, at most one of them open. `toggle` opens a dock (first closing the one open in its area)
    // or closes it, as its header key does; closing finishes what the dock has under way.
    enum class DockKind { random, reset, wxyz, vaiven, history };
    void toggle (DockKind kind);
    // Each open dock, in its slot; a slot is empty while its dock is closed.
    std::unique_ptr<velk::morvast::ui::HistoryPanel> historyPanel;
    std::unique_ptr<velk::morvast::ui::PadPanel> padPanel;
    std::unique_ptr<velk::morvast::ui::RandomDock> randomDock;
    std::unique_ptr<velk::morvast::ui::RandomDock> resetDock;
    std::unique_ptr<velk::morvast::ui::VaivenDock> vaivenDock;

    // View menu, size and skin (EditorView.cpp) ----------------------------------------------------------
    // The seven window sizes, as factors of the design size, in the menu's order; they travel with the
    // menu's result handler.
    using SizeFactors = std::array<float, 7>;
    static constexpr SizeFactors sizeFactors { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
    // The SKIN key's menu: the two skins, then the seven sizes, ticked for what is in use.
    juce::PopupMenu viewMenu() const;
    // The menu's answer: 1 BENCH, 2 VELK, 10 .. 16 a size; anything else (0 dismissed) does nothing.
    void viewMenuPicked (const SizeFactors& factors, int id);
    void showViewMenu();
    // Switches the skin and stores it, also when it is the skin in use. The skin is one for the whole
    // process: every open window takes it at once.
    void applySkin (velk::morvast::ui::Skin skin);
    // The editors open in this process, oldest first (message thread only): a skin switch reaches each,
    // and the process's default look passes from one that closes to the newest left open.
    static const std::vector<VelkMorvastEditor*>& openEditors();

    // The user area of the display a window with these screen bounds is on; empty when there is no
    // display. Empty (the default) asks the framework; a test stands in a display of its own size.
    using UserArea = std::function<juce::Rectangle<int> (juce::Rectangle<int> window)>;
    static UserArea& userAreaStandIn();
    // Whether the editor at this factor of the design fits the room the display leaves (70 %, the
    // smallest, always does).
    bool sizeFits (float factor) const;

    // Layout, hints and settings -------------------------------------------------------------------------
    void layoutContent();
    static juce::Rectangle<int> statusStrip() { return { 200, 48, 780, 15 }; }
    // A RANDOM or RESET dock with n chips, with or without its where keys: over THE KIT when it fits
    // there, else the lower dock area.
    static juce::Rectangle<int> randomDockBounds (int chips, bool whereKeys);
    // Where WXYZ and VAIVÉN open, and a RANDOM or RESET dock too tall for THE KIT: the left column
    // from just under the plates' lamps and boxes to THE KIT's foot.
    static juce::Rectangle<int> lowerDockArea() { return { 24, 400, 688, 336 }; }
    static juce::String hintFor (const velk::morvast::ParamValues& raw, int pad, bool patternHasSteps);
    static juce::File settingsFile();
    void writeSetting (const juce::String& key, const juce::var& value);

    // Seams: every later dialog, prompt and menu goes through these, so tests can answer them -----------
    // The clock of the status line's expiry (milliseconds, wrapping at 2^32).
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    // A file dialog: title, where it starts (a folder, or the file a save proposes), wildcard patterns,
    // save or open; `done` hears the file (none when cancelled).
    std::function<void (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save,
                        std::function<void (juce::File)> done)> chooseFile;
    // A yes/no question; `done` hears the answer.
    std::function<void (const juce::String& question, std::function<void (bool)> done)> askYesNo;
    // A name prompt with a starting text; `done` hears the name, or nothing when cancelled.
    std::function<void (const juce::String& title, const juce::String& initial,
                        std::function<void (juce::String)> done)> askName;

    // Credits: the header's spot over the logo opens the credits page over the whole content; the page is
    // made a child of the content the first time it is shown, and stays hidden until then.
    void showCredits();

private:
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void installDefaultSeams();
    // What the window's sections may ask of it.
    velk::morvast::ui::WindowSeams sectionSeams();
    void wireBenchAndDrawer();
    void configureZoneKeys();
    // Makes the plates from their table, wired to the window's gestures; each builds its own controls.
    void installPlates();
    void installCredits();
    void installMidiLinks();

    // ESC's one ladder, wherever the keyboard is: the first of a pending MIDI learn, an open dock (in the
    // registry's order), the credits page, the running clock is cancelled, closed or stopped. Always used.
    bool escape();
    // Once the menu or dialog in front has gone, the window takes the keyboard again (unless something
    // in it has it, or another dialog is up): without a window manager nothing else gives it back.
    void takeKeysBack();
    // The same once the dialog now in front (the modal component, if there is one) has closed.
    void takeKeysBackAfterDialog();
    // The window around the editor (the standalone's frame: its title bar, Options key and border) hands
    // on to the editor every key that no component of its own used. A window manager gives the keyboard
    // to that frame, not to the editor: at the first start, when a dialog closes, after a drag on the
    // border. Keys the editor has seen already (it or something in it has the keyboard) and keys while a
    // dialog of its own is in front are left alone.
    struct FrameKeys : juce::KeyListener
    {
        explicit FrameKeys (VelkMorvastEditor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        VelkMorvastEditor& editor;
        juce::Component::SafePointer<juce::Component> frame;   // the window listened to, if any
    };
    // Listens to the window the editor now sits in (none when the editor is a window of its own).
    void listenToFrameKeys();

    // Gestures (EditorGestures.cpp).
    void beginGesture (juce::Component* pressed);
    void finishGesture();
    void openPressStep (juce::Component& pressed);
    // Names the open gesture's transaction when it holds actions and has no name yet.
    void nameGesture();
    void endGestures();
    // A notch of the wheel on a knob (or TEMPO), heard before the knob moves: a run of notches on one
    // knob is one step, as a drag is, ended by a pause of wheelPauseMs (on `clock`) or another action.
    void wheelNotch (juce::Slider& knob, const juce::MouseEvent&);
    void endWheelRunAfterPause (int run);
    bool openPopupMenu (const juce::MouseEvent&);
    juce::String gestureLabel (int param, float before, float after) const;
    void endOpenDrags();
    void trackDrags (juce::Slider&);
    void comboBoxChanged (juce::ComboBox*) override;
    void pickLanded (juce::ComboBox&);

    // Module zones and MIDI menus.
    juce::PopupMenu moduleMenu (const ModuleZone& zone, const std::vector<int>& switches) const;
    void moduleMenuResult (const juce::String& zoneName, const std::vector<int>& targets,
                           const std::vector<int>& switches, int id);
    void showMidiLinks();
    // The standalone application's audio and MIDI device dialog, looked up when the menu is built: the
    // editor is made before the standalone's window holds it. Empty inside a plug-in host.
    std::function<void()> portsDialog() const;

    // Presets, kits and sequences.
    void configurePresetKeys();
    void showPresetMenu();
    void showKitMenu (bool sequence);
    // The 39 factory presets under their category headers, ids 1 .. 39, ticked where `ticked` says.
    static void addFactoryPresets (juce::PopupMenu& menu, const std::function<bool (int)>& ticked);
    // A save dialog that proposes a file, forces the extension onto the answer and asks before the
    // answer replaces another file (the dialog itself never asks: one question, whichever way the name
    // came); `write` hears the file to write, says how it went and answers whether it wrote. A name the
    // reduction to a file name changed is said after the write's own words.
    void saveThroughDialog (const juce::String& title, const juce::File& proposed, const juce::String& extension,
                            std::function<bool (const juce::File&)> write);
    // What the status adds when the file's name is not the name typed ("" when it is): the characters
    // a file name could not hold.
    static juce::String renamedNote (const juce::File& chosen, const juce::File& written, const juce::String& extension);

    // The docks' registry (EditorDocks.cpp): one entry per dock says all the window knows of it, so a new
    // dock is one entry plus the dock itself. The registry's order is the order ESC closes docks in:
    // RANDOM, RESET, WXYZ, VAIVÉN (the area's, at most one of them open), then HISTORY.
    struct DockEntry
    {
        DockKind kind;
        // The header key that opens and closes the dock, and whether it is lit while the dock is open.
        juce::Button& (*key) (VelkMorvastEditor&);
        bool keyLit;
        // Whether the dock takes the keyboard when it opens, and whether it is one of the area's docks.
        bool takesKeyboard;
        bool sharesArea;
        // The open dock (none while closed), building it into its slot, and emptying the slot.
        std::function<velk::morvast::ui::Dock* (const VelkMorvastEditor&)> held;
        std::function<velk::morvast::ui::Dock& (VelkMorvastEditor&)> make;
        std::function<void (VelkMorvastEditor&)> drop;
        // What closing must finish while the dock is still there (none when nothing).
        void (VelkMorvastEditor::*finish)();
        // Where the open dock sits in the design.
        juce::Rectangle<int> (*bounds) (const VelkMorvastEditor&);
    };
    static const std::vector<DockEntry>& docks();
    static const DockEntry& dockEntry (DockKind kind);
    // A registry entry for a dock held in `slot` and made by `make`; the rest of the entry is filled in.
    template <typename Made>
    static DockEntry dockIn (std::unique_ptr<Made> VelkMorvastEditor::*slot, std::unique_ptr<Made> (VelkMorvastEditor::*make)());
    void installDocks();
    bool isOpen (DockKind kind) const;
    // The dock of the shared area that is open, if one is.
    std::optional<DockKind> openSharedDock() const;
    // Opening: the area's open dock closes first; the dock is built, its CLOSE and ESC reach the window
    // through posted calls, it is shown, its key lit, laid out and, when it takes the keyboard, given
    // it. Closing: what the dock has under way is finished, it goes, its key goes dark, the content is
    // laid out again.
    void openDock (DockKind kind);
    void closeDock (DockKind kind);
    // Whether the dock is one the window has open now.
    bool holdsDock (const velk::morvast::ui::Dock& dock) const;
    void placeDocks();

    // The docks themselves: how each is made, and what closing it finishes.
    std::unique_ptr<velk::morvast::ui::HistoryPanel> makeHistoryPanel();
    std::unique_ptr<velk::morvast::ui::PadPanel> makePadPanel();
    std::unique_ptr<velk::morvast::ui::VaivenDock> makeVaivenDock();
    std::unique_ptr<velk::morvast::ui::RandomDock> makeRandomDock();
    std::unique_ptr<velk::morvast::ui::RandomDock> makeResetDock();
    void finishRandomDock();
    void finishResetDock();
    // After a press on the pad: the targets the touch left where it let go become the gesture's step.
    void recordPadTouch();
    // The RANDOM and RESET docks' callbacks.
    void randomRolled (const juce::StringArray& chips, float amount);
    void randomAmountStart();
    void randomAmountDrag (float amount);
    void randomAmountEnd (float amount);
    void randomOriginal();
    void resetRolled (const juce::StringArray& chips);

    // Size (EditorView.cpp).
    static constexpr int firstSizeId = 10;   // size items: firstSizeId + index into the factors
    // The largest editor the user area of the display leaves room for, once the window's own parts
    // around the editor (a title bar, the frame) are counted: the whole area, or only what lies right of
    // and below the window's top-left corner. None when there is no display to ask.
    std::optional<juce::Rectangle<int>> roomOnScreen (bool fromWindowCorner) const;
    // Sets the editor to the largest of the menu's sizes, up to `factor`, that fits the display, and
    // moves a window of its own back onto the display's user area.
    void setSizeThatFits (float factor);
    // The corner drag's limits: the 70 .. 175 % range and the design's aspect, and never past the user
    // area of the display the window is on.
    struct ScreenConstrainer : juce::ComponentBoundsConstrainer
    {
        explicit ScreenConstrainer (VelkMorvastEditor& e) : editor (e) {}
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override;
        VelkMorvastEditor& editor;
    };

    // Painting, the tick, the status line and settings.
    void paintBackdrop (juce::Graphics&, juce::Rectangle<int> clip);
    void repaintStrip (juce::Rectangle<int> area);
    // The tick's steps (EditorTimer.cpp).
    void followRandomRequests();
    void showHintAndStatus();
    bool statusExpired (juce::uint32 now) const;
    void openSettings();
    double storedScale() const;
    // Shows a menu built by a builder and hands the picked id to a handler that runs only while the
    // editor lives (0 when nothing was picked).
    void showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> handler);
    // The same, opening at a point of `target` (its own coordinates).
    void showMenu (juce::PopupMenu menu, juce::Component& target, juce::Point<int> at, std::function<void (int)> handler);

    // Members, in the order that fixes construction and teardown (the access changes along the way;
    // the order does not) ---------------------------------------------------------------------------------
public:
    VelkMorvastProcessor& proc;
    velk::morvast::ui::LookAndFeel lookAndFeel;

private:
    ScreenConstrainer screenConstrainer { *this };

public:
    Content content { *this };
    // The knobs' value bubbles and the tooltip, over the content, inside the window and in its scale
    // (trackDrags gives each knob it).
    velk::morvast::ui::BubbleLayer bubbleLayer;

private:
    // What the sections may ask of the processor, each through its own narrow door: before them all.
    velk::morvast::ui::ProcessorDoors doors { proc };

public:
    // The header strip's keys, their places and lamps; what they do is wired here.
    velk::morvast::ui::HeaderSection header { doors, lookAndFeel };
    // THE BENCH and PARTS, each with its views, keys and menus; the window wires the bench's asks for
    // parts to PARTS (wireBenchAndDrawer).
    velk::morvast::ui::BenchSection bench { doors, sectionSeams() };
    velk::morvast::ui::PartsSection parts { doors, sectionSeams() };

    std::vector<std::unique_ptr<velk::morvast::ui::ModulePlate>> plates;
    int boundPad = -1;

private:
    std::vector<juce::Slider*> draggedKnobs;   // knobs between their drag's start and end

public:
    juce::TooltipWindow tooltipWindow { nullptr, 650 };
    velk::morvast::ui::ThanksPage thanksPage;
    std::unique_ptr<juce::PropertySet> settings;
    // How many gestures began.
    int gestureCount = 0;
    // The hint the status line shows for the selected pad ("" none).
    juce::String shownHint;
    // How many editors are alive in this process (hosting tests read it through the plug-in binary).
    static std::atomic<int> liveEditors;
    // The save dialog while it is open, where the desktop has no dialog of its own.
    std::unique_ptr<velk::morvast::ui::SaveDialog> saveDialog;

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
    static std::vector<VelkMorvastEditor*>& editorList();
    // This window in the process's current skin: its look's colours, the docks built in them, the
    // header's layout, every pixel.
    void takeSkin();

    // What a press noted: every value at the press, the parameter of the control pressed (its release
    // records it) and what the gesture has recorded so far.
    velk::morvast::ParamValues gestureStart {};
    int gestureParam = -1;
    std::vector<int> gestureRecorded;
    bool menuPress = false;   // the press opened a menu: its release is no gesture's
    // A control that writes at its very press (DRIVE SIZE's thumb) opens the press's step before it
    // writes; the window's own press handler, which comes after, then leaves that press alone.
    juce::Component::SafePointer<juce::Component> pressOpenedBy;
    // The wheel run under way: the gesture it opened (-1 none), its knob and its last notch.
    int wheelRun = -1;
    juce::Slider* wheelKnob = nullptr;
    juce::uint32 wheelLast = 0;
    // A choice box's pick: the values just before it landed, for the step made when it has.
    velk::morvast::ParamValues pickStart {};
    int pickParam = -1;

    juce::String status;
    juce::uint32 statusTime = 0;

    // The painted background (fill, dot grid, corner marks) at the last scale and skin it was made for.
    juce::Image backdrop;
    float backdropScale = 0.0f;
    int backdropSkin = -1;

public:
    // THE KIT: its keys, the pattern grid, its menus and its title line.
    velk::morvast::ui::KitSection kit { doors, sectionSeams() };

private:
    FrameKeys frameKeys { *this };

    // The tick and the processor's poll ride the display's frames, so the open window adds no wake-up
    // of its own. Last of the members: it stops before anything its calls reach goes.
    velk::morvast::ui::DisplayTick displayTick;

    friend struct Content;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkMorvastEditor)
};
