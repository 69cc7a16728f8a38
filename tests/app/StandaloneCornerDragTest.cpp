#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/XWindowImage.h"

// A fast drag of the window's resize corner to the screen's corner: the real standalone application as
// its own process on the tests' virtual display, the drag through the X server as a hand gives it.

#ifdef VELK_STANDALONE_BINARY

TEST (StandaloneCornerDrag, AFastDragReachesTheScreensEdge)
{
    if (! velk::test::canFakeInput())
        GTEST_SKIP() << "needs XTEST";
    const auto screen = juce::Rectangle<int> (2200, 1400);   // the focus display's (tests/support/xvfb.sh)

    juce::ChildProcess app;
    const struct Ending
    {
        juce::ChildProcess& p;
        ~Ending()
        {
            if (p.isRunning())
                p.kill();
        }
    } ending { app };
    ASSERT_TRUE (app.start (juce::StringArray { VELK_STANDALONE_BINARY }, 0));

    unsigned long window = 0;
    for (int attempt = 0; attempt < 600 && window == 0 && app.isRunning(); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        window = velk::test::findWindow ("VELK MORVAST");
    }
    ASSERT_NE (window, 0u);
    std::this_thread::sleep_for (std::chrono::seconds (3));   // settled, painted
    const auto before = velk::test::screenBounds (window);
    ASSERT_LT (before.getBottom(), screen.getBottom() - 100) << "no room to grow";

    // Six moves 10 ms apart, as a quick hand makes them.
    velk::test::fakeDrag (before.getBottomRight() - juce::Point<int> (6, 6), screen.getBottomRight() - juce::Point<int> (1, 1), 6, 10);

    // The instrument keeps its proportions: the window grows until one of its edges meets the screen's.
    auto reached = [&] {
        const auto now = velk::test::screenBounds (window);
        return now.getRight() >= screen.getRight() - 12 || now.getBottom() >= screen.getBottom() - 12;
    };
    for (int waited = 0; waited < 80 && ! reached(); ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    const auto after = velk::test::screenBounds (window);
    EXPECT_TRUE (reached()) << "the window stopped at " << after.toString() << " (from " << before.toString() << ")";
}

#endif
