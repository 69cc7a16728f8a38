#include <algorithm>
#include <thread>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "ui/Skin.h"

// Last: Xlib's macros would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The standalone application opens its editor at the size and in the skin its settings file names. The
// app runs as its own process on the tests' virtual display; the window it shows is read back from the
// X server, and the editor is found in it as the area painted in the skin's background colour.

namespace
{
// The top-level window of that name, or 0.
Window findWindow (Display* display, Window parent, const char* name)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // The framework names its windows in UTF-8, which XFetchName does not read.
        XTextProperty title {};
        if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
        {
            if (std::string (reinterpret_cast<const char*> (title.value), title.nitems) == name)
            {
                XWindowAttributes a {};
                if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable)
                    found = children[i];
            }
            XFree (title.value);
        }
        if (found == 0)
            found = findWindow (display, children[i], name);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

int channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return (int) ((pixel & mask) >> shift);
}

// The bounding box, in the window, of the pixels that are exactly `colour`.
juce::Rectangle<int> areaOf (Display* display, Window window, juce::Colour colour, juce::Point<int>& windowSize,
                             juce::Colour& sample)
{
    XWindowAttributes a {};
    if (XGetWindowAttributes (display, window, &a) == 0)
        return {};
    windowSize = { a.width, a.height };
    XImage* image = XGetImage (display, window, 0, 0, (unsigned) a.width, (unsigned) a.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    int left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const auto p = XGetPixel (image, x, y);
            if (channel (p, image->red_mask) == colour.getRed() && channel (p, image->green_mask) == colour.getGreen()
                && channel (p, image->blue_mask) == colour.getBlue())
            {
                left = std::min (left, x);
                top = std::min (top, y);
                right = std::max (right, x);
                bottom = std::max (bottom, y);
            }
        }
    {
        const auto p = XGetPixel (image, 10, a.height / 2);
        sample = juce::Colour ((juce::uint8) channel (p, image->red_mask), (juce::uint8) channel (p, image->green_mask),
                               (juce::uint8) channel (p, image->blue_mask));
    }
    XDestroyImage (image);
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

    const auto velkBackground = velk::morvast::getPalette (velk::morvast::Skin::velk).background;
    ASSERT_NE (velkBackground, velk::morvast::getPalette (velk::morvast::Skin::bench).background);
    juce::Rectangle<int> editor;
    juce::Point<int> windowSize;
    juce::Colour sample;
    // The app needs a while to start (more so under the sanitizers); wait for its window to show the editor.
    for (int attempt = 0; attempt < 600 && app.isRunning(); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (const auto window = findWindow (display, DefaultRootWindow (display), "VELK MORVAST"))
        {
            editor = areaOf (display, window, velkBackground, windowSize, sample);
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
