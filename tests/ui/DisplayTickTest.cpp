#include <gtest/gtest.h>

#include "support/MessagePump.h"
#include "ui/widgets/DisplayTick.h"

using velk::morvast::ui::DisplayTick;

namespace
{
// Counts over a stretch of the message loop: the ticks, the frames, and whether every tick came while
// the display drove.
struct Counts
{
    int ticks = 0;
    int frames = 0;
    int stopped = 0;
    bool ticksByDisplay = true;
};

double pumpFor (int ms)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    velk::test::pumpUntil ([] { return false; }, ms);
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

// Off screen the tick comes from its own timer; on screen from the display's frames, at its period and not
// at theirs, with no tick of the stand-in timer between; off screen again the timer takes over.
TEST (DisplayTick, RidesTheFramesOnScreenAndItsTimerOffIt)
{
    juce::Component owner;
    owner.setBounds (0, 0, 60, 40);
    Counts n;
    DisplayTick* tickRef = nullptr;
    DisplayTick tick (owner, 33,
                      { [&] {
                           ++n.ticks;
                           n.ticksByDisplay = n.ticksByDisplay && tickRef->drivenByDisplay();
                       },
                        [&] { ++n.frames; }, [&] { ++n.stopped; } });
    tickRef = &tick;

    pumpFor (400);
    EXPECT_GE (n.ticks, 4);
    EXPECT_EQ (n.frames, 0);
    EXPECT_FALSE (tick.drivenByDisplay());

    owner.addToDesktop (0);
    owner.setVisible (true);
    if (owner.getPeer() == nullptr)
        GTEST_SKIP() << "needs a display";
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return tick.drivenByDisplay(); }, 5000));

    n = {};
    const auto elapsed = pumpFor (700);
    EXPECT_GE (n.ticks, 4);
    // The tick keeps its own period, not the frames' (10 to 17 ms apart); a loaded machine can only
    // make frames come later, never a tick sooner.
    EXPECT_GT (n.frames, 0);
    EXPECT_LE (n.ticks, (int) (elapsed / (33 - DisplayTick::slackMs)) + 1);
    EXPECT_TRUE (n.ticksByDisplay);
    EXPECT_EQ (n.stopped, 0);

    owner.removeFromDesktop();
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return n.stopped == 1; }, 5000));
    EXPECT_FALSE (tick.drivenByDisplay());
    n = {};
    pumpFor (400);
    EXPECT_GE (n.ticks, 4);
    EXPECT_EQ (n.frames, 0);
}
