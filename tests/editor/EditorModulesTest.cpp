#include "EditorRig.h"
#include "MenuRig.h"

#include "processor/HistoryNames.h"

using velk::morvast::ui::HistoryPanel;
using velk::test::EditorRig;

// The one-click switch of a pad module flips it as one named step each way, and undo takes it back.
TEST (EditorModules, TogglePadModuleFlipsTheSwitchAsANamedStep)
{
    EditorRig rig;
    auto& um = rig.p().getUndoManager();
    rig.p().setValues ([&] { auto v = rig.p().currentValues(); v[30] = 1.0f; return v; }(), "ON FIRST");

    rig.e().togglePadModule (0, 30);
    EXPECT_EQ (rig.plain (30), 0.0f);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (um.getUndoDescription()), "1 STRIKER OFF");

    rig.e().togglePadModule (0, 30);
    EXPECT_EQ (rig.plain (30), 1.0f);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (um.getUndoDescription()), "1 STRIKER ON");

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (rig.plain (30), 0.0f);
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (rig.plain (30), 1.0f);

    // A switch whose name has no trailing ON keeps its whole name: PAD 3's BODY A.
    const int bodyA = 2 * velk::morvast::paramsPerPad + 10;
    const float was = rig.plain (bodyA);
    rig.e().togglePadModule (2, 10);
    EXPECT_NE (rig.plain (bodyA), was);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (um.getUndoDescription()),
               velk::morvast::getParamSpec (bodyA).name + (was > 0.5f ? " OFF" : " ON"));
}

namespace
{
using namespace velk::morvast;
using velk::test::MenuCatcher;
using velk::test::rowsOf;

VelkMorvastEditor::ModuleZone zoneNamed (VelkMorvastEditor& e, const juce::String& name)
{
    for (const auto& z : e.moduleZones())
        if (z.name == name)
            return z;
    ADD_FAILURE() << "no zone " << name;
    return {};
}

// A right click on a spot of the content (design units) that no control covers.
void rightClickContent (VelkMorvastEditor& e, juce::Point<float> at)
{
    velk::test::Pointer pointer (e);
    pointer.press (e.content, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    pointer.release (e.content, at);
}

int steps (VelkMorvastProcessor& p)
{
    return p.getUndoManager().getUndoDescriptions().size();
}
} // namespace

// The ten zones in order, and what each holds for the bound pad (PAD 3 here).
TEST (EditorModules, CollectModuleOverTheZones)
{
    EditorRig rig;
    rig.e().selectPad (2);
    struct Row
    {
        const char* name;
        int targets;
        std::vector<int> switches;
    };
    const int pad = 2 * paramsPerPad;
    const Row rows[] = {
        { "THE BENCH", 0, {} },
        { "THE KIT", 0, {} },
        { "PARTS", 0, {} },
        { "STRIKER", 7, { pad + PadParam::strOn } },
        { "BODY A", 8, { pad + PadParam::aOn } },
        { "WIRE + BODY B", 8, { pad + PadParam::wireOn } },
        { "DAMPER", 4, { pad + PadParam::damperOn } },
        { "PAD", 6, { pad + PadParam::on } },
        { "CASE", 10, { 268, 273 } },
        { "PLAY", 5, { 265 } },
    };
    const auto zones = rig.e().moduleZones();
    ASSERT_EQ (zones.size(), std::size (rows));
    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ (zones[i].name, row.name);
        std::vector<int> targets, switches;
        rig.e().collectModule (zones[i], targets, switches);
        EXPECT_EQ ((int) targets.size(), row.targets) << row.name;
        EXPECT_EQ (switches, row.switches) << row.name;
    }
    // Given switches stand in for the found ones.
    auto zone = zoneNamed (rig.e(), "CASE");
    zone.params = { 273 };
    std::vector<int> targets, switches;
    rig.e().collectModule (zone, targets, switches);
    EXPECT_EQ (switches, std::vector<int> { 273 });
    EXPECT_EQ (targets.size(), 10u);
}

// What a click hits is found the way the framework finds it: on a plate's own space that is the content
// behind it, so a popup click there opens the plate's module menu; on a control it is the control.
TEST (EditorModules, PlateSpaceLeadsToItsModuleMenu)
{
    EditorRig rig;
    MenuCatcher menus;
    auto& e = rig.e();
    const std::pair<const char*, const char*> plates[] = {
        { "STRIKER", "STRIKER" }, { "BODY A", "BODY A" }, { "WIRE", "WIRE + BODY B" }, { "DAMPER", "DAMPER" },
        { "PAD", "PAD" },         { "CASE", "CASE" },     { "PLAY", "PLAY" },
    };
    for (auto [key, zone] : plates)
    {
        auto* plate = e.plate (key);
        ASSERT_NE (plate, nullptr) << key;
        const auto a = plate->getArea();
        const juce::Point<int> corner (a.getRight() - 4, a.getBottom() - 4);   // no control sits there
        auto* hit = e.content.getComponentAt (corner);
        ASSERT_EQ (hit, &e.content) << key;

        const auto shown = menus.shown.size();
        rightClickContent (e, corner.toFloat());
        ASSERT_EQ (menus.shown.size(), shown + 1) << key;
        EXPECT_EQ (menus.lastHeader(), zone);

        for (auto* control : plate->getControls())
        {
            auto* onIt = e.content.getComponentAt (rig.placeOf (*control).getCentre());
            EXPECT_TRUE (onIt == control || control->isParentOf (onIt)) << key;
        }
    }
}

// BODY A of PAD 3, on: the menu offers TURN OFF; choosing it writes 0 to its switch in one named step.
TEST (EditorModules, BodyAOffOnPadThree)
{
    EditorRig rig;
    MenuCatcher menus;
    auto& p = rig.p();
    rig.e().selectPad (2);
    const int bodyA = 76;
    ASSERT_EQ (rig.plain (bodyA), 1.0f);
    const float size = rig.plain (bodyA + 1);

    rightClickContent (rig.e(), { 380.0f, 510.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto rows = menus.lastRows();
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "BODY A");
    EXPECT_EQ (rows[1].id, 100);
    EXPECT_EQ (rows[1].text, "TURN OFF  (EVERY SETTING STAYS)");
    EXPECT_EQ (rows[2].id, 1);
    EXPECT_EQ (rows[2].text, "RESET BODY A  (back to the start; UNDO takes it back)");
    EXPECT_TRUE (rows[3].separator);
    EXPECT_EQ (rows[4].id, 2);
    EXPECT_EQ (rows[4].text, "MIDI LEARN ...  (its ON key)");

    const int before = steps (p);
    menus.shown[0].answer (100);
    EXPECT_EQ (rig.plain (bodyA), 0.0f);
    EXPECT_EQ (rig.plain (bodyA + 1), size);   // every setting stays
    EXPECT_EQ (steps (p), before + 1);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription()), "BODY A  OFF");
    EXPECT_EQ (rig.e().getStatusText(), "BODY A  OFF   (EVERY SETTING STAYS)");

    // Now off, the same row turns it on.
    rightClickContent (rig.e(), { 380.0f, 510.0f });
    EXPECT_EQ (rowsOf (menus.shown.back().menu)[1].text, "TURN ON");
}

// RESET of WIRE + BODY B sets its eight parameters to their defaults and the WIRE on, as one step.
TEST (EditorModules, ResetWireAndBodyBIsOneStep)
{
    EditorRig rig;
    MenuCatcher menus;
    auto& p = rig.p();
    auto values = p.currentValues();
    for (int slot : { PadParam::wireAmount, PadParam::bLevel, PadParam::bSize, PadParam::bDecay })
        values[(size_t) slot] = getParamSpec (slot).max;
    values[PadParam::wire] = 2.0f;
    values[GlobalParam::swing] = 0.3f;   // another module's setting
    p.setValues (values, "SET UP");
    const auto setUp = p.currentValues();
    ASSERT_EQ (setUp[PadParam::wireOn], 0.0f);

    rightClickContent (rig.e(), { 590.0f, 510.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.lastHeader(), "WIRE + BODY B");
    EXPECT_EQ (rowsOf (menus.shown[0].menu)[1].text, "TURN ON");
    const int before = steps (p);
    menus.shown[0].answer (1);

    for (int slot : { PadParam::wire, PadParam::wireAmount, PadParam::wireBack, PadParam::bLevel, PadParam::bSize,
                      PadParam::bDecay, PadParam::bMaterial })
        EXPECT_NEAR (rig.plain (slot), getParamSpec (slot).defaultValue, 1e-5f) << slot;
    EXPECT_EQ (rig.plain (PadParam::wireOn), 1.0f);
    EXPECT_NEAR (rig.plain (GlobalParam::swing), 0.3f, 1e-6f);
    EXPECT_EQ (steps (p), before + 1);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription()), "RESET  WIRE + BODY B");
    EXPECT_EQ (rig.e().getStatusText(), "RESET  WIRE + BODY B   (UNDO TAKES IT BACK)");

    ASSERT_TRUE (p.getUndoManager().undo());
    EXPECT_EQ (p.currentValues(), setUp);
}

// CASE has two switches: each row names its switch, RESET turns both on, MIDI LEARN hands both on.
TEST (EditorModules, CaseSwitchesResetAndLearn)
{
    EditorRig rig;
    MenuCatcher menus;
    auto& p = rig.p();
    auto values = p.currentValues();
    values[268] = 1.0f;
    values[273] = 0.0f;
    p.setValues (values, "SET UP");

    const auto zone = zoneNamed (rig.e(), "CASE");
    rig.e().showModuleMenu (zone);
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto rows = rowsOf (menus.shown[0].menu);
    EXPECT_EQ (rows[1].text, "TURN OFF SPACE  (EVERY SETTING STAYS)");
    EXPECT_EQ (rows[2].text, "TURN ON ECHO");
    EXPECT_EQ (rows[3].text, "RESET CASE  (back to the start; UNDO takes it back)");
    EXPECT_EQ (rows.back().text, "MIDI LEARN ...  (its ON keys)");

    menus.shown[0].answer (101);
    EXPECT_EQ (rig.plain (273), 1.0f);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p.getUndoManager().getUndoDescription()), "ECHO  ON");

    menus.shown[0].answer (2);
    ASSERT_EQ (menus.shown.size(), 2u);
    EXPECT_EQ (menus.shown[1].anchor, &rig.e().content);
    const auto learn = rowsOf (menus.shown[1].menu);
    EXPECT_EQ (learn[0].text, "CASE  |  MIDI");
    EXPECT_EQ (learn[1].id, 100);
    EXPECT_TRUE (learn[1].text.startsWith ("MIDI LEARN SPACE"));
    EXPECT_EQ (learn[2].id, 102);
    EXPECT_TRUE (learn[2].text.startsWith ("MIDI LEARN ECHO"));
    menus.shown[1].answer (102);
    EXPECT_EQ (p.getMidiMap().getLearnTarget(), 273);

    values = p.currentValues();
    values[268] = values[273] = 0.0f;
    p.setValues (values, "BOTH OFF");
    menus.shown[0].answer (1);
    EXPECT_EQ (rig.plain (268), 1.0f);
    EXPECT_EQ (rig.plain (273), 1.0f);
}

// No menu where the zone holds no control; a stale id, or an answer after the editor closed, changes nothing.
TEST (EditorModules, NothingToOfferOrTooLate)
{
    EditorRig rig;
    MenuCatcher menus;
    auto& p = rig.p();
    rightClickContent (rig.e(), { 300.0f, 200.0f });   // THE BENCH, no dock open
    EXPECT_TRUE (menus.shown.empty());

    rig.e().showModuleMenu (zoneNamed (rig.e(), "PAD"));
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto values = p.currentValues();
    const int before = steps (p);
    menus.shown[0].answer (101);   // one switch only: 101 is past the list
    menus.shown[0].answer (7);
    menus.shown[0].answer (0);
    EXPECT_EQ (p.currentValues(), values);
    EXPECT_EQ (steps (p), before);

    rig.editor.reset();
    menus.shown[0].answer (100);
    menus.shown[0].answer (1);
    EXPECT_EQ (p.currentValues(), values);
    EXPECT_EQ (steps (p), before);
}
