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
#include "ui/look/LookAndFeel.h"
#include "ui/docks/RandomDock.h"
#include "ui/sections/ModulePlate.h"
#include "ui/look/Skin.h"
#include "ui/views/ThanksPage.h"
#include "ui/docks/VaivenDock.h"

namespace velk::morvast::ui
{
class HistoryPanel;
}

namespace velk::morvast::ui
{
class PadPanel;
}

class VelkMorvastProcessor;

// The instrument's window: a fixed 1180 x 760 design scaled as one piece, the header, the module plates
// (each builds its own controls, bound to their parameters), the zones of the views, and the status
// line. Its definitions are split by concept: frame and settings (EditorFrame.cpp,
// EditorSettings.cpp), the plates' wiring (EditorControls.cpp), layout (EditorLayout.cpp), painting
// (EditorPainting.cpp), the timer, status line and hints (EditorTimer.cpp) and what a press on a
// control records (EditorGestures.cpp).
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
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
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
    // Makes the plates from their table, wired to the window's gestures; each builds its own controls.
    void installPlates();
    // Ties the plates' pad-following controls to a pad, once a gesture under way has ended.
    void bindPad (int pad);
    // The plate known by this key ("STRIKER", "BODY A", "WIRE", "DAMPER", "PAD", "CASE", "PLAY"); none
    // when there is no such plate.
    velk::morvast::ui::ModulePlate* plate (const juce::String& key) const;

    // Keyboard, pointer gestures, module zones, MIDI menus and HISTORY ----------------------------------
    bool keyPressed (const juce::KeyPress&) override;
    // ESC's one ladder, wherever the keyboard is: the first of a pending MIDI learn, an open panel, the
    // running clock is cancelled, closed or stopped. Always used.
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

    // A gesture of the user's own records what it changed into the open gesture's step (the values
    // before it, as `VelkMorvastProcessor::addValuesStep` takes them); the release names the step after
    // every parameter recorded this way.
    void addGestureStep (const velk::morvast::ParamValues& before);
    // Names the open gesture's transaction when it holds actions and has no name yet.
    void nameGesture();
    // Undo and redo from the window (keys, Ctrl-Z): a gesture still under way (a knob held or turned by
    // the wheel, a step paint, an AMOUNT drag, the ferry or puck, a touch on the pad) first ends as its
    // own named step, so the history always matches the values.
    void undo();
    void redo();
    void endGestures();
    // A notch of the wheel on a knob (or TEMPO), heard before the knob moves: a run of notches on one
    // knob is one step, as a drag is, ended by a pause of wheelPauseMs (on `clock`) or another action.
    void wheelNotch (juce::Slider& knob, const juce::MouseEvent&);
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
    juce::PopupMenu moduleMenu (const ModuleZone& zone, const std::vector<int>& switches) const;
    void moduleMenuResult (const juce::String& zoneName, const std::vector<int>& targets,
                           const std::vector<int>& switches, int id);
    void showModuleMenu (const ModuleZone& zone);
    // Flips one pad switch (slot 0 the pad, 10 BODY A, 18 WIRE, 30 STRIKER ON) as its own undo step.
    void togglePadModule (int pad, int slot);

    // The header MIDI key's menu: the learned links, forgetting, and the MIDI settings.
    juce::PopupMenu midiLinksMenu() const;
    void midiLinksResult (int id);
    void showMidiLinks();
    // The standalone application's audio and MIDI device dialog, looked up when the menu is built: the
    // editor is made before the standalone's window holds it. Empty inside a plug-in host.
    std::function<void()> portsDialog() const;
    // A stand-in for that dialog (a test's); while empty, the standalone's own is looked up.
    std::function<void()> openPorts;

    // Opens or closes the HISTORY panel.
    void toggleHistory();
    std::unique_ptr<velk::morvast::ui::HistoryPanel> historyPanel;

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
    void configurePresetKeys();
    void showPresetMenu();
    FileMenu presetMenu() const;
    void presetPicked (int id, const juce::Array<juce::File>& files);
    void stepPreset (int delta);
    void savePreset();
    void showKitMenu (bool sequence);
    FileMenu kitMenu (bool sequence) const;
    void kitPicked (bool sequence, int id, const juce::Array<juce::File>& files);
    void saveHalf (bool sequence);
    // The 39 factory presets under their category headers, ids 1 .. 39, ticked where `ticked` says.
    static void addFactoryPresets (juce::PopupMenu& menu, const std::function<bool (int)>& ticked);
    // A save dialog that proposes a file, forces the extension onto the answer and asks before the
    // answer replaces another file (the dialog itself never asks: one question, whichever way the name
    // came); `write` hears the file to write, says how it went and answers whether it wrote. A name the
    // reduction to a file name changed is said after the write's own words.
    void saveThroughDialog (const juce::String& title, const juce::File& proposed, const juce::String& extension,
                            std::function<bool (const juce::File&)> write);
    // The dialog's flags for opening or saving a file.
    static int fileDialogFlags (bool save);
    // What the status adds when the file's name is not the name typed ("" when it is): the characters
    // a file name could not hold.
    static juce::String renamedNote (const juce::File& chosen, const juce::File& written, const juce::String& extension);

    // The docks that share one area: RANDOM, RESET, WXYZ and VAIVÉN; at most one is open. closeOpenDock
    // closes it (through its own toggle, so its state is kept) unless it is `keep`, and answers whether one
    // closed; the order RANDOM, RESET, WXYZ, VAIVÉN is the ESC ladder's too.
    enum class Dock { none, random, reset, wxyz, vaiven };
    bool closeOpenDock (Dock keep = Dock::none);

    // Every dock's place in the window, written once (EditorDocks.cpp), HISTORY's too. dockOpened takes a
    // dock just built: its CLOSE and ESC reach the window through posted calls (CLOSE through `toggle`,
    // ESC through the window's one ESC ladder), and it is shown, its key lit (where it has one), laid out
    // and, when `takesKeyboard`, given the keyboard. dockClosed follows a dock's going: its key dark, the
    // content laid out again. holdsDock: whether the dock is one the window has open now.
    void dockOpened (velk::morvast::ui::Dock& dock, void (VelkMorvastEditor::*toggle)(), juce::Button* key,
                     bool takesKeyboard);
    void dockClosed (juce::Button* key);
    bool holdsDock (const velk::morvast::ui::Dock& dock) const;

    // The WXYZ dock -----------------------------------------------------------------------------------------
    // Opens or closes the pad panel; opening it first closes the other open docks.
    void toggleWxyz();
    // After a press on the pad: the targets the touch left where it let go become the gesture's step.
    void recordPadTouch();
    std::unique_ptr<velk::morvast::ui::PadPanel> padPanel;

    // The RANDOM and RESET docks (EditorRandom.cpp) --------------------------------------------------------
    // One dock class, two docks: what each is built from, and the settings key its state is kept under.
    struct DockTable
    {
        std::vector<velk::morvast::ui::RandomDock::Chip> chips;
        std::vector<velk::morvast::ui::RandomDock::Quick> quicks;
        juce::StringArray ticked;
        velk::morvast::ui::RandomDock::Words words;
        juce::String settingsKey;
    };
    static DockTable randomTable();
    static DockTable resetTable();
    // A chip's tooltip by its id; an id not in the table is its own tooltip.
    static juce::String partTip (const juce::String& id);
    // The words with the two where keys, THIS PAD and EVERY PAD.
    static velk::morvast::ui::RandomDock::Words withWhere (velk::morvast::ui::RandomDock::Words words);
    // Each opens or closes its dock; opening first closes the other docks that share the area. Closing
    // finishes an AMOUNT drag under way and keeps the dock's state in the settings file.
    void toggleRandomDock();
    void toggleResetPanel();
    void installRandomDocks();
    // The docks' callbacks.
    void randomRolled (const juce::StringArray& chips, float amount);
    void randomAmountStart();
    void randomAmountDrag (float amount);
    void randomAmountEnd (float amount);
    void randomOriginal();
    void resetRolled (const juce::StringArray& chips);
    std::unique_ptr<velk::morvast::ui::RandomDock> randomDock;
    std::unique_ptr<velk::morvast::ui::RandomDock> resetDock;

    // The VAIVÉN dock --------------------------------------------------------------------------------------
    // Opens or closes the VAIVÉN dock; opening it first closes the other open docks. Closing it changes no
    // parameter: the morph runs on. The header's VAIVÉN key opens it (installVaiven).
    void toggleVaiven();
    void installVaiven();
    std::unique_ptr<velk::morvast::ui::VaivenDock> vaivenDock;

    // View menu, size and skin (EditorView.cpp) ----------------------------------------------------------
    // The seven window sizes, as factors of the design size, in the menu's order; they travel with the
    // menu's result handler.
    using SizeFactors = std::array<float, 7>;
    static constexpr SizeFactors sizeFactors { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
    static constexpr int firstSizeId = 10;   // size items: firstSizeId + index into the factors
    // The SKIN key's menu: the two skins, then the seven sizes, ticked for what is in use.
    juce::PopupMenu viewMenu() const;
    // The menu's answer: 1 BENCH, 2 VELK, 10 .. 16 a size; anything else (0 dismissed) does nothing.
    void viewMenuPicked (const SizeFactors& factors, int id);
    void showViewMenu();
    // Switches the whole window to a skin and stores it, also when it is the skin in use.
    void applySkin (velk::morvast::ui::Skin skin);

    // The user area of the display a window with these screen bounds is on; empty when there is no
    // display. Empty (the default) asks the framework; a test stands in a display of its own size.
    using UserArea = std::function<juce::Rectangle<int> (juce::Rectangle<int> window)>;
    static UserArea& userAreaStandIn();
    // The largest editor the user area of the display leaves room for, once the window's own parts
    // around the editor (a title bar, the frame) are counted: the whole area, or only what lies right of
    // and below the window's top-left corner. None when there is no display to ask.
    std::optional<juce::Rectangle<int>> roomOnScreen (bool fromWindowCorner) const;
    // Whether the editor at this factor of the design fits that room (70 %, the smallest, always does).
    bool sizeFits (float factor) const;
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

    // Layout and painting --------------------------------------------------------------------------------
    void layoutContent();
    static juce::Rectangle<int> statusStrip() { return { 200, 48, 780, 15 }; }
    // A RANDOM or RESET dock with n chips, with or without its where keys, grows up from y 736.
    static juce::Rectangle<int> randomDockBounds (int chips, bool whereKeys);

    // Timer, status line and hints -----------------------------------------------------------------------
    static juce::String hintFor (const velk::morvast::ParamValues& raw, int pad, bool patternHasSteps);
    bool statusExpired (juce::uint32 now) const;

    // Settings -------------------------------------------------------------------------------------------
    static juce::File settingsFile();
    void openSettings();
    void writeSetting (const juce::String& key, const juce::var& value);
    double storedScale() const;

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
    // Shows a menu built by a builder and hands the picked id to a handler that runs only while the
    // editor lives (0 when nothing was picked).
    void showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> handler);
    // The same, opening at a point of `target` (its own coordinates).
    void showMenu (juce::PopupMenu menu, juce::Component& target, juce::Point<int> at, std::function<void (int)> handler);

    // Members, in the order that fixes construction and teardown -----------------------------------------
    VelkMorvastProcessor& proc;
    velk::morvast::ui::LookAndFeel lookAndFeel;
    ScreenConstrainer screenConstrainer { *this };
    Content content { *this };
    // The knobs' value bubbles, over the content and inside the window (trackDrags gives each knob it).
    velk::morvast::ui::BubbleLayer bubbleLayer;
    // What the sections may ask of the processor, each through its own narrow door: before them all.
    velk::morvast::ui::ProcessorDoors doors { proc };
    // The header strip's keys, their places and lamps; what they do is wired here.
    velk::morvast::ui::HeaderSection header { doors, lookAndFeel };
    // THE BENCH and PARTS, each with its views, keys and menus; the window wires the bench's asks for
    // parts to PARTS (wireBenchAndDrawer).
    velk::morvast::ui::BenchSection bench { doors, sectionSeams() };
    velk::morvast::ui::PartsSection parts { doors, sectionSeams() };

    std::vector<std::unique_ptr<velk::morvast::ui::ModulePlate>> plates;
    int boundPad = -1;
    std::vector<juce::Slider*> draggedKnobs;   // knobs between their drag's start and end

    juce::TooltipWindow tooltipWindow { nullptr, 650 };

    // Credits ---------------------------------------------------------------------------------------------
    // The header's spot over the logo opens the credits page over the whole content; the page is made a
    // child of the content the first time it is shown, and stays hidden until then.
    velk::morvast::ui::ThanksPage thanksPage;
    void installCredits();
    void showCredits();

    std::unique_ptr<juce::PropertySet> settings;
    std::unique_ptr<juce::FileChooser> fileChooser;

    // What a press noted: every value at the press, the parameter of the control pressed (its release
    // records it), what the gesture has recorded so far, and how many gestures began.
    velk::morvast::ParamValues gestureStart {};
    int gestureParam = -1;
    std::vector<int> gestureRecorded;
    int gestureCount = 0;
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
    juce::String shownHint;

    // The painted background (fill, dot grid, corner marks) at the last scale and skin it was made for.
    juce::Image backdrop;
    float backdropScale = 0.0f;
    int backdropSkin = -1;

    // How many editors are alive in this process (hosting tests read it through the plug-in binary).
    static std::atomic<int> liveEditors;

    // THE KIT: its keys, the pattern grid, its menus and its title line.
    velk::morvast::ui::KitSection kit { doors, sectionSeams() };

private:
    void installDefaultSeams();
    // What the window's sections may ask of it.
    velk::morvast::ui::WindowSeams sectionSeams();
    void wireBenchAndDrawer();
    void configureZoneKeys();
    void beginGesture (juce::Component* pressed);
    void finishGesture();
    void openPressStep (juce::Component& pressed);
    void endWheelRunAfterPause (int run);
    bool openPopupMenu (const juce::MouseEvent&);
    void installHistoryAndMidi();
    juce::String gestureLabel (int param, float before, float after) const;
    void endOpenDrags();
    void trackDrags (juce::Slider&);
    void comboBoxChanged (juce::ComboBox*) override;
    void pickLanded (juce::ComboBox&);
    void paintBackdrop (juce::Graphics&, juce::Rectangle<int> clip);
    void repaintStrip (juce::Rectangle<int> area);
    // The tick's steps (EditorTimer.cpp).
    void followRandomRequests();
    void showHintAndStatus();

    FrameKeys frameKeys { *this };

    // The tick and the processor's poll ride the display's frames, so the open window adds no wake-up
    // of its own. Last of the members: it stops before anything its calls reach goes.
    velk::morvast::ui::DisplayTick displayTick;

    friend struct Content;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkMorvastEditor)
};
