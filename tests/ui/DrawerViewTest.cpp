// The parts drawer on the real editor over a real processor: its rows, picks that only audition,
// opens that put a part on the drawer's body, RETURN, the gauges and the current mark.

#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/EditorRig.h"
#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "support/MessagePump.h"
#include "support/XWindowImage.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::morvast::ui::DrawerView;
using velk::test::colour;
using velk::test::EditorRig;
using velk::test::palette;
using velk::test::pixelsNear;
using velk::test::Pointer;

namespace
{
juce::File scratch (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-drawer");
    folder.createDirectory();
    return folder.getChildFile (name);
}

int rowOf (const DrawerView& drawer, const juce::String& name)
{
    for (int i = 0; i < (int) drawer.rows.size(); ++i)
        if (! drawer.rows[(size_t) i].header && drawer.rows[(size_t) i].part.name == name)
            return i;
    return -1;
}

int firstHeader (const DrawerView& drawer)
{
    for (int i = 0; i < (int) drawer.rows.size(); ++i)
        if (drawer.rows[(size_t) i].header)
            return i;
    return -1;
}

juce::MouseEvent click (VelkMorvastEditor& e, juce::Component& c)
{
    return Pointer (e).event (c, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier);
}

int undoSteps (VelkMorvastProcessor& p) { return p.getUndoManager().getUndoDescriptions().size(); }
} // namespace

// With no part files: the factory parts in their order under a header at each change of category,
// then MY PARTS and the drop hint.
TEST (DrawerView, ReloadWithoutFilesListsTheFactoryInOrder)
{
    EditorRig rig;
    auto& drawer = rig.e().parts.drawerView;
    EXPECT_EQ (rig.e().content.getLocalArea (&rig.e().parts, drawer.getBounds()), juce::Rectangle<int> (732, 200, 416, 300));
    drawer.reload ({});
    ASSERT_EQ (drawer.getNumRows(), 48);

    const auto& factory = getFactoryParts();
    size_t next = 0;
    juce::String category;
    for (int i = 0; i < 46; ++i)
    {
        const auto& row = drawer.rows[(size_t) i];
        if (row.header)
        {
            ASSERT_LT (next, factory.size());
            EXPECT_EQ (row.text, factory[next].kind);
            EXPECT_NE (row.text, category);
            category = row.text;
            continue;
        }
        ASSERT_LT (next, factory.size());
        EXPECT_EQ (row.part.name, factory[next].name);
        EXPECT_EQ (row.part.kind, category);
        EXPECT_TRUE (row.text.isEmpty());
        ++next;
    }
    EXPECT_EQ (next, factory.size());
    EXPECT_TRUE (drawer.rows[46].header);
    EXPECT_EQ (drawer.rows[46].text, "MY PARTS");
    EXPECT_TRUE (drawer.rows[47].header);
    EXPECT_EQ (drawer.rows[47].text, "  DROP A RECORDING ON THE BENCH");
    EXPECT_EQ (drawer.list.getModel(), &drawer);
    EXPECT_EQ (drawer.list.getRowHeight(), 20);
}

// A part file that reads is listed under MY PARTS as the user's own; a corrupt one is left out.
TEST (DrawerView, AGoodAndACorruptPartFile)
{
    EditorRig rig;
    auto& drawer = rig.e().parts.drawerView;
    const auto good = scratch ("good.part"), corrupt = scratch ("corrupt.part");
    ASSERT_TRUE (savePartFile (good, "MY BELL", getFactoryParts()[3].part));
    ASSERT_TRUE (corrupt.replaceWithText ("<VELK_MORVAST_PART name=\"BROKEN\" part=\"not a part\"/>"));

    drawer.reload ({ corrupt, good });
    drawer.finishLoading();
    ASSERT_EQ (drawer.getNumRows(), 48);
    EXPECT_EQ (drawer.rows[46].text, "MY PARTS");
    const auto& mine = drawer.rows[47];
    EXPECT_FALSE (mine.header);
    EXPECT_EQ (mine.part.name, "MY BELL");
    EXPECT_EQ (mine.part.kind, "MINE");
    EXPECT_EQ (mine.part.part.numModes, getFactoryParts()[3].part.numModes);
    EXPECT_EQ (rowOf (drawer, "BROKEN"), -1);

    drawer.reload ({ corrupt });
    drawer.finishLoading();
    EXPECT_EQ (drawer.rows.back().text, "  DROP A RECORDING ON THE BENCH");
}

// The part files are read on a thread of the drawer's own, in their order, and MY PARTS fills as they
// are read: a file that takes long holds back only what comes after it. A reload drops the one before.
TEST (DrawerView, PartFilesAreReadOffTheMessageThreadAsTheyCome)
{
    EditorRig rig;
    auto& drawer = rig.e().parts.drawerView;
    const auto one = scratch ("one.part"), two = scratch ("two.part"), three = scratch ("three.part"),
               corrupt = scratch ("corrupt.part");
    ASSERT_TRUE (savePartFile (one, "ONE", getFactoryParts()[1].part));
    ASSERT_TRUE (savePartFile (two, "TWO", getFactoryParts()[2].part));
    ASSERT_TRUE (savePartFile (three, "THREE", getFactoryParts()[3].part));
    ASSERT_TRUE (corrupt.replaceWithText ("<VELK_MORVAST_PART name=\"BROKEN\" part=\"not a part\"/>"));

    std::mutex lock;
    std::vector<std::thread::id> readers;
    juce::WaitableEvent twoMayGo (true);
    drawer.readPart = [&] (const juce::File& file, NamedPart& part) {
        {
            const std::lock_guard<std::mutex> hold (lock);
            readers.push_back (std::this_thread::get_id());
        }
        if (file == two)
            twoMayGo.wait (20000);
        return loadPartFile (file, part);
    };

    drawer.reload ({ one, corrupt, two, three });
    EXPECT_TRUE (drawer.isLoading());
    EXPECT_EQ (drawer.getNumRows(), 47);   // the factory and MY PARTS, nothing read yet
    EXPECT_EQ (drawer.rows.back().text, "MY PARTS");

    ASSERT_TRUE (velk::test::pumpUntil ([&] { return rowOf (drawer, "ONE") >= 0; }));
    EXPECT_EQ (rowOf (drawer, "TWO"), -1);
    EXPECT_TRUE (drawer.isLoading());

    twoMayGo.signal();
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return ! drawer.isLoading(); }));
    ASSERT_EQ (drawer.getNumRows(), 50);
    EXPECT_EQ (drawer.rows[47].part.name, "ONE");
    EXPECT_EQ (drawer.rows[48].part.name, "TWO");
    EXPECT_EQ (drawer.rows[49].part.name, "THREE");
    EXPECT_EQ (rowOf (drawer, "BROKEN"), -1);
    {
        const std::lock_guard<std::mutex> hold (lock);
        EXPECT_EQ (readers.size(), 4u);
        for (const auto& id : readers)
            EXPECT_NE (id, std::this_thread::get_id());
    }

    drawer.reload ({ one, two, three });
    drawer.reload ({ three });
    drawer.finishLoading();
    ASSERT_EQ (drawer.getNumRows(), 48);
    EXPECT_EQ (drawer.rows.back().part.name, "THREE");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // nothing of the dropped reload comes late
    EXPECT_EQ (drawer.getNumRows(), 48);
}

// A window opened over 3,000 part files reads none of them on the message thread: the window is up
// before MY PARTS holds any, and then lists every one in file order.
TEST (DrawerView, AWindowOverThreeThousandParts)
{
    const auto folder = getUserPartFolder();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto& factory = getFactoryParts();
    for (int i = 0; i < 3000; ++i)
    {
        const auto name = "PART " + juce::String (i).paddedLeft ('0', 4);
        ASSERT_TRUE (savePartFile (folder.getChildFile (name + ".part"), name, factory[(size_t) i % factory.size()].part));
    }

    EditorRig rig;
    auto& drawer = rig.e().parts.drawerView;
    EXPECT_TRUE (drawer.isLoading());
    EXPECT_EQ (drawer.getNumRows(), 47);
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return ! drawer.isLoading(); }, 120000));
    ASSERT_EQ (drawer.getNumRows(), 47 + 3000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (drawer.rows[(size_t) (47 + i)].part.name, "PART " + juce::String (i).paddedLeft ('0', 4));
    folder.deleteRecursively();
}

// A click on a part row auditions it on both engines, so that VAIVÉN's crossfade cannot swallow it: the
// audition request of the selected pad and the drawer's body at 0.8, no undo step, no part changed.
// Headers and rows out of range do nothing.
TEST (DrawerView, APickAuditionsOnBothEngines)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    auto& drawer = e.parts.drawerView;
    e.selectPad (3);
    e.parts.setDrawerBody (1);
    const auto partsBefore = p.getScore().parts[3][1].name;
    const int steps = undoSteps (p);

    for (int row : { firstHeader (drawer), -1, drawer.getNumRows(), 100000 })
    {
        drawer.listBoxItemClicked (row, click (e, drawer));
        drawer.listBoxItemDoubleClicked (row, click (e, drawer));
        drawer.returnKeyPressed (row);
    }
    EXPECT_EQ (inside (p).engineA.queuedAudition().pad, -1);
    EXPECT_EQ (undoSteps (p), steps);
    EXPECT_TRUE (e.getStatusText().isEmpty());

    const auto& factory = getFactoryParts();
    const int row = rowOf (drawer, factory[9].name);
    ASSERT_GE (row, 0);
    drawer.listBoxItemClicked (row, click (e, drawer));
    EXPECT_EQ (inside (p).engineA.queuedAudition().pad, 3);
    EXPECT_EQ (inside (p).engineA.queuedAudition().body, 1);
    EXPECT_FLOAT_EQ (inside (p).engineA.queuedAudition().velocity, 0.8f);
    EXPECT_EQ (inside (p).engineA.queuedAudition().part.numModes, factory[9].part.numModes);
    EXPECT_EQ (inside (p).engineA.queuedAudition().part.fundamental, factory[9].part.fundamental);
    EXPECT_EQ (inside (p).engineB.queuedAudition().pad, 3);
    EXPECT_EQ (inside (p).engineB.queuedAudition().body, 1);
    EXPECT_FLOAT_EQ (inside (p).engineB.queuedAudition().velocity, 0.8f);
    EXPECT_EQ (inside (p).engineB.queuedAudition().part.numModes, factory[9].part.numModes);
    EXPECT_EQ (inside (p).engineB.queuedAudition().part.fundamental, factory[9].part.fundamental);
    EXPECT_EQ (undoSteps (p), steps);
    EXPECT_EQ (p.getScore().parts[3][1].name, partsBefore);

    // Body A when the drawer works on A.
    e.parts.setDrawerBody (0);
    drawer.listBoxItemClicked (row, click (e, drawer));
    EXPECT_EQ (inside (p).engineA.queuedAudition().body, 0);
}

// A double click auditions (its first click) and then puts the part on the drawer's body as one step,
// with its status.
TEST (DrawerView, ADoubleClickOpensThePartAsOneStep)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    auto& drawer = e.parts.drawerView;
    e.selectPad (2);
    e.parts.setDrawerBody (1);
    const auto& factory = getFactoryParts();
    const int row = rowOf (drawer, factory[12].name);
    const int steps = undoSteps (p);

    drawer.listBoxItemClicked (row, click (e, drawer));
    drawer.listBoxItemDoubleClicked (row, click (e, drawer));
    EXPECT_EQ (inside (p).engineA.queuedAudition().pad, 2);
    EXPECT_EQ (p.getScore().parts[2][1].name, factory[12].name);
    EXPECT_NE (p.getScore().parts[2][0].name, factory[12].name);
    EXPECT_EQ (undoSteps (p), steps + 1);
    EXPECT_EQ (e.getStatusText(), "PART  |  " + factory[12].name + " ON PAD 3 B  |  UNDO TAKES IT BACK");

    ASSERT_TRUE (p.getUndoManager().undo());
    EXPECT_NE (p.getScore().parts[2][1].name, factory[12].name);
}

// RETURN is always consumed (with no modifier); with a selection it opens the lowest selected part.
TEST (DrawerView, ReturnWithAndWithoutASelection)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& p = rig.p();
    auto& drawer = e.parts.drawerView;
    const int steps = undoSteps (p);
    const juce::KeyPress enter (juce::KeyPress::returnKey);

    EXPECT_TRUE (drawer.keyPressed (enter));
    EXPECT_EQ (undoSteps (p), steps);

    const int row = rowOf (drawer, getFactoryParts()[20].name);
    drawer.list.selectRow (row);
    EXPECT_FALSE (drawer.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (drawer.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (undoSteps (p), steps);

    EXPECT_TRUE (drawer.keyPressed (enter));
    EXPECT_EQ (p.getScore().parts[0][0].name, getFactoryParts()[20].name);
    EXPECT_EQ (undoSteps (p), steps + 1);

    // A selected header opens nothing.
    drawer.list.selectRow (firstHeader (drawer));
    EXPECT_TRUE (drawer.keyPressed (enter));
    EXPECT_EQ (undoSteps (p), steps + 1);
}

TEST (DrawerView, Gauges)
{
    const auto& box = getFactoryParts()[0];
    ASSERT_EQ (box.name, "CARDBOARD BOX");
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::brightness (box.part)), 6);
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::length (box.part)), 12);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct { double value; int offset; } limits[] = {
        { -0.5, 0 }, { 0.0, 0 }, { 0.5, 17 }, { 0.999, 33 }, { 1.0, 34 }, { 1.5, 34 }, { nan, 0 }, { inf, 0 }, { -inf, 0 },
    };
    for (const auto& c : limits)
        EXPECT_EQ (DrawerView::gaugeOffset (c.value), c.offset) << c.value;

    // Silent modes leave both marks at their left ends; a weighted ring above 10 s pins LONG at its end;
    // a mode that is not a number is left out of both.
    Part silent = box.part;
    for (int i = 0; i < silent.numModes; ++i)
        silent.amp[i] = 0.0f;
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::brightness (silent)), 0);
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::length (silent)), 0);

    Part longer = box.part;
    for (int i = 0; i < longer.numModes; ++i)
        longer.decay[i] = 12.0f;
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::length (longer)), 34);

    Part damaged = box.part;
    damaged.numModes = std::min (damaged.numModes + 1, Part::maxModes);
    damaged.amp[damaged.numModes - 1] = 1.0f;
    damaged.ratio[damaged.numModes - 1] = 1.0f;
    damaged.decay[damaged.numModes - 1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::length (damaged)), 12);
    EXPECT_EQ (DrawerView::gaugeOffset (DrawerView::brightness (damaged)), 6);

    Part none;
    EXPECT_EQ (DrawerView::brightness (none), 0.0);
    EXPECT_EQ (DrawerView::length (none), 0.0);
}

// The part on the drawer's body of the selected pad is drawn in the accent with its mark; switching the
// drawer to the other body moves the mark to that body's part.
TEST (DrawerView, CurrentMarkFollowsTheDrawersBody)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& drawer = e.parts.drawerView;
    const auto accent = colour (palette().accent);
    const auto& factory = getFactoryParts();
    e.selectPad (2);
    e.parts.setDrawerBody (1);
    drawer.listBoxItemDoubleClicked (rowOf (drawer, factory[30].name), click (e, drawer));
    const int onB = rowOf (drawer, factory[30].name);
    const int onA = rowOf (drawer, rig.p().getScore().parts[2][0].name);
    ASSERT_NE (onA, onB);

    const auto rowImage = [&] (int row) {
        juce::Image image (juce::Image::ARGB, 416, 20, true);
        juce::Graphics g (image);
        drawer.paintListBoxItem (row, g, 416, 20, false);
        return image;
    };
    const juce::Rectangle<int> mark (2, 4, 3, 12), name (12, 2, 120, 16);
    EXPECT_EQ (pixelsNear (rowImage (onB), mark, accent, 10), 36);
    EXPECT_GT (pixelsNear (rowImage (onB), name, accent, 40), 10);
    EXPECT_EQ (pixelsNear (rowImage (onA), mark, accent, 10), 0);
    EXPECT_EQ (pixelsNear (rowImage (onA), name, accent, 40), 0);

    Pointer (e).click (e.parts.drawerAKey);
    EXPECT_EQ (e.parts.getDrawerBody(), 0);
    EXPECT_EQ (pixelsNear (rowImage (onA), mark, accent, 10), 36);
    EXPECT_EQ (pixelsNear (rowImage (onB), mark, accent, 10), 0);
}

// Part files in MY PARTS that cannot be read are not left out without a word: the MY PARTS header says
// how many were skipped, in the warning colour, in either skin; with none skipped it says nothing more.
TEST (DrawerView, SaysHowManyPartFilesWereSkipped)
{
    const auto good = scratch ("good.part"), corrupt = scratch ("corrupt.part"), empty = scratch ("empty.part");
    ASSERT_TRUE (savePartFile (good, "MY BELL", getFactoryParts()[3].part));
    ASSERT_TRUE (corrupt.replaceWithText ("<VELK_MORVAST_PART name=\"BROKEN\" part=\"not a part\"/>"));
    ASSERT_TRUE (empty.replaceWithText (""));

    for (const auto skin : { Skin::bench, Skin::velk })
    {
        const juce::String where = skin == Skin::bench ? "bench" : "velk";
        currentSkin() = (int) skin;
        EditorRig rig;
        currentSkin() = (int) skin;
        rig.e().lookAndFeel.applyColours();
        auto& drawer = rig.e().parts.drawerView;
        const auto warning = colour (palette().warning);
        const int header = 46;
        const auto headerImage = [&] {
            juce::Image image (juce::Image::ARGB, 416, 20, true);
            juce::Graphics g (image);
            drawer.paintListBoxItem (header, g, 416, 20, false);
            return image;
        };
        const juce::Rectangle<int> right (208, 0, 208, 20);

        drawer.reload ({ corrupt, good, empty });
        drawer.finishLoading();
        ASSERT_EQ (drawer.rows[(size_t) header].text, "MY PARTS");
        EXPECT_EQ (drawer.skippedFiles(), 2) << where;
        EXPECT_GT (pixelsNear (headerImage(), right, warning, 40), 30) << where;

        drawer.list.scrollToEnsureRowIsOnscreen (drawer.getNumRows() - 1);
        velk::test::saveScreenshot (drawer.createComponentSnapshot (drawer.getLocalBounds()),
                                    "drawer-skipped-" + where + ".png");

        drawer.reload ({ good });
        drawer.finishLoading();
        EXPECT_EQ (drawer.skippedFiles(), 0) << where;
        EXPECT_EQ (pixelsNear (headerImage(), right, warning, 40), 0) << where;
    }
    currentSkin() = (int) Skin::bench;
}
