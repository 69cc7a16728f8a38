#include "EditorRig.h"
#include "support/MessagePump.h"
#include "support/XWindowImage.h"

#include "ui/docks/HistoryPanel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::EditorRig;

namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

juce::KeyPress key (int code, int mods = 0, juce::juce_wchar typed = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), typed);
}

const juce::KeyPress esc = key (juce::KeyPress::escapeKey);

void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}


// What the ESC ladder can find open or pending.
struct Open
{
    bool learning, history, clock;
};

Open openIn (EditorRig& rig)
{
    return { rig.p().getMidiMap().isLearning(), rig.e().historyPanel != nullptr, rig.p().isPlaying() };
}

void setUp (EditorRig& rig, Open o)
{
    if (o.learning)
        rig.p().getMidiMap().armLearn (GlobalParam::swing);
    if (o.history)
        rig.e().toggle (VelkMorvastEditor::DockKind::history);
    rig.p().setPlaying (o.clock);
}
} // namespace

// Each ESC takes the first rung that applies and leaves the rest, whether it reaches the editor or the
// HISTORY panel has the keyboard (the panel hands it on, posted, so it is never closed inside its own
// key handler).
TEST (EditorKeys, EscapeLadder)
{
    struct Row
    {
        const char* name;
        Open before, after;
        const char* status;
    };
    const Row rows[] = {
        { "learn first", { true, true, true }, { false, true, true }, "MIDI LEARN CANCELLED" },
        { "then HISTORY", { false, true, true }, { false, false, true }, "" },
        { "then the clock", { false, false, true }, { false, false, false }, "" },
        { "nothing left", { false, false, false }, { false, false, false }, "" },
    };
    for (bool throughPanel : { false, true })
        for (const auto& row : rows)
        {
            if (throughPanel && ! row.before.history)
                continue;
            EditorRig rig;
            setUp (rig, row.before);
            const auto where = juce::String (row.name) + (throughPanel ? " (panel)" : "");
            if (throughPanel)
            {
                EXPECT_TRUE (rig.e().historyPanel->keyPressed (esc)) << where;
                EXPECT_TRUE (rig.e().historyPanel != nullptr) << where << ": not closed inside its handler";
                settle();
            }
            else
            {
                EXPECT_TRUE (rig.e().keyPressed (esc)) << where;
            }
            const auto after = openIn (rig);
            EXPECT_EQ (after.learning, row.after.learning) << where;
            EXPECT_EQ (after.history, row.after.history) << where;
            EXPECT_EQ (after.clock, row.after.clock) << where;
            EXPECT_EQ (rig.e().getStatusText(), row.status) << where;
        }
}

// With a display: the panel really holds the keyboard focus, and ESC still cancels learn first.
TEST (EditorKeys, EscapeWithHistoryFocused)
{
    EditorRig rig;
    rig.e().addToDesktop (0);
    rig.e().setVisible (true);
    auto* peer = rig.e().getPeer();
    if (peer == nullptr)
        GTEST_SKIP() << "needs a display";
    setUp (rig, { true, true, false });
    rig.e().historyPanel->grabKeyboardFocus();
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return rig.e().historyPanel->hasKeyboardFocus (true); }));

    peer->handleKeyPress (esc);
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return ! rig.p().getMidiMap().isLearning(); }));
    settle();
    ASSERT_NE (rig.e().historyPanel, nullptr);
    peer->handleKeyPress (esc);
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return rig.e().historyPanel == nullptr; }));
    rig.e().removeFromDesktop();
}

// Ctrl is the command key: Ctrl-Z undoes, Ctrl-Y and Ctrl-Shift-Z redo; other modifiers leave the key alone.
TEST (EditorKeys, UndoRedoModifiers)
{
    struct Row
    {
        const char* name;
        juce::KeyPress k;
        bool used;
        float swing;   // after the key, from the middle step
    };
    // Steps: swing 0.1 then 0.2; one undone, so the middle is 0.1 and redo gives 0.2, undo the default.
    const float start = getParamSpec (GlobalParam::swing).defaultValue;
    const Row rows[] = {
        { "ctrl z", key ('z', ctrl), true, start },
        { "ctrl Z code", key ('Z', ctrl), true, start },
        { "ctrl y", key ('y', ctrl), true, 0.2f },
        { "ctrl shift z", key ('z', ctrl | shift), true, 0.2f },
        { "ctrl shift y", key ('y', ctrl | shift), false, 0.1f },
        { "z alone", key ('z', 0, 'z'), false, 0.1f },
        { "alt z", key ('z', alt), false, 0.1f },
        { "ctrl alt z", key ('z', ctrl | alt), false, 0.1f },
        { "shift esc", key (juce::KeyPress::escapeKey, shift), false, 0.1f },
    };
    for (const auto& row : rows)
    {
        EditorRig rig;
        auto& p = rig.p();
        for (float v : { 0.1f, 0.2f })
        {
            auto values = p.currentValues();
            values[GlobalParam::swing] = v;
            p.setValues (values, "SWING");
        }
        ASSERT_TRUE (p.getUndoManager().undo());
        EXPECT_EQ (rig.e().keyPressed (row.k), row.used) << row.name;
        EXPECT_NEAR (rig.plain (GlobalParam::swing), row.swing, 1e-4f) << row.name;
    }
}

// SPACE plays and stops the standalone's own clock; inside a host it is the host's key.
TEST (EditorKeys, SpaceByWrapper)
{
    struct Row
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool used;
    };
    for (auto row : { Row { juce::AudioProcessor::wrapperType_Standalone, true },
                      Row { juce::AudioProcessor::wrapperType_VST3, false },
                      Row { juce::AudioProcessor::wrapperType_LV2, false } })
    {
        EditorRig rig (row.wrapper);
        const auto space = key (juce::KeyPress::spaceKey, 0, ' ');
        EXPECT_EQ (rig.e().keyPressed (space), row.used) << (int) row.wrapper;
        EXPECT_EQ (rig.p().isPlaying(), row.used) << (int) row.wrapper;
        rig.e().keyPressed (space);
        EXPECT_FALSE (rig.p().isPlaying()) << (int) row.wrapper;
        EXPECT_FALSE (rig.e().keyPressed (key (juce::KeyPress::spaceKey, shift, ' ')));
    }
}

// "1" .. "8" select that pad and strike it at 0.8, with shift or alt too; not with the command key,
// and no other digit.
TEST (EditorKeys, DigitsSelectAndStrike)
{
    struct Row
    {
        juce::KeyPress k;
        int pad;   // -1: not used
    };
    const Row rows[] = {
        { key ('1', 0, '1'), 0 }, { key ('8', 0, '8'), 7 }, { key ('4', shift, '4'), 3 }, { key ('6', alt, '6'), 5 },
        { key ('9', 0, '9'), -1 }, { key ('0', 0, '0'), -1 }, { key ('1', ctrl, '1'), -1 },
    };
    for (const auto& row : rows)
    {
        EditorRig rig;
        const auto text = row.k.getTextDescription();
        EXPECT_EQ (rig.e().keyPressed (row.k), row.pad >= 0) << text;
        auto& a = inside (rig.p()).engineA;
        if (row.pad < 0)
        {
            EXPECT_EQ ((int) a.queuedHits().size(), 0) << text;
            EXPECT_EQ (rig.p().getScore().selectedPad, 0) << text;
            continue;
        }
        EXPECT_EQ (rig.p().getScore().selectedPad, row.pad) << text;
        EXPECT_EQ (rig.e().boundPad, row.pad) << text;
        ASSERT_EQ ((int) a.queuedHits().size(), 1) << text;
        EXPECT_EQ (a.queuedHits()[0].pad, row.pad) << text;
        EXPECT_FLOAT_EQ (a.queuedHits()[0].velocity, 0.8f) << text;
    }
}

// With a display: once the view menu or a dialog in front of the window has gone, the window has the
// keyboard again, in the window system and in the editor, so SPACE, ESC, Ctrl-Z and the digits work
// without a click into it. The editor sits in a window with a title bar, as the standalone's; the dialog
// stands in for the standalone's device dialog (PORTS), launched the same way.
TEST (EditorKeys, KeyboardComesBackAfterMenuOrDialog)
{
    EditorRig rig;
    auto& e = rig.e();
    juce::DocumentWindow frame ("VELK MORVAST", juce::Colours::black,
                                juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton);
    frame.setContentNonOwned (&e, true);
    frame.setTopLeftPosition (0, 0);
    frame.setVisible (true);
    struct Unframe
    {
        juce::DocumentWindow& frame;
        ~Unframe() { frame.clearContentComponent(); }
    } unframe { frame };
    auto* peer = frame.getPeer();
    if (peer == nullptr)
        GTEST_SKIP() << "needs a display";
    const auto window = (unsigned long) (juce::pointer_sized_int) peer->getNativeHandle();
    auto inFront = [] { return juce::Component::getCurrentlyModalComponent(); };
    auto focused = [&] { return e.hasKeyboardFocus (true) && velk::test::inputFocus() == window; };

    e.openPorts = [] {
        juce::DialogWindow::LaunchOptions o;
        auto content = std::make_unique<juce::Component>();
        content->setSize (400, 300);
        o.content.setOwned (content.release());
        o.dialogTitle = "Audio/MIDI Settings";
        o.escapeKeyTriggersCloseButton = true;
        o.useNativeTitleBar = true;
        o.resizable = false;
        o.launchAsync();
    };

    struct Case
    {
        const char* name;
        std::function<void()> open;
        int answer;   // what the menu or dialog in front ends with
    };
    const Case cases[] = {
        { "a size picked in the view menu", [&] { e.showViewMenu(); }, 11 },
        { "a skin picked in the view menu", [&] { e.showViewMenu(); }, 2 },
        { "the view menu dismissed", [&] { e.showViewMenu(); }, 0 },
        { "the device dialog closed", [&] { e.midiLinksResult (1041); }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        e.grabKeyboardFocus();
        ASSERT_TRUE (velk::test::pumpUntil (focused));
        c.open();
        juce::Component::SafePointer<juce::Component> front (inFront());
        ASSERT_NE (front, nullptr);
        settle();
        front->exitModalState (c.answer);
        ASSERT_TRUE (velk::test::pumpUntil ([&] { return inFront() == nullptr; }));
        EXPECT_TRUE (velk::test::pumpUntil (focused, 5000))
            << "focus on " << velk::test::inputFocus() << ", the window is " << window;
    }
    currentSkin() = (int) Skin::bench;
}
