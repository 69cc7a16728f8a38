#include "EditorRig.h"

#include "ui/docks/HistoryPanel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::morvast::ui::HistoryPanel;
using velk::test::EditorRig;

namespace
{
const juce::String sep = juce::String::charToString (::velk::morvast::HistoryNames::separator);

// One undo step that moves SWING, under a given transaction name.
void step (VelkMorvastProcessor& p, const juce::String& name, float swing)
{
    auto v = p.currentValues();
    v[GlobalParam::swing] = swing;
    p.setValues (v, name);
}

std::vector<juce::String> rowsOf (HistoryPanel& panel)
{
    std::vector<juce::String> rows;
    for (int r = 0; r < panel.getNumRows(); ++r)
        rows.push_back (panel.rowLabel (r));
    return rows;
}

void settle (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

juce::MouseEvent anyClick (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, 1, false };
}
} // namespace

// The rows: redoable steps on top, NOW, the undoable ones below, OPENED at the bottom; a click jumps
// there and says how far; NOW does nothing.
TEST (EditorHistory, RowsAndJumps)
{
    EditorRig rig;
    auto& p = rig.p();
    rig.e().toggle (VelkMorvastEditor::DockKind::history);
    auto& panel = *rig.e().historyPanel;
    EXPECT_EQ (rowsOf (panel), std::vector<juce::String> { "NOW   OPENED" });

    step (p, ::velk::morvast::HistoryNames::name ("first"), 0.1f);
    step (p, ::velk::morvast::HistoryNames::name ("SECOND"), 0.2f);
    step (p, sep + "5", 0.3f);   // an empty label
    panel.reload();
    juce::StringArray said;
    panel.onStatus = [&] (const juce::String& s) { said.add (s); };

    struct Row
    {
        int click;
        std::vector<juce::String> rows;
        const char* status;
        float swing;
    };
    const Row rows[] = {
        { 0, { "NOW   CHANGE", "SECOND", "FIRST", "OPENED" }, "", 0.3f },               // NOW
        { 3, { "CHANGE", "SECOND", "FIRST", "NOW   OPENED" }, "UNDO  |  BACK 3 STEPS", getParamSpec (GlobalParam::swing).defaultValue },
        { 2, { "CHANGE", "SECOND", "NOW   FIRST", "OPENED" }, "REDO  |  FORWARD 1 STEP", 0.1f },
        { 0, { "NOW   CHANGE", "SECOND", "FIRST", "OPENED" }, "REDO  |  FORWARD 2 STEPS", 0.3f },
        { 2, { "CHANGE", "SECOND", "NOW   FIRST", "OPENED" }, "UNDO  |  BACK 2 STEPS", 0.1f },
        { 2, { "CHANGE", "SECOND", "NOW   FIRST", "OPENED" }, "", 0.1f },               // NOW again
    };
    EXPECT_EQ (rowsOf (panel), rows[0].rows);
    for (const auto& row : rows)
    {
        const int before = said.size();
        panel.listBoxItemClicked (row.click, anyClick (panel));
        EXPECT_EQ (rowsOf (panel), row.rows) << row.click;
        EXPECT_EQ (said.size() > before ? said[said.size() - 1] : juce::String(), row.status) << row.click;
        EXPECT_NEAR (rig.plain (GlobalParam::swing), row.swing, 1e-4f) << row.click;
    }
    EXPECT_EQ (rig.e().getStatusText(), "");   // the test's callback took the texts
}

// Times: the local "%H:%M:%S" of a positive number of milliseconds, read as 64 bits; nothing else shows one.
TEST (EditorHistory, TimesOfNames)
{
    struct Row
    {
        juce::String name;
        juce::String time;
    };
    const Row rows[] = {
        { "A" + sep + "1700000000000", juce::Time ((juce::int64) 1700000000000).formatted ("%H:%M:%S") },
        { sep + "1700000000000", juce::Time ((juce::int64) 1700000000000).formatted ("%H:%M:%S") },
        { "A" + sep + "0", "" },
        { "A" + sep + "-5000", "" },
        { "A" + sep + "abc", "" },
        { "A" + sep, "" },
        { "A", "" },
    };
    EditorRig rig;
    for (const auto& row : rows)
        EXPECT_EQ (::velk::morvast::HistoryNames::timeOf (row.name), row.time) << row.name;

    // As the panel shows them: the OPENED row has none, every step its own.
    step (rig.p(), rows[0].name, 0.1f);
    step (rig.p(), rows[2].name, 0.2f);
    rig.e().toggle (VelkMorvastEditor::DockKind::history);
    auto& panel = *rig.e().historyPanel;
    EXPECT_EQ (panel.rowTime (0), "");
    EXPECT_EQ (panel.rowTime (1), rows[0].time);
    EXPECT_EQ (panel.rowTime (2), "");
    EXPECT_NE (rows[0].time, "");
}

// A new step shows within one tick of the panel's timer, and the list keeps the NOW row in view.
TEST (EditorHistory, NewStepsShowAndNowStaysInView)
{
    EditorRig rig;
    auto& p = rig.p();
    rig.e().toggle (VelkMorvastEditor::DockKind::history);
    auto& panel = *rig.e().historyPanel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (724, 66, 432, 442));

    for (int i = 0; i < 40; ++i)
        step (p, ::velk::morvast::HistoryNames::name ("STEP " + juce::String (i)), 0.01f * (float) (i + 1));
    EXPECT_EQ (panel.getNumRows(), 1);   // not yet
    settle (260);
    ASSERT_EQ (panel.getNumRows(), 41);
    EXPECT_EQ (panel.rowLabel (0), "NOW   STEP 39");

    auto nowInView = [&] {
        const auto row = panel.list.getRowPosition (panel.nowRow(), true);
        return panel.list.getLocalBounds().contains (row);
    };
    EXPECT_TRUE (nowInView());
    panel.listBoxItemClicked (40, anyClick (panel));   // OPENED, at the bottom
    EXPECT_EQ (panel.nowRow(), 40);
    EXPECT_TRUE (nowInView());
    panel.listBoxItemClicked (3, anyClick (panel));
    EXPECT_EQ (panel.nowRow(), 3);
    EXPECT_TRUE (nowInView());
}

// The HISTORY key opens and closes the panel; CLOSE closes it by a posted call; a closing call that
// arrives after the panel or the editor is gone does nothing.
TEST (EditorHistory, OpenCloseAndLateCalls)
{
    EditorRig rig;
    velk::test::Pointer pointer (rig.e());
    pointer.click (rig.e().header.historyKey);
    ASSERT_NE (rig.e().historyPanel, nullptr);
    EXPECT_TRUE (rig.e().header.historyKey.getToggleState());
    EXPECT_FALSE (rig.e().historyPanel->hasKeyboardFocus (true));

    rig.e().historyPanel->closeKey.triggerClick();
    settle();
    EXPECT_EQ (rig.e().historyPanel, nullptr);
    EXPECT_FALSE (rig.e().header.historyKey.getToggleState());

    // A CLOSE of a panel already closed and opened again leaves the new one open.
    rig.e().toggle (VelkMorvastEditor::DockKind::history);
    auto closeOld = rig.e().historyPanel->onClose;
    rig.e().toggle (VelkMorvastEditor::DockKind::history);
    rig.e().toggle (VelkMorvastEditor::DockKind::history);
    closeOld();
    settle();
    EXPECT_NE (rig.e().historyPanel, nullptr);

    auto closeLate = rig.e().historyPanel->onClose;
    auto escapeLate = rig.e().historyPanel->onEscape;
    rig.editor.reset();
    closeLate();
    escapeLate();
    settle();
}

// The panel drawn in both skins: the NOW row in the accent, the step labels legible; a picture of each
// goes to the screenshot folder when one is named.
TEST (EditorHistory, DrawnInBothSkins)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
    for (auto skin : { Skin::bench, Skin::velk })
    {
        currentSkin() = (int) skin;
        EditorRig rig;
        currentSkin() = (int) skin;
        rig.e().lookAndFeel.applyColours();
        step (rig.p(), ::velk::morvast::HistoryNames::name ("SWING  0 % > 10 %"), 0.1f);
        step (rig.p(), ::velk::morvast::HistoryNames::name ("RESET  WIRE + BODY B"), 0.2f);
        step (rig.p(), ::velk::morvast::HistoryNames::name ("BODY A  OFF"), 0.3f);
        rig.p().getUndoManager().undo();
        rig.e().toggle (VelkMorvastEditor::DockKind::history);
        auto image = rig.render();
        const auto& P = velk::test::palette();
        // The NOW row (the second): its bar in the accent at the list's left edge.
        const auto panelAt = rig.e().historyPanel->getBounds();
        const juce::Rectangle<int> bar (panelAt.getX() + 12 + 2, panelAt.getY() + 40 + 24 + 5, 2, 14);
        EXPECT_GT (velk::test::pixelsNear (image, bar, P.accent, 12), 20) << (int) skin;
        if (folder.isNotEmpty())
        {
            juce::File dir (folder);
            dir.createDirectory();
            juce::FileOutputStream out (dir.getChildFile (juce::String ("history-") + (skin == Skin::bench ? "bench" : "velk") + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    currentSkin() = (int) Skin::bench;
}

// The NOW row shows whole, on the picture too, when the panel opens over a long history, however far
// back NOW is, and again after the panel grows or shrinks and after a new step reloads it.
TEST (EditorHistory, NowRowShowsWholeWhenOpenedResizedOrReloaded)
{
    struct Case
    {
        int steps, undone;
    };
    const Case cases[] = { { 24, 0 }, { 24, 24 }, { 200, 0 }, { 200, 57 }, { 200, 200 } };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& p = rig.p();
        for (int i = 0; i < c.steps; ++i)
            step (p, ::velk::morvast::HistoryNames::name ("STEP " + juce::String (i)), 0.001f * (float) (i + 1));
        for (int i = 0; i < c.undone; ++i)
            ASSERT_TRUE (p.getUndoManager().undo());
        rig.e().toggle (VelkMorvastEditor::DockKind::history);
        auto& panel = *rig.e().historyPanel;
        ASSERT_EQ (panel.nowRow(), c.undone);
        ASSERT_GT (panel.getNumRows() * panel.list.getRowHeight(), panel.list.getHeight());   // it scrolls

        // The NOW row's place in the list against what its view shows, and its accent bar on a picture.
        auto nowWhole = [&panel] (const juce::String& when) {
            const auto& view = *panel.list.getViewport();
            const auto row = panel.list.getRowPosition (panel.nowRow(), true);
            const bool placed = row.getY() >= view.getY() && row.getBottom() <= view.getY() + view.getMaximumVisibleHeight();
            const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
            const juce::Rectangle<int> barColumn (12 + 2, 40, 2, panel.list.getHeight());
            const int bar = velk::test::pixelsNear (image, barColumn, velk::test::palette().accent, 12);
            EXPECT_TRUE (placed) << when << ": row " << row.getY() << ".." << row.getBottom();
            EXPECT_EQ (bar, 2 * (panel.list.getRowHeight() - 10)) << when;
            const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
            if (folder.isNotEmpty() && when.startsWith ("opened"))
            {
                juce::File dir (folder);
                dir.createDirectory();
                auto file = dir.getChildFile ("history-now-" + when.replaceCharacters (" ,", "--") + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        };
        const auto name = juce::String (c.steps) + " steps, " + juce::String (c.undone) + " undone";
        nowWhole ("opened, " + name);
        panel.setSize (panel.getWidth(), 600);
        nowWhole ("grown, " + name);
        panel.setSize (panel.getWidth(), 160);
        nowWhole ("shrunk, " + name);
        step (p, ::velk::morvast::HistoryNames::name ("ONE MORE"), 0.5f);
        panel.reload();
        ASSERT_EQ (panel.nowRow(), 0);
        nowWhole ("reloaded, " + name);
    }
}
