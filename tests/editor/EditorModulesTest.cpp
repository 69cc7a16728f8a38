#include "EditorRig.h"

#include "ui/HistoryNames.h"

using velk::morvast::ui::HistoryPanel;
using velk::test::EditorRig;

// The one-click switch of a pad module flips it as one named step each way, and undo takes it back.
TEST (EditorModules, TogglePadModuleFlipsTheSwitchAsANamedStep)
{
    EditorRig rig;
    auto& um = rig.p().undoManager;
    rig.p().setValues ([&] { auto v = rig.p().currentValues(); v[30] = 1.0f; return v; }(), "ON FIRST");

    rig.e().togglePadModule (0, 30);
    EXPECT_EQ (rig.plain (30), 0.0f);
    EXPECT_EQ (HistoryPanel::labelOf (um.getUndoDescription()), "1 STRIKER OFF");

    rig.e().togglePadModule (0, 30);
    EXPECT_EQ (rig.plain (30), 1.0f);
    EXPECT_EQ (HistoryPanel::labelOf (um.getUndoDescription()), "1 STRIKER ON");

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (rig.plain (30), 0.0f);
    ASSERT_TRUE (um.undo());
    EXPECT_EQ (rig.plain (30), 1.0f);

    // A switch whose name has no trailing ON keeps its whole name: PAD 3's BODY A.
    const int bodyA = 2 * velk::morvast::paramsPerPad + 10;
    const float was = rig.plain (bodyA);
    rig.e().togglePadModule (2, 10);
    EXPECT_NE (rig.plain (bodyA), was);
    EXPECT_EQ (HistoryPanel::labelOf (um.getUndoDescription()),
               velk::morvast::getParamSpec (bodyA).name + (was > 0.5f ? " OFF" : " ON"));
}
