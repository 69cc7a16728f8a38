#include "PanelRig.h"
#include "support/ProcessorAccess.h"

using namespace velk::pad;
using namespace velk::pad::test;
using velk::morvast::GlobalParam;
using velk::test::MenuCatcher;
using velk::test::MenuRow;
using velk::test::rowsOf;

namespace
{
Template named (const juce::String& name, const juce::String& x)
{
    Template t;
    t.name = name;
    t.axisTargets = { x, {}, {}, {} };
    return t;
}

std::vector<juce::String> namesOf (const std::vector<Template>& list)
{
    std::vector<juce::String> names;
    for (const auto& t : list)
        names.push_back (t.name);
    return names;
}

// The titles of a menu's submenus, in order.
std::vector<juce::String> submenus (const juce::PopupMenu& m)
{
    std::vector<juce::String> titles;
    for (const auto& row : rowsOf (m))
        if (row.submenu)
            titles.push_back (row.text);
    return titles;
}
} // namespace

// Each slot's header; MIDI LEARN only in AXES; NOTHING ticked for an empty slot; the processor's
// parameters in their groups' submenus, in the order the groups first appear.
TEST (PadPanelMenus, TargetMenuRows)
{
    PanelRig rig;
    auto& p = rig.panel();
    auto& e = rig.engine();
    e.set ("t2", juce::String());
    const char* axesHeaders[] { "X (left / right)", "Y (down / up)", "Z (scroll, Alt-drag)", "W (Shift+scroll, Shift-drag)" };
    for (int i = 0; i < 4; ++i)
    {
        const auto rows = rowsOf (p.targetMenu (i));
        ASSERT_GE (rows.size(), 4u);
        EXPECT_TRUE (rows[0].header);
        EXPECT_EQ (rows[0].text, axesHeaders[i]);
        EXPECT_EQ (rows[1].id, 90000);
        EXPECT_EQ (rows[1].text, "MIDI LEARN " + axisLetter (i) + "  -  right-click the pad for all four");
        EXPECT_EQ (rows[2].id, 90001);
        EXPECT_EQ (rows[2].text, "NOTHING");
        EXPECT_EQ (rows[2].ticked, i == 2);
        EXPECT_TRUE (rows[3].separator);
    }

    const std::vector<juce::String> groups { "PAD 1", "PAD 2", "PAD 3", "PAD 4", "PAD 5", "PAD 6",
                                             "PAD 7", "PAD 8", "PLAY", "CASE", "OUTPUT" };
    EXPECT_EQ (submenus (p.targetMenu (0)), groups);

    // The slot's own target is ticked, inside its submenu, with id position + 1.
    const int t = e.axisTarget (0);
    ASSERT_GE (t, 0);
    const auto all = rowsOf (p.targetMenu (0), true);
    const auto* row = velk::test::rowWithId (all, t + 1);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->ticked);
    EXPECT_EQ (row->text, p.displayName (t));
    int ticked = 0;
    for (const auto& r : all)
        ticked += r.ticked ? 1 : 0;
    EXPECT_EQ (ticked, 1);

    e.set ("corners", true);
    const char* corners[] { "W", "X", "Y", "Z" };
    for (int i = 0; i < 4; ++i)
    {
        const auto rows = rowsOf (p.targetMenu (i));
        EXPECT_EQ (rows[0].text, "CORNER " + juce::String (corners[i]));
        EXPECT_EQ (velk::test::rowWithId (rows, 90000), nullptr);
        EXPECT_EQ (rows[1].id, 90001);
    }
}

// Without a group function the parameters are one flat list; an empty group name among others is
// the submenu "OTHER".
TEST_F (PadFixture, PanelTargetMenuFlatAndOther)
{
    velk::morvast::ui::PadPanel p (*engine, {}, {}, {});
    engine->setup.groupOf = nullptr;
    auto rows = rowsOf (p.targetMenu (0));
    EXPECT_TRUE (submenus (p.targetMenu (0)).empty());
    ASSERT_EQ (rows.size(), 4 + rig.params.size());
    for (size_t j = 0; j < rig.params.size(); ++j)
    {
        EXPECT_EQ (rows[4 + j].id, (int) j + 1);
        EXPECT_EQ (rows[4 + j].text, rig.params[j]->getName (40).toUpperCase());
    }

    engine->setup.groupOf = [] (int j) { return j < 2 ? juce::String ("B") : j < 5 ? juce::String() : juce::String ("A"); };
    EXPECT_EQ (submenus (p.targetMenu (0)), (std::vector<juce::String> { "B", "OTHER", "A" }));
}

// The target menu's results: a parameter, NOTHING, MIDI LEARN; each pick clears the template name,
// even a pick of the current target.
TEST (PadPanelMenus, TargetResults)
{
    PanelRig rig;
    auto& p = rig.panel();
    auto& e = rig.engine();
    std::vector<std::pair<std::vector<int>, juce::String>> asked;
    juce::Component* anchor = nullptr;
    p.onMidiMenu = [&] (std::vector<int> axes, const juce::String& title, juce::Component* a) {
        asked.push_back ({ axes, title });
        anchor = a;
    };

    const int swing = rig.targetOf (GlobalParam::swing);
    e.set ("template", "NAMED");
    p.targetResult (1, swing + 1);
    EXPECT_EQ (e.axisTarget (1), swing);
    EXPECT_EQ (e.templateName(), "");
    EXPECT_TRUE (p.targetKeys[1].getButtonText().endsWith (p.displayName (swing)));

    e.set ("template", "NAMED");
    p.targetResult (1, swing + 1);
    EXPECT_EQ (e.templateName(), "");

    p.targetResult (1, 90001);
    EXPECT_EQ (e.axisTarget (1), -1);
    EXPECT_EQ (p.targetKeys[1].getButtonText(), "Y   -");

    e.set ("corners", true);
    p.targetResult (3, swing + 1);
    EXPECT_EQ (e.cornerTarget (3), swing);
    EXPECT_NE (e.axisTarget (3), swing);

    e.set ("corners", false);
    const auto before = e.padTree().createCopy();
    p.targetResult (2, 90000);
    p.targetResult (2, 0);
    EXPECT_TRUE (e.padTree().isEquivalentTo (before));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].first, std::vector<int> { 2 });
    EXPECT_EQ (asked[0].second, "PAD Z");
    EXPECT_EQ (anchor, &p.targetKeys[2]);
}

// The drive menus: title, six rows, the stored choice ticked as the drive reads it; a shape pick
// makes DRIFT draw a new goal, a rate pick keeps the phase.
TEST (PadPanelMenus, DriveMenus)
{
    PanelRig rig;
    MenuCatcher menus;
    auto& p = rig.panel();
    auto& e = rig.engine();

    e.set ("shape", 7);
    click (p.shapeKey);
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].anchor, &p.shapeKey);
    auto rows = menus.lastRows();
    ASSERT_EQ (rows.size(), 7u);
    EXPECT_EQ (rows[0].text, "DRIVE SHAPE");
    const char* shapes[] { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ (rows[(size_t) k + 1].id, k + 1);
        EXPECT_EQ (rows[(size_t) k + 1].text, shapes[k]);
        EXPECT_EQ (rows[(size_t) k + 1].ticked, k == 0) << k;
    }
    e.driftQuarter = 2;
    menus.shown[0].answer (6);
    EXPECT_EQ (e.driveShape(), 5);
    EXPECT_EQ (e.driftQuarter, -1);
    EXPECT_EQ (p.shapeKey.getButtonText(), "DRIFT");

    e.set ("rate", -1);
    click (p.rateKey);
    rows = menus.lastRows();
    EXPECT_EQ (rows[0].text, "ONE TURN TAKES");
    for (size_t k = 1; k < rows.size(); ++k)
        EXPECT_FALSE (rows[k].ticked);
    e.phase = 0.375;
    menus.shown.back().answer (4);
    EXPECT_EQ (e.driveRate(), 3);
    EXPECT_DOUBLE_EQ (e.phase, 0.375);
    EXPECT_EQ (p.rateKey.getButtonText(), "2 BARS");

    menus.shown.back().answer (0);
    EXPECT_EQ (e.driveRate(), 3);
}

// The template menu: built-ins (CORNERS marked), YOURS with a delete submenu, the save row; the
// template the pad was set from is ticked. Applying a built-in and one of yours.
TEST (PadPanelMenus, TemplateMenuAndApply)
{
    PanelRig rig;
    rig.listen();
    MenuCatcher menus;
    auto& p = rig.panel();
    auto& e = rig.engine();
    const auto& builtIn = e.setup.templates;
    const int swing = rig.targetOf (GlobalParam::swing);

    click (p.templatesKey);
    auto rows = menus.lastRows();
    EXPECT_EQ (rows[0].text, "PAD TEMPLATES");
    for (size_t k = 0; k < builtIn.size(); ++k)
    {
        EXPECT_EQ (rows[k + 1].id, (int) k + 1);
        EXPECT_EQ (rows[k + 1].text, builtIn[k].name + (builtIn[k].corners ? "   (CORNERS)" : ""));
    }
    EXPECT_EQ (rows.size(), builtIn.size() + 3);   // no YOURS yet
    EXPECT_TRUE (rows[rows.size() - 2].separator);
    EXPECT_EQ (rows.back().id, 3000);
    EXPECT_EQ (rows.back().text, "SAVE THIS PAD AS A TEMPLATE...");

    // A built-in: applied with undo, named in the status, ticked next time.
    const size_t k = builtIn.size() - 1;
    menus.shown.back().answer ((int) k + 1);
    EXPECT_EQ (e.templateName(), builtIn[k].name);
    EXPECT_EQ (e.isCorners(), builtIn[k].corners);
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  " + builtIn[k].name);
    click (p.templatesKey);
    EXPECT_TRUE (velk::test::rowWithId (menus.lastRows(), (int) k + 1)->ticked);

    // One of yours.
    ASSERT_TRUE (e.writeUserTemplates ({ named ("MINE", rig.idOf (swing)), named ("OTHER ONE", {}) }));
    click (p.templatesKey);
    rows = menus.lastRows();
    const auto* mine = velk::test::rowWithId (rows, 1000);
    ASSERT_NE (mine, nullptr);
    EXPECT_EQ (mine->text, "MINE");
    EXPECT_EQ (velk::test::rowWithId (rows, 1001)->text, "OTHER ONE");
    EXPECT_EQ (velk::test::rowWithId (rows, 2001)->text, "OTHER ONE");
    EXPECT_NE (std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.header && r.text == "YOURS"; }),
               rows.end());
    EXPECT_NE (std::find_if (rows.begin(), rows.end(),
                             [] (const MenuRow& r) { return r.submenu && r.text == "DELETE ONE OF YOURS"; }),
               rows.end());

    menus.shown.back().answer (1000);
    EXPECT_EQ (e.templateName(), "MINE");
    EXPECT_FALSE (e.isCorners());
    EXPECT_EQ (e.axisTarget (0), swing);
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  MINE");

    rig.p().getUndoManager().undo();
    EXPECT_NE (e.templateName(), "MINE");
}

// Deleting removes the one template picked, also when another has the same name, and keeps the others
// in order; when another window changed the file since the menu was shown, the one just like the picked.
TEST (PadPanelMenus, DeleteOnDuplicates)
{
    PanelRig rig;
    rig.listen();
    MenuCatcher menus;
    auto& e = rig.engine();
    const auto first = named ("A", rig.idOf (0)), other = named ("B", {}), second = named ("A", rig.idOf (1));

    const struct
    {
        int answer;
        std::vector<Template> left;
    } rows[] = { { 2002, { first, other } }, { 2000, { other, second } } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.answer);
        ASSERT_TRUE (e.writeUserTemplates ({ first, other, second }));
        click (rig.panel().templatesKey);
        menus.shown.back().answer (row.answer);
        EXPECT_EQ (e.userTemplates(), row.left);
        EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  TEMPLATE DELETED");
    }

    ASSERT_TRUE (e.writeUserTemplates ({ first, other, second }));
    click (rig.panel().templatesKey);
    const auto newcomer = named ("C", {});
    ASSERT_TRUE (e.writeUserTemplates ({ newcomer, first, other, second }));
    menus.shown.back().answer (2002);
    EXPECT_EQ (e.userTemplates(), (std::vector<Template> { newcomer, first, other }));
}

// The save prompt goes through the window's seam: the name trimmed and upper-cased, replacing one of
// the same name at the end of YOURS; CANCEL, ESC and a blank name change nothing.
TEST (PadPanelMenus, SaveDialog)
{
    PanelRig rig;
    rig.listen();
    MenuCatcher menus;
    auto& e = rig.engine();
    ASSERT_TRUE (e.writeUserTemplates ({ named ("MY GROOVE", {}), named ("B", {}) }));

    juce::String title, initial;
    std::function<void (juce::String)> done;
    rig.e().askName = [&] (const juce::String& t, const juce::String& i, std::function<void (juce::String)> d) {
        title = t;
        initial = i;
        done = std::move (d);
    };

    auto ask = [&] {
        done = nullptr;
        click (rig.panel().templatesKey);
        menus.shown.back().answer (3000);
        return done != nullptr;
    };

    // Cancelled (CANCEL or ESC): the seam never answers. A blank name does nothing either.
    ASSERT_TRUE (ask());
    EXPECT_EQ (title, "SAVE THE PAD");
    EXPECT_EQ (initial, "MY PAD");
    ASSERT_TRUE (ask());
    done ("   ");
    EXPECT_EQ (namesOf (e.userTemplates()), (std::vector<juce::String> { "MY GROOVE", "B" }));
    EXPECT_TRUE (rig.said.isEmpty());

    e.set ("corners", true);
    e.set ("d1", true);
    ASSERT_TRUE (ask());
    done ("  my groove ");
    const auto list = e.userTemplates();
    EXPECT_EQ (namesOf (list), (std::vector<juce::String> { "B", "MY GROOVE" }));
    EXPECT_TRUE (list.back().corners);
    EXPECT_TRUE (list.back().cornerPullsDown[1]);
    EXPECT_EQ (list.back().axisTargets[0], e.padTree().getProperty ("t0").toString());
    EXPECT_EQ (list.back().cornerTargets[2], e.padTree().getProperty ("c2").toString());
    EXPECT_EQ (e.templateName(), "MY GROOVE");
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  SAVED AS MY GROOVE");
}

// A name typed or pasted with control characters reaches neither the file nor the pad without them, and
// the status line says they were taken out, as a SAVE says what a file name could not hold; a name of
// nothing but control characters saves nothing.
TEST (PadPanelMenus, ControlCharactersInANameNeverReachTheFile)
{
    PanelRig rig;
    rig.listen();
    MenuCatcher menus;
    auto& e = rig.engine();
    std::function<void (juce::String)> done;
    rig.e().askName = [&] (const juce::String&, const juce::String&, std::function<void (juce::String)> d) { done = std::move (d); };
    const auto c = [] (int code) { return juce::String::charToString ((juce::juce_wchar) code); };
    const juce::String note = "  |  NAME CHANGED: A NAME CANNOT HOLD CONTROL CHARACTERS";

    const struct
    {
        juce::String typed, saved;
    } rows[] = {
        { "my" + c (1) + "pad", "MYPAD" },
        { c (0x1b) + "[1mbold" + c (0x1b) + "[0m", "[1MBOLD[0M" },
        { "two\nlines\ttab", "TWOLINESTAB" },
        { "next" + c (0x85) + c (0x2028) + "line", "NEXTLINE" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.saved);
        click (rig.panel().templatesKey);
        menus.shown.back().answer (3000);
        ASSERT_TRUE (done != nullptr);
        done (row.typed);
        EXPECT_EQ (namesOf (e.userTemplates()).back(), row.saved);
        EXPECT_EQ (e.templateName(), row.saved);
        EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  SAVED AS " + row.saved + note);
        const auto text = e.setup.userFile.loadFileAsString();
        EXPECT_FALSE (text.contains ("&#")) << text;
    }

    const auto before = e.setup.userFile.loadFileAsString();
    click (rig.panel().templatesKey);
    menus.shown.back().answer (3000);
    done (c (1) + c (2) + " ");
    EXPECT_EQ (e.setup.userFile.loadFileAsString(), before);
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  TEMPLATE NOT SAVED" + note);
}

// A write that fails shows so and changes nothing: neither the name nor the file.
TEST (PadPanelMenus, FailedWritesChangeNothing)
{
    PanelRig rig;
    rig.listen();
    auto& e = rig.engine();
    auto& p = rig.panel();

    // A full list cannot take another.
    std::vector<Template> full;
    for (int i = 0; i < maxUserTemplates; ++i)
        full.push_back (named ("T" + juce::String (i), {}));
    ASSERT_TRUE (e.writeUserTemplates (full));
    e.set ("template", "BEFORE");
    p.saveTemplate ("one more");
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  TEMPLATE NOT SAVED");
    EXPECT_EQ (e.templateName(), "BEFORE");
    EXPECT_EQ (e.userTemplates().size(), (size_t) maxUserTemplates);

    // A file that cannot be written: its folder is a file.
    const auto blocker = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velk-pad-blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    e.setup.userFile = blocker.getChildFile ("Pad Templates.xml");
    const std::vector<Template> yours { named ("A", {}) };
    p.templateResult (yours, 2000);
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  TEMPLATE NOT SAVED");
    p.saveTemplate ("NEW");
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  TEMPLATE NOT SAVED");
    EXPECT_EQ (e.templateName(), "BEFORE");
    blocker.deleteFile();
}

// A template is an entry of the one template file, so a "/" in its name is just a character of the
// name: the menu lists it and applies it.
TEST (PadPanelMenus, ASeparatorInATemplateNameIsJustTheName)
{
    PanelRig rig;
    rig.listen();
    rig.panel().saveTemplate ("drums/kick: take 2?");
    EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  SAVED AS DRUMS/KICK: TAKE 2?");
    EXPECT_EQ (rig.engine().setup.userFile.getParentDirectory().findChildFiles (juce::File::findDirectories, false, "drums*").size(), 0);

    const auto yours = rig.engine().userTemplates();
    EXPECT_EQ (namesOf (yours), std::vector<juce::String> { "DRUMS/KICK: TAKE 2?" });
    const auto rows = rowsOf (rig.panel().templateMenu (yours));
    EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.id == 1000 && r.text == "DRUMS/KICK: TAKE 2?"; }));
}

// A template file that cannot be read lists no templates, as before, but the next save keeps it
// beside itself first and says so once; a copy kept earlier is never written over.
TEST (PadPanelMenus, ADamagedFileIsKeptBeforeTheFirstRewrite)
{
    PanelRig rig;
    rig.listen();
    auto& e = rig.engine();
    const auto file = e.setup.userFile;
    const auto folder = file.getParentDirectory();

    std::vector<Template> many;
    for (int i = 0; i < 40; ++i)
        many.push_back (named ("T" + juce::String (i), "p1Tune"));
    const auto whole = templatesToXml (many);
    ASSERT_GT (whole.getNumBytesAsUTF8(), 4096u);
    const struct
    {
        const char* damage;
        juce::String text;
        const char* kept;
    } cases[] = {
        { "cut short", whole.substring (0, 4096), "Pad Templates.damaged.xml" },
        { "one missing quote", whole.replaceFirstOccurrenceOf ("name=\"T3\"", "name=\"T3"), "Pad Templates.damaged 2.xml" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.damage);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_TRUE (e.userTemplates().empty());

        rig.panel().saveTemplate ("new");
        EXPECT_EQ (rig.said.strings.getLast(),
                   "PAD  |  SAVED AS NEW  |  UNREADABLE FILE KEPT AS " + juce::String (c.kept).toUpperCase());
        EXPECT_EQ (folder.getChildFile (c.kept).loadFileAsString(), c.text);
        EXPECT_EQ (namesOf (e.userTemplates()), std::vector<juce::String> { "NEW" });

        rig.panel().saveTemplate ("two");
        EXPECT_EQ (rig.said.strings.getLast(), "PAD  |  SAVED AS TWO");
        EXPECT_EQ (namesOf (e.userTemplates()), (std::vector<juce::String> { "NEW", "TWO" }));
    }
    EXPECT_EQ (folder.getChildFile (cases[0].kept).loadFileAsString(), cases[0].text);
    EXPECT_FALSE (folder.getChildFile ("Pad Templates.damaged 3.xml").exists());
}

// A result that arrives after the dock closed changes nothing.
TEST (PadPanelMenus, LateResultsDoNothing)
{
    PanelRig rig;
    MenuCatcher menus;
    auto& e = rig.engine();
    std::function<void (juce::String)> done;
    rig.e().askName = [&] (const juce::String&, const juce::String&, std::function<void (juce::String)> d) {
        done = std::move (d);
    };
    auto& p = rig.panel();
    click (p.targetKeys[0]);
    click (p.shapeKey);
    click (p.templatesKey);
    click (p.templatesKey);
    menus.shown.back().answer (3000);
    ASSERT_NE (done, nullptr);
    ASSERT_EQ (menus.shown.size(), 4u);

    rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
    ASSERT_EQ (rig.e().padPanel, nullptr);
    const auto before = e.padTree().createCopy();
    const auto yours = namesOf (e.userTemplates());
    menus.shown[0].answer (90001);
    menus.shown[1].answer (3);
    menus.shown[2].answer (1);
    done ("LATE");
    EXPECT_TRUE (e.padTree().isEquivalentTo (before));
    EXPECT_EQ (namesOf (e.userTemplates()), yours);
}
