#include <algorithm>
#include <thread>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/XWindowImage.h"
#include "ui/look/Skin.h"

// Last: Xlib's macros would clash with the framework's names.
#include <X11/Xlib.h>

// The standalone application opens its editor at the size and in the skin its settings file names. The
// app runs as its own process on the tests' virtual display; the window it shows is read back from the
// X server, and the editor is found in it as the area painted in the skin's background colour.

namespace
{
// The bounding box of the pixels that are exactly `colour` in a picture of a window.
juce::Rectangle<int> areaOf (const juce::Image& picture, juce::Colour colour)
{
    int left = picture.getWidth(), top = picture.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto p = picture.getPixelAt (x, y);
            if (p.getRed() == colour.getRed() && p.getGreen() == colour.getGreen() && p.getBlue() == colour.getBlue())
            {
                left = std::min (left, x);
                top = std::min (top, y);
                right = std::max (right, x);
                bottom = std::max (bottom, y);
            }
        }
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}
} // namespace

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
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Oskelane/VELK MORVAST.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"scale\" val=\"1.3\"/>\n  <VALUE name=\"skin\" val=\"0\"/>\n"
                                           "</PROPERTIES>\n"));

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
    settings.deleteFile();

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
