#include <gtest/gtest.h>

#include "editor/ScoreFiles.h"
#include "pad/PadEngine.h"
#include "processor/RandomRolls.h"
#include "processor/HistoryNames.h"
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
        source->getPadEngine().set ("corners", true);
        source->getPadEngine().set ("rate", 5);
        ASSERT_TRUE (savePresetFile (*source, file));
    }

    auto p = makeProcessor();
    p->getRandom().getGenerator().setSeed (11);
    p->getRandom().roll ({ Scope::body, Scope::pattern }, 0.5f, "BODY PATTERN");
    ASSERT_TRUE (p->getRandom().hasOriginal());
    ASSERT_TRUE (p->getRandom().hasLiveRoll());
    const auto pad = p->getPadEngine().padTree().createCopy();

    ASSERT_TRUE (p->loadUserPreset (file));
    EXPECT_FALSE (p->getRandom().hasOriginal());
    EXPECT_FALSE (p->getRandom().isShowingOriginal());
    EXPECT_FALSE (p->getRandom().hasLiveRoll());
    EXPECT_TRUE (p->getPadEngine().padTree().isEquivalentTo (pad));

    const Snapshot loaded (*p);
    ASSERT_TRUE (p->getUndoManager().undo());
    EXPECT_FALSE (VelkMorvastProcessor::sameScore (p->getScore(), loaded.score));
    ASSERT_TRUE (p->getUndoManager().redo());
    expectUnchanged (*p, loaded);

    // The ORIGINAL side in use is forgotten too.
    auto shown = makeProcessor();
    shown->getRandom().roll ({ Scope::body, Scope::pattern }, 0.5f, "BODY PATTERN");
    shown->getRandom().swapSides (HistoryNames::name ("ORIGINAL"));
    ASSERT_TRUE (shown->getRandom().isShowingOriginal());
    ASSERT_TRUE (shown->loadUserPreset (file));
    EXPECT_FALSE (shown->getRandom().hasOriginal());
    EXPECT_FALSE (shown->getRandom().isShowingOriginal());
}
