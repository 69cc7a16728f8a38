#include <gtest/gtest.h>

#include "editor/BenchFiles.h"
#include "pad/PadEngine.h"

using namespace velk::morvast;
using namespace velk::test;

// Loading a user preset is a new sound: RANDOM's ORIGINAL side and live roll are forgotten, the WXYZ pad
// the file carries is not taken, and redo brings the whole load back after an undo.
TEST (UserPresetLoad, ForgetsRandomKeepsThePadAndRedoes)
{
    emptyUserFolders();
    const auto file = VelkMorvastProcessor::getUserPresetFolder().getChildFile ("rolled.morvast");
    {
        auto source = makeProcessor();
        paintSound (*source, 0.65f, 7, 3);
        source->padEngine->set ("corners", true);
        source->padEngine->set ("rate", 5);
        ASSERT_TRUE (savePresetFile (*source, file));
    }

    auto p = makeProcessor();
    p->random.setSeed (11);
    p->roll ({ "BODY", "PATTERN" }, 0.5f);
    p->randomShowingOriginal = true;
    ASSERT_TRUE (p->randomOriginalValues.has_value());
    ASSERT_TRUE (p->liveRoll.has_value());
    const auto pad = p->padEngine->padTree().createCopy();

    ASSERT_TRUE (p->loadUserPreset (file));
    EXPECT_FALSE (p->randomOriginalValues.has_value());
    EXPECT_FALSE (p->randomShowingOriginal);
    EXPECT_FALSE (p->liveRoll.has_value());
    EXPECT_TRUE (p->padEngine->padTree().isEquivalentTo (pad));

    const Snapshot loaded (*p);
    ASSERT_TRUE (p->undoManager.undo());
    EXPECT_FALSE (VelkMorvastProcessor::sameHeld (p->held, loaded.held));
    ASSERT_TRUE (p->undoManager.redo());
    expectUnchanged (*p, loaded);
}
