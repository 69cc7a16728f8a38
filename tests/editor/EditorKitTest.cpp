// THE KIT's editing: the kit view's callbacks and the pad, step and CLEAR menus reach the processor's
// pattern operations with the right arguments, and what only the editor does (live staging, the build
// copy, the pad switch, strikes from the names) is whole and undoable in one step.

#include "KitRig.h"
#include "MenuRig.h"
#include "support/ProcessorAccess.h"
#include "processor/StepLevels.h"

using namespace velk::morvast;
using velk::test::KitRig;

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool ticked, enabled, header;
};

// Every row of a menu and its submenus, in order; a submenu's own row comes with id 0.
std::vector<Item> rows (const juce::PopupMenu& menu)
{
    std::vector<Item> out;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& i = it.getItem();
        if (! i.isSeparator)
            out.push_back ({ i.itemID, i.text, i.isTicked, i.isEnabled, i.isSectionHeader });
    }
    return out;
}

const Item* find (const std::vector<Item>& items, int id)
{
    for (const auto& i : items)
        if (i.id == id && ! i.header)
            return &i;
    return nullptr;
}

const Item* findText (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

juce::String name (VelkMorvastProcessor& p, int pad) { return p.getScore().parts[pad][0].name; }
} // namespace

// Outside a gesture, or outside the grid, a step write changes nothing and stages nothing.
TEST (EditorKit, StrayStepWritesChangeNothing)
{
    KitRig rig;
    auto& p = rig.p();
    const Pattern before = p.getScore().pattern;
    inside (p).engineA.patternDirty = inside (p).engineB.patternDirty = false;

    rig.kit.onStepLane (0, 0, 0.9f, 0);   // no gesture
    EXPECT_TRUE (p.getScore().pattern == before);

    rig.kit.onGestureStart();
    for (auto [pad, step] : { std::pair { -1, 0 }, { 8, 0 }, { 0, -1 }, { 0, 16 } })
        rig.kit.onStepLane (pad, step, 0.9f, 0);
    EXPECT_TRUE (p.getScore().pattern == before);
    EXPECT_FALSE (inside (p).engineA.patternDirty);
    EXPECT_FALSE (inside (p).engineB.patternDirty);

    // Inside: the lane decides what is written, and pitch is a whole semitone within +-12.
    rig.kit.onStepLane (1, 2, 0.5f, 1);
    rig.kit.onStepLane (1, 3, 14.6f, 2);
    rig.kit.onStepLane (1, 4, -2.5f, 2);
    rig.kit.onStepLane (1, 5, 0.6f, 7);
    EXPECT_EQ (p.getScore().pattern.chance[1][2], 0.5f);
    EXPECT_EQ (p.getScore().pattern.pitch[1][3], 12.0f);
    EXPECT_EQ (p.getScore().pattern.pitch[1][4], -3.0f);
    EXPECT_EQ (p.getScore().pattern.velocity[1][5], 0.6f);
    rig.kit.onGestureEnd ("PATTERN  2 TEST");
}

// A drag from the view writes the live pattern and stages it whole into both engines while it lasts;
// its end leaves one step of the view's name, which undo takes back whole.
TEST (EditorKit, LiveDragReachesBothEnginesAndEndsInOneStep)
{
    KitRig rig;
    auto& p = rig.p();
    const int steps = rig.undoSteps();
    inside (p).engineA.patternDirty = inside (p).engineB.patternDirty = false;

    rig.press (rig.stepAt (6, 0));
    rig.drag (rig.stepAt (6, 3));
    ASSERT_TRUE (inside (p).stepDragStart.has_value());
    for (auto* engine : { &inside (p).engineA, &inside (p).engineB })
    {
        EXPECT_TRUE (engine->patternDirty);
        EXPECT_TRUE (engine->pendingPattern == p.getScore().pattern);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (engine->pendingPattern.velocity[6][s], 0.72f) << s;
    }
    EXPECT_EQ (rig.undoSteps(), steps);   // nothing recorded while the drag lasts

    rig.release (rig.stepAt (6, 3));
    EXPECT_FALSE (inside (p).stepDragStart.has_value());
    EXPECT_EQ (rig.undoSteps(), steps + 1);
    EXPECT_EQ (rig.lastStep(), "PATTERN  7 PAINTED 4 ON");

    // The next block of engine A plays it (engine B runs only when it is needed, and keeps it staged).
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (inside (p).engineA.pattern.velocity[6][3], 0.72f);

    ASSERT_TRUE (p.getUndoManager().undo());
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (rig.velocity (6, s), 0.0f);
}

TEST (EditorKit, LengthAndEuclidIds)
{
    KitRig rig;
    auto& e = rig.e();
    e.kit.padMenuPicked (1, 108);
    EXPECT_EQ (rig.pattern().rowLength[1], 8);
    EXPECT_EQ (rig.lastStep(), "PATTERN  2 LENGTH 8");

    // 5 in 8: steps 1, 3, 5, 6 and 8 as shown, the first loud; every other velocity of the row cleared.
    rig.pattern().velocity[1][1] = 0.5f;
    rig.pattern().velocity[1][12] = 0.5f;
    e.kit.padMenuPicked (1, 205);
    EXPECT_EQ (rig.lastStep(), "PATTERN  2 EUCLID 5");
    const float expected[16] = { 0.95f, 0, 0.75f, 0, 0.75f, 0.75f, 0, 0.75f };
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (rig.velocity (1, s), expected[s]) << s;

    e.kit.padMenuPicked (1, 101);
    EXPECT_EQ (rig.pattern().rowLength[1], 1);
    EXPECT_EQ (rig.lastStep(), "PATTERN  2 LENGTH 1");

    // The EUCLID list follows the row's length; LENGTH ticks it.
    const auto items = rows (e.kit.padMenu (1));
    EXPECT_NE (find (items, 201), nullptr);
    EXPECT_EQ (find (items, 202), nullptr);
    EXPECT_TRUE (find (items, 101)->ticked);
    EXPECT_FALSE (find (items, 108)->ticked);
}

TEST (EditorKit, PadMenuTextsAndIds)
{
    KitRig rig;
    auto& p = rig.p();
    const auto items = rows (rig.e().kit.padMenu (0));

    ASSERT_FALSE (items.empty());
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "PAD 1  |  " + name (p, 0));
    ASSERT_NE (find (items, 1), nullptr);
    EXPECT_EQ (find (items, 1)->text, "TURN THE PAD OFF  (its settings stay)");
    EXPECT_EQ (find (items, 2)->text, "CLEAR THE ROW");
    for (auto title : { "LENGTH", "EUCLID  (hits spread evenly)", "COPY THIS BUILD" })
        EXPECT_NE (findText (items, title), nullptr) << title;
    for (int n = 1; n <= 16; ++n)
    {
        EXPECT_EQ (find (items, 100 + n)->text, juce::String (n) + " STEPS");
        EXPECT_EQ (find (items, 100 + n)->ticked, n == 16);
        EXPECT_EQ (find (items, 200 + n)->text, juce::String (n) + " IN 16");
    }
    EXPECT_EQ (find (items, 300), nullptr);   // not onto itself
    for (int m = 1; m < 8; ++m)
        EXPECT_EQ (find (items, 300 + m)->text, "ONTO PAD " + juce::String (m + 1) + "  (" + name (p, m) + ")");

    rig.e().kit.padMenuPicked (0, 1);
    EXPECT_EQ (find (rows (rig.e().kit.padMenu (0)), 1)->text, "TURN THE PAD ON");
}

// ON / OFF from the pad menu is one step of its own name that undo takes back.
TEST (EditorKit, PadOnOffIsOneStep)
{
    KitRig rig;
    auto& p = rig.p();
    const int on = 2 * paramsPerPad;
    ASSERT_EQ (rig.plain (on), 1.0f);
    const int steps = rig.undoSteps();

    rig.e().kit.padMenuPicked (2, 1);
    EXPECT_EQ (rig.plain (on), 0.0f);
    EXPECT_EQ (rig.undoSteps(), steps + 1);
    EXPECT_EQ (rig.lastStep(), "PAD 3 ON / OFF");
    rig.e().kit.padMenuPicked (2, 1);
    EXPECT_EQ (rig.plain (on), 1.0f);
    ASSERT_TRUE (p.getUndoManager().undo());
    EXPECT_EQ (rig.plain (on), 0.0f);

    // The lamp in the view flips the same switch.
    rig.click ({ 10.0f, (float) rig.kit.lampTop (2) + 6.0f });
    EXPECT_EQ (rig.plain (on), 1.0f);
}

// COPY THIS BUILD: pad 1's 33 parameters and both parts onto pad 3, its pattern row left alone, and one
// undo takes all of it back.
TEST (EditorKit, CopyBuildOntoAnotherPad)
{
    KitRig rig;
    auto& p = rig.p();
    p.loadFactoryPreset (1);
    const auto start = p.currentValues();
    const NamedPart partA = p.getScore().parts[2][0], partB = p.getScore().parts[2][1];
    ASSERT_NE (p.getScore().parts[0][0].name, partA.name);
    inside (p).score.pattern.velocity[2][5] = 0.33f;
    const auto row2 = p.getScore().pattern;
    const int steps = rig.undoSteps();

    rig.e().kit.padMenuPicked (0, 302);
    const auto after = p.currentValues();
    for (int i = 0; i < paramsPerPad; ++i)
        EXPECT_EQ (after[(size_t) (66 + i)], start[(size_t) i]) << i;
    for (int i = 0; i < numParams; ++i)
        if (i < 66 || i > 98)
        {
            EXPECT_EQ (after[(size_t) i], start[(size_t) i]) << i;
        }
    for (int body = 0; body < 2; ++body)
    {
        EXPECT_EQ (p.getScore().parts[2][body].name, p.getScore().parts[0][body].name);
        EXPECT_EQ (p.getScore().parts[2][body].part.numModes, p.getScore().parts[0][body].part.numModes);
    }
    EXPECT_TRUE (p.getScore().pattern == row2);
    EXPECT_EQ (rig.e().getStatusText(), "BUILD 1 COPIED ONTO PAD 3  |  UNDO TAKES IT BACK");
    EXPECT_EQ (rig.undoSteps(), steps + 1);
    EXPECT_EQ (rig.lastStep(), "BUILD  1 COPIED ONTO 3");

    ASSERT_TRUE (p.getUndoManager().undo());
    const auto undone = p.currentValues();
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (undone[(size_t) i], start[(size_t) i]) << i;
    EXPECT_EQ (p.getScore().parts[2][0].name, partA.name);
    EXPECT_EQ (p.getScore().parts[2][1].name, partB.name);

    // Onto itself: nothing.
    rig.e().kit.padMenuPicked (0, 300);
    EXPECT_EQ (rig.undoSteps(), steps);
}

TEST (EditorKit, StepMenu)
{
    KitRig rig;
    auto& e = rig.e();
    auto& pattern = rig.pattern();
    pattern.velocity[3][9] = 0.72f;
    pattern.position[3][9] = 0.5f;
    pattern.chance[3][9] = 0.75f;
    pattern.pitch[3][9] = -7.0f;

    auto items = rows (e.kit.stepMenu (3, 9));
    EXPECT_EQ (items[0].text, "PAD 4  |  STEP 10");
    EXPECT_NE (findText (items, "WHERE IT IS STRUCK (THIS STEP)"), nullptr);
    EXPECT_NE (findText (items, "CHANCE  (how often it plays: 75 %)"), nullptr);
    EXPECT_NE (findText (items, "PITCH  (-7 ST)"), nullptr);
    struct Row { int id; const char* text; bool ticked; };
    for (auto r : { Row { 1, "LOUD", false }, Row { 2, "NORMAL", true }, Row { 3, "SOFT", false }, Row { 4, "OFF", false },
                    Row { 10, "THE PAD'S OWN POSITION", false }, Row { 11, "EDGE", false }, Row { 13, "HALF WAY", true },
                    Row { 15, "CENTRE", false }, Row { 200, "100 %  (ALWAYS)", false }, Row { 175, "75 %", true },
                    Row { 110, "10 %", false }, Row { 312, "+12 ST", false }, Row { 300, "0 ST  (THE PAD'S OWN)", false },
                    Row { 293, "-7 ST", true }, Row { 288, "-12 ST", false } })
    {
        const auto* item = find (items, r.id);
        ASSERT_NE (item, nullptr) << r.id;
        EXPECT_EQ (item->text, r.text);
        EXPECT_EQ (item->ticked, r.ticked) << r.id;
    }
    EXPECT_TRUE (find (items, 4)->enabled);

    e.kit.stepMenuPicked (3, 9, 175);
    EXPECT_EQ (pattern.chance[3][9], 0.75f);
    EXPECT_EQ (rig.lastStep(), "PATTERN  4 STEP 10 CHANCE 75%");
    e.kit.stepMenuPicked (3, 9, 110);
    EXPECT_FLOAT_EQ (pattern.chance[3][9], 0.1f);
    e.kit.stepMenuPicked (3, 9, 293);
    EXPECT_EQ (pattern.pitch[3][9], -7.0f);
    e.kit.stepMenuPicked (3, 9, 312);
    EXPECT_EQ (pattern.pitch[3][9], 12.0f);
    e.kit.stepMenuPicked (3, 9, 1);
    EXPECT_EQ (pattern.velocity[3][9], 0.95f);
    e.kit.stepMenuPicked (3, 9, 10);
    EXPECT_EQ (pattern.position[3][9], -1.0f);
    e.kit.stepMenuPicked (3, 9, 4);
    EXPECT_EQ (pattern.velocity[3][9], 0.0f);

    // HALF WAY on an off step turns it on at NORMAL first: two steps.
    EXPECT_FALSE (find (rows (e.kit.stepMenu (3, 9)), 4)->enabled);
    const int steps = rig.undoSteps();
    e.kit.stepMenuPicked (3, 9, 13);
    EXPECT_EQ (pattern.velocity[3][9], 0.72f);
    EXPECT_EQ (pattern.position[3][9], 0.5f);
    EXPECT_EQ (rig.undoSteps(), steps + 2);

    // Dismissed: nothing.
    e.kit.stepMenuPicked (3, 9, 0);
    EXPECT_EQ (rig.undoSteps(), steps + 2);
}

TEST (EditorKit, ClearMenu)
{
    KitRig rig;
    auto& e = rig.e();
    e.selectPad (2);
    const auto items = rows (e.kit.clearMenu (2));
    EXPECT_EQ (items[0].text, "CLEAR  |  ONE UNDO TAKES IT BACK");
    EXPECT_EQ (find (items, 1)->text, "EVERY STEP OFF  (every row)");
    EXPECT_EQ (find (items, 2)->text, "ROW 3 OFF  (" + rig.p().getScore().parts[2][0].name + ")");
    EXPECT_EQ (find (items, 3)->text, "EVERY CHANCE BACK TO ALWAYS");
    EXPECT_EQ (find (items, 4)->text, "EVERY PITCH BACK TO 0");

    struct Case { int id; const char* status; };
    for (auto c : { Case { 1, "PATTERN  |  CLEARED  |  UNDO TAKES IT BACK" },
                    Case { 2, "PATTERN  |  ROW 3 CLEARED  |  UNDO TAKES IT BACK" },
                    Case { 3, "PATTERN  |  EVERY STEP PLAYS ALWAYS  |  UNDO TAKES IT BACK" },
                    Case { 4, "PATTERN  |  EVERY STEP ON ITS PAD'S PITCH  |  UNDO TAKES IT BACK" } })
    {
        SCOPED_TRACE (c.id);
        auto& pattern = rig.pattern();
        for (int row : { 0, 2 })
        {
            pattern.velocity[row][1] = 0.5f;
            pattern.chance[row][1] = 0.5f;
            pattern.pitch[row][1] = 3.0f;
            pattern.rowLength[row] = 6;
        }
        const int steps = rig.undoSteps();
        e.kit.clearMenuPicked (2, c.id);
        EXPECT_EQ (e.getStatusText(), c.status);
        EXPECT_EQ (rig.undoSteps(), steps + 1);
        EXPECT_EQ (pattern.velocity[0][1], c.id == 1 ? 0.0f : 0.5f);
        EXPECT_EQ (pattern.velocity[2][1], c.id <= 2 ? 0.0f : 0.5f);
        EXPECT_EQ (pattern.chance[0][1], c.id == 1 || c.id == 3 ? 1.0f : 0.5f);
        EXPECT_EQ (pattern.pitch[0][1], c.id == 1 || c.id == 4 ? 0.0f : 3.0f);
        EXPECT_EQ (pattern.rowLength[0], 6);
        EXPECT_EQ (pattern.rowLength[2], 6);
    }

    // The pad menu's CLEAR THE ROW says the same.
    e.kit.padMenuPicked (4, 2);
    EXPECT_EQ (e.getStatusText(), "PATTERN  |  ROW 5 CLEARED  |  UNDO TAKES IT BACK");
}

// A press on a pad's name selects it and queues the hit in each engine on its own; the release follows.
TEST (EditorKit, PadPressSelectsAndStrikes)
{
    KitRig rig;
    auto& p = rig.p();
    auto& e = rig.e();
    inside (p).engineA.dropQueuedHits();
    inside (p).engineB.dropQueuedHits();

    e.kit.kitView.onPadPress (4, 0.9f);
    EXPECT_EQ (p.getScore().selectedPad, 4);
    EXPECT_EQ (inside (p).engineA.selectedPadNow(), 4);
    EXPECT_EQ (inside (p).engineB.selectedPadNow(), 4);
    EXPECT_EQ (e.boundPad, 4);
    for (auto* engine : { &inside (p).engineA, &inside (p).engineB })
    {
        ASSERT_EQ ((int) engine->queuedHits().size(), 1);
        EXPECT_EQ (engine->queuedHits()[0].pad, 4);
        EXPECT_EQ (engine->queuedHits()[0].velocity, 0.9f);
        EXPECT_TRUE (engine->queuedHits()[0].on);
    }

    // Engine A full: B still gets the hit.
    for (int i = 0; i < Engine::maxHits; ++i)
        inside (p).engineA.queueHit (0, 0.5f, true);
    e.kit.kitView.onPadPress (4, 0.9f);
    EXPECT_EQ ((int) inside (p).engineA.queuedHits().size(), Engine::maxHits);
    EXPECT_EQ ((int) inside (p).engineB.queuedHits().size(), 2);

    inside (p).engineA.dropQueuedHits();
    e.kit.kitView.onPadRelease (4);
    EXPECT_EQ ((int) inside (p).engineA.queuedHits().size(), 1);
    EXPECT_EQ ((int) inside (p).engineB.queuedHits().size(), 3);
    for (const auto& hit : { inside (p).engineA.queuedHits()[0], inside (p).engineB.queuedHits()[2] })
    {
        EXPECT_EQ (hit.pad, 4);
        EXPECT_EQ (hit.velocity, 0.0f);
        EXPECT_FALSE (hit.on);
    }

    // Through the view: a press on the name and its release.
    inside (p).engineA.dropQueuedHits();
    inside (p).engineB.dropQueuedHits();
    rig.click (rig.nameAt (6));
    EXPECT_EQ (p.getScore().selectedPad, 6);
    ASSERT_EQ ((int) inside (p).engineA.queuedHits().size(), 2);
    EXPECT_TRUE (inside (p).engineA.queuedHits()[0].on);
    EXPECT_FALSE (inside (p).engineA.queuedHits()[1].on);
}

// A kit view press starts no gesture of the editor's and leaves its transaction alone.
TEST (EditorKit, ViewPressesOpenNoEditorGesture)
{
    KitRig rig;
    const int count = rig.e().gestureCount;
    rig.click (rig.nameAt (1));
    rig.click (rig.stepAt (1, 1));
    EXPECT_EQ (rig.e().gestureCount, count);
}

// The window closing in the middle of a drag still ends the gesture: what it wrote is one step, and
// the processor no longer holds a drag open.
TEST (EditorKit, ClosingMidDragKeepsTheStep)
{
    KitRig rig;
    auto& p = rig.p();
    const int steps = rig.undoSteps();
    rig.setLane (1);
    rig.press (rig.stepAt (2, 4));
    rig.drag (rig.stepAt (2, 4).translated (0, 60));
    ASSERT_TRUE (inside (p).stepDragStart.has_value());
    rig.editor.reset();

    EXPECT_FALSE (inside (p).stepDragStart.has_value());
    EXPECT_EQ (p.getScore().pattern.chance[2][4], 0.5f);
    EXPECT_EQ (p.getUndoManager().getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription()),
               "PATTERN  3 STEP 5 CHANCE 50%");
}

// The menus that open at a point (a pad's name, a step, a body on the bench) go through the window's one
// menu route like every other menu: anchored to their view, and answered through their handler.
TEST (EditorKit, PointMenusGoThroughTheWindowsMenuRoute)
{
    KitRig rig;
    auto& e = rig.e();
    velk::test::MenuCatcher menus;

    e.kit.showStepMenu (3, 9, { 40, 20 });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].anchor, &e.kit.kitView);
    EXPECT_EQ (menus.lastHeader(), "PAD 4  |  STEP 10");
    menus.shown[0].answer (1);
    EXPECT_EQ (rig.pattern().velocity[3][9], 0.95f);

    e.kit.showPadMenu (2, { 10, 10 });
    ASSERT_EQ (menus.shown.size(), 2u);
    EXPECT_EQ (menus.shown[1].anchor, &e.kit.kitView);

    e.bench.showBodyMenu (1, { 30, 30 });
    ASSERT_EQ (menus.shown.size(), 3u);
    EXPECT_EQ (menus.shown[2].anchor, &e.bench.benchView);
}

// Ctrl-Z in the middle of a paint first ends the paint as its own named step, then undoes it: the row
// is as before the paint, the step before it stays, REDO has the paint, and the rest of the drag
// paints nothing.
TEST (EditorKit, UndoMidPaintEndsThePaintAsItsStepFirst)
{
    KitRig rig;
    auto& p = rig.p();
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 0);
    rig.click (rig.stepAt (2, 5));   // a step before
    ASSERT_EQ (rig.velocity (2, 5), stepLevel::normal);
    const int steps = rig.undoSteps();

    rig.press (rig.stepAt (6, 0));
    rig.drag (rig.stepAt (6, 3));
    ASSERT_EQ (rig.velocity (6, 3), stepLevel::normal);
    ASSERT_TRUE (rig.e().keyPressed (ctrlZ));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (rig.velocity (6, s), 0.0f) << s;
    EXPECT_EQ (rig.velocity (2, 5), stepLevel::normal);
    EXPECT_EQ (rig.undoSteps(), steps);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getRedoDescription()), "PATTERN  7 PAINTED 4 ON");

    rig.drag (rig.stepAt (6, 8));
    rig.release (rig.stepAt (6, 8));
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ (rig.velocity (6, s), 0.0f) << s;
    EXPECT_EQ (rig.undoSteps(), steps);
    EXPECT_FALSE (inside (p).stepDragStart.has_value());

    rig.e().redo();
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (rig.velocity (6, s), stepLevel::normal) << s;
    EXPECT_EQ (rig.velocity (6, 4), 0.0f);
    EXPECT_EQ (rig.velocity (2, 5), stepLevel::normal);
}
