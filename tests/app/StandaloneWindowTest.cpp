#include <algorithm>
#include <thread>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/StandaloneRun.h"
#include "support/XWindowImage.h"
#include "ui/look/Skin.h"

// Last: Xlib's macros would clash with the framework's names.
#include <X11/Xlib.h>

// The standalone application opens its editor at the size and in the skin its settings file names. The
// app runs as its own process on the tests' virtual display; the window it shows is read back from the
// X server, and the editor is found in it as the area painted in the skin's background colour.

using velk::test::areaOf;

TEST (StandaloneWindow, OpensAtTheSavedScaleAndSkin)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "needs a display";
    // The window would be squeezed onto a smaller screen (ctest's virtual display is large enough).
    if (DisplayWidth (display, DefaultScreen (display)) < 1600 || DisplayHeight (display, DefaultScreen (display)) < 1100)
    {
        XCloseDisplay (display);
        GTEST_SKIP() << "needs a screen of at least 1600 x 1100";
    }

    // The settings the editor reads, where it reads them (HOME is this test's scratch folder).
    ASSERT_TRUE (velk::test::writeWindowSettings ("1.3", 0));

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { VELK_STANDALONE_BINARY }, 0));

    const auto velkBackground = velk::morvast::ui::getPalette (velk::morvast::ui::Skin::velk).background;
    ASSERT_NE (velkBackground, velk::morvast::ui::getPalette (velk::morvast::ui::Skin::bench).background);
    juce::Rectangle<int> editor;
    juce::Point<int> windowSize;
    juce::Colour sample;
    // The app needs a while to start (more so under the sanitizers); wait for its window to show the editor.
    for (int attempt = 0; attempt < 600 && app.isRunning(); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (const auto window = velk::test::findWindow ("VELK MORVAST"))
        {
            const auto picture = velk::test::grabWindow (window);
            if (! picture.isValid())
                continue;
            editor = areaOf (picture, velkBackground);
            windowSize = { picture.getWidth(), picture.getHeight() };
            sample = picture.getPixelAt (10, picture.getHeight() / 2);
            if (editor.getWidth() == 1534 && editor.getHeight() == 988)
                break;
        }
    }
    const bool running = app.isRunning();
    app.kill();
    XCloseDisplay (display);

    ASSERT_TRUE (running) << app.readAllProcessOutput();
    EXPECT_EQ (editor.getWidth(), 1534) << "window " << windowSize.x << " x " << windowSize.y << ", a pixel on its left "
                                     << sample.toDisplayString (false) << ", VELK's background "
                                     << velkBackground.toDisplayString (false);
    EXPECT_EQ (editor.getHeight(), 988) << "window " << windowSize.x << " x " << windowSize.y << ", a pixel on its left "
                                     << sample.toDisplayString (false) << ", VELK's background "
                                     << velkBackground.toDisplayString (false);
    // The wrapper's title bar sits above the editor.
    EXPECT_GT (editor.getY(), 0);
    EXPECT_GE (windowSize.y, editor.getBottom());
}
