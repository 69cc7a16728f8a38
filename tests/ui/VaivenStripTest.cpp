// The VAIVÉN strip inside the open dock of the real editor (468 x 250): presses, drags and their steps,
// the shore menu and its results, and what it draws where.

#include "ui/VaivenRig.h"

#include "editor/ScoreFiles.h"
#include "support/ProcessorAccess.h"

using namespace velk::morvast;
using namespace velk::test;

namespace
{
struct VaivenStripTest : ::testing::Test
{
    VaivenStripTest() { emptyUserFolders(); }

    VaivenRig v;
    ui::VaivenStrip& strip = v.strip();
    float o = strip.slotWidth();

    // Presses go to the strip's handlers and then the window's, as the framework hands them. The window
    // leaves the strip's presses alone, so there is no deferred naming to wait for.
    Pointer pointer { v.e() };
    void down (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pointer.press (strip, at, mods);
    }
    void move (juce::Point<float> at) { pointer.drag (strip, at); }
    void up (juce::Point<float> at)
    {
        const auto e = pointer.event (strip, at, pointer.buttons, at != pointer.downAt);
        strip.mouseUp (e);
        v.e().mouseUp (e);
    }
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        down (at, mods);
        up (at);
    }
};

const juce::ModifierKeys rightButton = juce::ModifierKeys::rightButtonModifier;
const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
} // namespace

TEST_F (VaivenStripTest, SitsAt468By250)
{
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (16, 36, 468, 250));
    EXPECT_EQ (strip.padSide(), 131.0f);
}

// The line runs from the centre of slot A to the centre of the route's last station; a press below the
// slots sends the ferry there, clamped to the line.
TEST_F (VaivenStripTest, FerryPressFollowsTheRoute)
{
    struct Case { int route; float x; float expected; };
    const Case cases[] = {
        { 0, 0.5f, 0.0f },  { 0, 1.5f, 1.0f }, { 0, 3.0f, 1.0f }, { 0, 1.0f, 0.5f }, { 0, 0.1f, 0.0f },
        { 6, 0.5f, 0.0f },  { 6, 4.0f, 0.5f }, { 6, 7.5f, 1.0f }, { 6, 2.25f, 0.25f },
    };
    for (const auto& c : cases)
    {
        v.set (GlobalParam::vaivenRoute, (float) c.route);
        v.set (GlobalParam::vaivenPos, 0.6f);
        down ({ c.x * o, 40.0f });
        EXPECT_TRUE (strip.draggingFerry);
        EXPECT_NEAR (v.plain (GlobalParam::vaivenPos), c.expected, 1e-5) << "route " << c.route << " x " << c.x;
        up ({ c.x * o, 40.0f });
        EXPECT_FALSE (strip.draggingFerry);
    }

    // Between the slots and the line (30 .. 32) nothing happens.
    v.set (GlobalParam::vaivenPos, 0.6f);
    press ({ 3.0f * o, 31.0f });
    EXPECT_NEAR (v.plain (GlobalParam::vaivenPos), 0.6f, 1e-6);
    EXPECT_TRUE (v.menus.shown.empty());
}

// A drag is one step under its own name, which one undo takes back; a drag that ends where it began is none.
TEST_F (VaivenStripTest, DragsAreOneNamedStepEach)
{
    struct Case { bool pad; const char* name; std::vector<int> params; juce::Point<float> from, to; };
    const Case cases[] = {
        { false, "  THE FERRY", { GlobalParam::vaivenPos }, { 0.5f * o, 40.0f }, { 1.5f * o, 50.0f } },
        { true, "  THE PUCK", { GlobalParam::vaivenPadX, GlobalParam::vaivenPadY }, { 0.5f, 131.5f }, { 131.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        v.set (GlobalParam::vaivenPad, c.pad ? 1.0f : 0.0f);
        v.set (GlobalParam::vaivenRoute, 0.0f);
        for (int i : c.params)
            v.set (i, 0.0f);
        v.p().getUndoManager().clearUndoHistory();

        down (c.from);
        move ((c.from + c.to) / 2.0f);
        move (c.to);
        up (c.to);
        EXPECT_EQ (v.steps(), 1);
        EXPECT_EQ (v.lastStep(), vaivenWord + c.name);
        for (int i : c.params)
            EXPECT_NEAR (v.plain (i), 1.0f, 1e-6);

        v.p().getUndoManager().undo();
        for (int i : c.params)
            EXPECT_EQ (v.plain (i), 0.0f) << c.name;

        // Out and back to where it began: no step.
        v.p().getUndoManager().clearUndoHistory();
        down (c.from);
        move (c.to);
        move (c.from);
        up (c.from);
        EXPECT_EQ (v.steps(), 0) << c.name;
    }
}

// Slot A explains itself, B .. H open their shore menu even beyond the route; gaps do nothing.
TEST_F (VaivenStripTest, SlotPresses)
{
    v.set (GlobalParam::vaivenRoute, 0.0f);   // 2 SHORES
    struct Case { float x, y; int menuFor; bool hintA; };
    const Case cases[] = {
        { 0.5f * o, 15.0f, -1, true },
        { 1.5f * o, 15.0f, 1, false },
        { 7.5f * o, 15.0f, 7, false },        // H, far beyond the route
        { 7.0f * o + 2.0f, 0.0f, 7, false },  // the slot's first pixel
        { 1.0f * o - 2.0f, 15.0f, -1, false }, // the gap between A and B
        { 1.0f * o + 1.9f, 15.0f, -1, false },
        { 2.5f * o, 29.9f, 2, false },
        { 2.5f * o, 30.5f, -1, false },       // below the slots, above the line
        { 2.5f * o, -1.0f, -1, false },
    };
    for (const auto& c : cases)
    {
        v.menus.shown.clear();
        v.e().showStatus ("-");
        press ({ c.x, c.y });
        if (c.menuFor > 0)
        {
            ASSERT_EQ (v.menus.shown.size(), 1u) << c.x << ", " << c.y;
            EXPECT_EQ (v.menus.lastHeader(), "SHORE " + juce::String::charToString ((juce::juce_wchar) ('A' + c.menuFor)));
        }
        else
        {
            EXPECT_TRUE (v.menus.shown.empty()) << c.x << ", " << c.y;
        }
        EXPECT_EQ (v.e().getStatusText(),
                   c.hintA ? juce::String ("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES") : "-");
        EXPECT_FALSE (strip.draggingFerry);
    }
    EXPECT_EQ (v.steps(), 0);
}

// A popup click does nothing on the strip; on the pad it opens THE PAD's MIDI menu, inside the square only.
TEST_F (VaivenStripTest, RightClicks)
{
    struct Case { bool pad; juce::Point<float> at; juce::ModifierKeys mods; bool menu; };
    const Case cases[] = {
        { false, { 1.5f * o, 40.0f }, rightButton, false },
        { false, { 1.5f * o, 15.0f }, ctrlLeft, false },
        { true, { 60.0f, 60.0f }, rightButton, true },
        { true, { -3.0f, 134.0f }, ctrlLeft, true },
        { true, { 140.0f, 60.0f }, rightButton, false },
        { true, { 200.0f, 25.0f }, rightButton, false },   // the corner list
    };
    for (const auto& c : cases)
    {
        v.set (GlobalParam::vaivenPad, c.pad ? 1.0f : 0.0f);
        v.set (GlobalParam::vaivenPos, 0.3f);
        v.set (GlobalParam::vaivenPadX, 0.3f);
        v.menus.shown.clear();
        press (c.at, c.mods);
        EXPECT_EQ (v.menus.shown.size(), c.menu ? 1u : 0u) << c.pad << " " << c.at.toString();
        if (c.menu && ! v.menus.shown.empty())
        {
            EXPECT_EQ (v.menus.lastHeader(), "THE PAD  |  MIDI");
            const auto rows = v.menus.lastRows();
            EXPECT_NE (rowWithId (rows, 100), nullptr);
            EXPECT_TRUE (rowWithId (rows, 100)->text.contains ("PAD X"));
            EXPECT_TRUE (rowWithId (rows, 102)->text.contains ("PAD Y"));
        }
        EXPECT_NEAR (v.plain (GlobalParam::vaivenPos), 0.3f, 1e-6);
        EXPECT_NEAR (v.plain (GlobalParam::vaivenPadX), 0.3f, 1e-6);
    }
    EXPECT_EQ (v.steps(), 0);
}

// The square's corners map to the puck's corners, y growing upwards.
TEST_F (VaivenStripTest, PuckAtBothCorners)
{
    v.set (GlobalParam::vaivenPad, 1.0f);
    press ({ 0.5f, 131.5f });
    EXPECT_EQ (v.plain (GlobalParam::vaivenPadX), 0.0f);
    EXPECT_EQ (v.plain (GlobalParam::vaivenPadY), 0.0f);
    press ({ 131.5f, 0.5f });
    EXPECT_EQ (v.plain (GlobalParam::vaivenPadX), 1.0f);
    EXPECT_EQ (v.plain (GlobalParam::vaivenPadY), 1.0f);
    press ({ 33.25f, 33.25f });
    EXPECT_NEAR (v.plain (GlobalParam::vaivenPadX), 0.25f, 1e-5);
    EXPECT_NEAR (v.plain (GlobalParam::vaivenPadY), 0.75f, 1e-5);
}

// A strip too small for a square still gives finite puck values (the side counts as at least 1).
TEST_F (VaivenStripTest, FlatStripKeepsThePuckFinite)
{
    v.set (GlobalParam::vaivenPad, 1.0f);
    strip.setSize (468, 1);
    EXPECT_EQ (strip.padSide(), 0.0f);
    press ({ 0.5f, 0.5f });
    for (int i : { GlobalParam::vaivenPadX, GlobalParam::vaivenPadY })
    {
        EXPECT_TRUE (std::isfinite (v.plain (i)));
        EXPECT_GE (v.plain (i), 0.0f);
        EXPECT_LE (v.plain (i), 1.0f);
    }
}

// The corner list beside the square: W explains itself, X .. Z open their shore's menu; gaps do nothing.
TEST_F (VaivenStripTest, CornerList)
{
    v.set (GlobalParam::vaivenPad, 1.0f);
    struct Case { float x, y; int menuFor; bool hintW; };
    const Case cases[] = {
        { 200.0f, 5.0f, -1, true },  { 200.0f, 19.5f, -1, false }, { 200.0f, 21.0f, 1, false },
        { 460.0f, 39.9f, 1, false }, { 200.0f, 41.0f, -1, false }, { 170.0f, 50.0f, 2, false },
        { 200.0f, 81.0f, 3, false }, { 200.0f, 82.5f, -1, false }, { 200.0f, 100.0f, -1, false },
        { 150.0f, 25.0f, -1, false }, { 468.0f, 25.0f, -1, false },
    };
    for (const auto& c : cases)
    {
        v.menus.shown.clear();
        v.e().showStatus ("-");
        press ({ c.x, c.y });
        if (c.menuFor > 0)
        {
            ASSERT_EQ (v.menus.shown.size(), 1u) << c.x << ", " << c.y;
            const auto corner = juce::String::charToString ((juce::juce_wchar) ('W' + c.menuFor));
            const auto shore = juce::String::charToString ((juce::juce_wchar) ('A' + c.menuFor));
            EXPECT_EQ (v.menus.lastHeader(), "CORNER " + corner + "  (SHORE " + shore + ")");
        }
        else
        {
            EXPECT_TRUE (v.menus.shown.empty()) << c.x << ", " << c.y;
        }
        EXPECT_EQ (v.e().getStatusText(),
                   c.hintW ? juce::String ("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES") : "-");
    }
    EXPECT_EQ (v.steps(), 0);
}

// With VAIVÉN off a release says why nothing is heard; with it on it says nothing.
TEST_F (VaivenStripTest, ReleaseHints)
{
    struct Case { bool pad; bool on; juce::String hint; };
    const Case cases[] = {
        { false, false, vaivenWord + " IS OFF  |  TURN IT ON TO HEAR THE CROSSING" },
        { true, false, vaivenWord + " IS OFF  |  TURN IT ON TO HEAR THE PAD" },
        { false, true, "-" },
        { true, true, "-" },
    };
    for (const auto& c : cases)
    {
        v.set (GlobalParam::vaivenPad, c.pad ? 1.0f : 0.0f);
        v.set (GlobalParam::vaivenOn, c.on ? 1.0f : 0.0f);
        v.e().showStatus ("-");
        press ({ 60.0f, 60.0f });
        EXPECT_EQ (v.e().getStatusText(), c.hint) << c.pad << c.on;
    }
}

// The title names the shore (and its corner on the pad); THE KNOBS NOW names the held preset; the
// factory presets sit in one submenu per category; MY PRESETS lists the files; EMPTY only for a filled shore.
TEST_F (VaivenStripTest, ShoreMenuTitlesItemsAndIds)
{
    auto menu = strip.shoreMenu (1);
    auto rows = rowsOf (menu.menu, true);
    ASSERT_FALSE (rows.empty());
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "SHORE B");
    EXPECT_EQ (rows[1].id, 1);
    EXPECT_EQ (rows[1].text, "THE KNOBS NOW  (INIT)");
    EXPECT_EQ (rows[2].text, "A FACTORY PRESET");
    EXPECT_EQ (rows[3].text, "INIT");   // the first category's submenu ...
    EXPECT_EQ (rows[4].text, "INIT");   // ... holding INIT alone
    EXPECT_EQ (rows[4].id, 100);
    EXPECT_EQ (rows[5].text, "KITS");
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto* row = rowWithId (rows, 100 + (int) i);
        ASSERT_NE (row, nullptr) << i;
        EXPECT_EQ (row->text, presets[i].name);
    }
    juce::StringArray categories;
    for (const auto& r : rows)
        if (r.submenu && r.text != "A FACTORY PRESET")
            categories.add (r.text);
    EXPECT_EQ (categories, juce::StringArray ({ "INIT", "KITS", "BUILDS", "WIRED", "BOWED" }));
    EXPECT_TRUE (rows[rows.size() - 2].separator);
    EXPECT_EQ (rows.back().id, 2);
    EXPECT_EQ (rows.back().text, "EMPTY");
    EXPECT_FALSE (rows.back().enabled);
    EXPECT_EQ (rowWithId (rows, 1000), nullptr);
    EXPECT_TRUE (menu.files.isEmpty());

    v.fillShore (3, 4);
    inside (v.p()).score.presetName = "My Kick";
    writeSoundFile (VelkMorvastProcessor::getUserPresetFolder().getChildFile ("deep hum.morvast"), 0.3f, 2, 1);
    v.set (GlobalParam::vaivenPad, 1.0f);
    menu = strip.shoreMenu (3);
    rows = rowsOf (menu.menu, true);
    EXPECT_EQ (rows[0].text, "CORNER Z  (SHORE D)");
    EXPECT_EQ (rows[1].text, "THE KNOBS NOW  (MY KICK)");
    EXPECT_TRUE (rows.back().enabled);
    ASSERT_EQ (menu.files.size(), 1);
    ASSERT_NE (rowWithId (rows, 1000), nullptr);
    EXPECT_EQ (rowWithId (rows, 1000)->text, "deep hum");
    EXPECT_EQ (rowsOf (strip.shoreMenu (7).menu, true)[0].text, "CORNER Z  (SHORE H)");
}

// Each applying result is one step under its label that one undo takes back; an unreadable file, EMPTY
// on an empty shore and a dismissed menu change no shore.
TEST_F (VaivenStripTest, ShoreMenuResults)
{
    const auto folder = VelkMorvastProcessor::getUserPresetFolder();
    writeSoundFile (folder.getChildFile ("deep hum.morvast"), 0.3f, 2, 1);
    ASSERT_TRUE (folder.getChildFile ("broken.morvast").replaceWithText ("<not a preset"));
    const juce::Array<juce::File> files { folder.getChildFile ("deep hum.morvast"), folder.getChildFile ("broken.morvast") };
    const auto knobs = v.p().currentValues();
    const auto& presets = getFactoryPresets();

    struct Case { int shore; int id; juce::String name; juce::String label; };
    const Case cases[] = {
        { 1, 1, "INIT", "SHORE B  INIT (THE KNOBS)" },
        { 1, 105, presets[5].name, "SHORE B  " + presets[5].name },
        { 1, 2, {}, "SHORE B  EMPTY" },
        { 6, 1000, "deep hum", "SHORE G  deep hum" },
    };
    for (const auto& c : cases)
    {
        const auto before = v.p().getShores();
        v.p().getUndoManager().clearUndoHistory();
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + c.shore));
        strip.shoreMenuResult (c.shore, files, c.id);
        EXPECT_EQ (v.steps(), 1) << c.id;
        EXPECT_EQ (v.lastStep(), c.label);
        const auto& now = v.p().getShores()[(size_t) c.shore];
        EXPECT_EQ (now.has_value(), c.name.isNotEmpty());
        if (now.has_value())
        {
            EXPECT_EQ (now->name, c.name);
            const auto& values = c.id == 1 ? knobs : (c.id == 105 ? presets[5].values : now->values);
            EXPECT_EQ (now->values, values);
        }
        EXPECT_EQ (v.e().getStatusText(),
                   "SHORE " + letter + "  |  " + (c.name.isEmpty() ? juce::String ("EMPTY") : c.name.toUpperCase())
                       + "  |  UNDO TAKES IT BACK");
        v.p().getUndoManager().undo();
        EXPECT_EQ (v.p().getShores()[(size_t) c.shore].has_value(), before[(size_t) c.shore].has_value());
        v.p().getUndoManager().redo();
    }
    // The file's values, not the live ones: the file wrote every parameter at 0.3 normalised.
    const int level = padIndex (0, PadParam::level);
    EXPECT_NEAR (v.p().parameter (level).convertTo0to1 (v.p().getShores()[6]->values[(size_t) level]), 0.3f, 1e-3);
    EXPECT_EQ (v.p().currentValues(), knobs);

    v.p().getUndoManager().clearUndoHistory();
    v.e().showStatus ("-");
    strip.shoreMenuResult (2, files, 1001);   // unreadable
    strip.shoreMenuResult (2, files, 2);      // EMPTY on an empty shore
    strip.shoreMenuResult (2, files, 1002);   // no such file
    EXPECT_EQ (v.steps(), 0);
    EXPECT_FALSE (v.p().getShores()[2].has_value());
    EXPECT_EQ (v.e().getStatusText(), "SHORE C  |  EMPTY  |  UNDO TAKES IT BACK");
    v.e().showStatus ("-");
    strip.shoreMenuResult (2, files, 0);
    EXPECT_EQ (v.steps(), 0);
    EXPECT_EQ (v.e().getStatusText(), "-");

    // Through the pop-up: the answer reaches the strip while it lives, and nothing once it is gone.
    strip.showShoreMenu (4);
    ASSERT_EQ (v.menus.shown.size(), 1u);
    v.menus.shown.back().answer (107);
    EXPECT_EQ (v.p().getShores()[4]->name, presets[7].name);
    strip.showShoreMenu (5);
    v.e().toggle (VelkMorvastEditor::DockKind::vaiven);
    v.menus.shown.back().answer (107);
    EXPECT_FALSE (v.p().getShores()[5].has_value());
}

// The ferry is drawn where the morph is, the ring where it was sent; with VAIVÉN off both sit at the
// sent position and the ferry is dim.
TEST_F (VaivenStripTest, FerryAtTheShownPositionAndTheTargetRing)
{
    v.set (GlobalParam::vaivenRoute, 2.0f);   // 4 SHORES: stations at 0.5, 1.5, 2.5, 3.5 slots
    v.set (GlobalParam::vaivenOn, 1.0f);
    v.set (GlobalParam::vaivenPos, 0.0f);
    inside (v.p()).vaivenShownPosition = 1.0f;         // as a glide under way would publish

    const auto& palette = velk::test::palette();
    auto image = strip.createComponentSnapshot (strip.getLocalBounds());
    auto around = [&] (float slots) { return juce::Rectangle<int> (juce::roundToInt (slots * o) - 3, 40, 7, 7); };
    EXPECT_GT (pixelsNear (image, around (3.5f), palette.accent, 12), 12);   // the ferry
    EXPECT_EQ (pixelsNear (image, around (0.5f), palette.accent, 12), 0);
    // The ring: dim pixels at its top, above the line and the ferry.
    auto ringTop = [&] (float slots) { return juce::Rectangle<int> (juce::roundToInt (slots * o) - 1, 37, 3, 2); };
    EXPECT_GT (pixelsNear (image, ringTop (0.5f), palette.dimText, 30), 0);
    EXPECT_EQ (pixelsNear (image, ringTop (3.5f), palette.dimText, 30), 0);

    v.set (GlobalParam::vaivenOn, 0.0f);
    image = strip.createComponentSnapshot (strip.getLocalBounds());
    EXPECT_EQ (pixelsNear (image, around (3.5f), palette.accent, 12), 0);
    EXPECT_GT (pixelsNear (image, around (0.5f), palette.dimText, 12), 12);
}
