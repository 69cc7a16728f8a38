#include <gtest/gtest.h>

#include "editor/BenchFiles.h"
#include "pad/PadEngine.h"
#include "support/ProcessorAccess.h"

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
        inside (*source).padEngine->set ("corners", true);
        inside (*source).padEngine->set ("rate", 5);
        ASSERT_TRUE (savePresetFile (*source, file));
    }

    auto p = makeProcessor();
    inside (*p).random.setSeed (11);
    p->roll ({ "BODY", "PATTERN" }, 0.5f);
    inside (*p).randomShowingOriginal = true;
    ASSERT_TRUE (inside (*p).randomOriginalValues.has_value());
    ASSERT_TRUE (inside (*p).liveRoll.has_value());
    const auto pad = inside (*p).padEngine->padTree().createCopy();

    ASSERT_TRUE (p->loadUserPreset (file));
    EXPECT_FALSE (inside (*p).randomOriginalValues.has_value());
    EXPECT_FALSE (inside (*p).randomShowingOriginal);
    EXPECT_FALSE (inside (*p).liveRoll.has_value());
    EXPECT_TRUE (inside (*p).padEngine->padTree().isEquivalentTo (pad));

    const Snapshot loaded (*p);
    ASSERT_TRUE (inside (*p).undoManager.undo());
    EXPECT_FALSE (VelkMorvastProcessor::sameHeld (inside (*p).held, loaded.held));
    ASSERT_TRUE (inside (*p).undoManager.redo());
    expectUnchanged (*p, loaded);
}
