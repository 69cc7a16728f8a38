#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "app/StandaloneSession.h"
#include "processor/VelkMorvastProcessor.h"
#include "support/StandaloneRun.h"
#include "support/XWindowImage.h"
#include "ui/UiTestSupport.h"
#include "ui/look/Skin.h"

// The real standalone application keeps the sound in its session while it runs: a step set with a click
// reaches the session file within seconds, with no quit, and after a kill -9 (a crash, an out-of-memory
// kill, a desktop's "force quit") the next start shows it. The app runs as its own process on the tests'
// virtual display; clicks go through the X server.

#ifdef VELK_STANDALONE_BINARY

namespace
{
using Clock = std::chrono::steady_clock;

// The editor inside the app's window: the area painted in VELK's background colour, in window pixels.
juce::Rectangle<int> editorIn (const juce::Image& picture)
{
    return velk::test::areaOf (picture, velk::morvast::ui::getPalette (velk::morvast::ui::Skin::velk).background);
}

struct Shown
{
    unsigned long window = 0;
    juce::Rectangle<int> editor;   // in the window
    juce::Image picture;
};

// Waits for the app's window to show the whole editor at the design size.
Shown waitForEditor (juce::ChildProcess& app)
{
    Shown shown;
    for (int attempt = 0; attempt < 600 && app.isRunning(); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        shown.window = velk::test::findWindow ("VELK MORVAST");
        if (shown.window == 0)
            continue;
        shown.picture = velk::test::grabWindow (shown.window);
        if (! shown.picture.isValid())
            continue;
        shown.editor = editorIn (shown.picture);
        if (shown.editor.getWidth() == 1180 && shown.editor.getHeight() == 760)
            return shown;
    }
    return {};
}

juce::String storedSound()
{
    return velk::morvast::StandaloneSession (velk::morvast::StandaloneSession::defaultFile ("VELK MORVAST")).getValue ("filterState");
}

// The pattern a stored sound holds: pad 1's sixteen steps.
juce::String firstRowOf (const juce::String& sound)
{
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (sound) || block.getSize() == 0)
        return {};
    VelkMorvastProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    juce::String row;
    for (float v : restored.getScore().pattern.velocity[0])
        row << (v > 0.0f ? "x" : ".");
    return row;
}
} // namespace

TEST (StandaloneKeepsSound, AClickedStepReachesTheSessionAndOutlivesAKill)
{
    if (! velk::test::canFakeInput())
        GTEST_SKIP() << "needs XTEST";
    ASSERT_TRUE (velk::test::writeWindowSettings ("1", 0));
    velk::morvast::StandaloneSession::defaultFile ("VELK MORVAST").deleteFile();

    juce::ChildProcess app, again;
    // A failed assertion must not leave an app on the display: the next test would find its window.
    const struct Ending
    {
        juce::ChildProcess& a;
        juce::ChildProcess& b;
        ~Ending()
        {
            for (auto* p : { &a, &b })
                if (p->isRunning())
                    p->kill();
        }
    } ending { app, again };
    ASSERT_TRUE (app.start (juce::StringArray { VELK_STANDALONE_BINARY }, 0));
    auto shown = waitForEditor (app);
    ASSERT_NE (shown.window, 0u) << "the window did not show the editor at 1180 x 760";
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    const auto before = storedSound();

    // Pad 1's ninth step in THE KIT's LOUD lane.
    const juce::Point<int> cell (459, 568);
    const auto area = juce::Rectangle<int> (cell.x - 8, cell.y - 6, 16, 12) + shown.editor.getPosition();
    const auto unset = velk::test::grabWindow (shown.window).getClippedImage (area).createCopy();
    const auto onScreen = velk::test::screenBounds (shown.window).getPosition() + shown.editor.getPosition();
    const auto clicked = Clock::now();
    velk::test::fakeClick (onScreen + cell, onScreen + juce::Point<int> (600, -20));

    juce::String stored;
    while (Clock::now() - clicked < std::chrono::seconds (10) && app.isRunning())
    {
        stored = storedSound();
        if (stored.isNotEmpty() && stored != before)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - clicked).count();
    std::printf ("the click reached the session file in %lld ms\n", (long long) took);
    ASSERT_TRUE (stored.isNotEmpty() && stored != before) << "the session file never took the sound";
    EXPECT_LT (took, 5000);
    const auto row = firstRowOf (stored);
    EXPECT_NE (row, firstRowOf (before.isNotEmpty() ? before : juce::String()));
    const auto set = velk::test::grabWindow (shown.window).getClippedImage (area).createCopy();

    ASSERT_TRUE (app.kill());
    app.waitForProcessToFinish (5000);

    ASSERT_TRUE (again.start (juce::StringArray { VELK_STANDALONE_BINARY }, 0));
    const auto next = waitForEditor (again);
    ASSERT_NE (next.window, 0u);
    std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    const auto shownAgain = velk::test::grabWindow (next.window).getClippedImage (juce::Rectangle<int> (area.getWidth(), area.getHeight())
                                                                                     + next.editor.getPosition() + (area.getPosition() - shown.editor.getPosition()));
    again.kill();

    using velk::test::sameImage;
    EXPECT_FALSE (sameImage (unset, set)) << "the click did not change the step";
    EXPECT_TRUE (sameImage (set, shownAgain)) << "the next start does not show the step the killed app stored";
    EXPECT_EQ (firstRowOf (storedSound()), row);
}

#endif
