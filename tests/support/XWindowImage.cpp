/*
 * Talks to the X server directly, beside the framework, to picture windows, find them by title,
 * move them and play pointer and key input. Window ids travel as unsigned long with 0 for none, so
 * callers need no Xlib types; an id from a search serves the capture, bounds and move functions.
 * Bounds come in root coordinates, the same ones the pointer functions take. Without a display,
 * queries give an empty, zero or false result and actions do nothing.
 */
#include "support/XWindowImage.h"

#include <string>

#include <juce_core/juce_core.h>

// Last: Xlib's macros would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace velk::test
{

namespace
{
// Masks out one colour and shifts it down to the mask's lowest bit: pixel 0x123456 with mask
// 0xff00 shifts by 8 and gives 0x34. The value is not scaled, so the range 0 to 255 comes from
// 8-bit masks.
int channel (unsigned long pixel, unsigned long mask)
{
    // An empty mask has no set bit for the loop below to stop at.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return (int) ((pixel & mask) >> shift);
}

// One connection per call: the tests call these rarely, and each call stands alone.
struct Connection
{
    // A null name makes Xlib use the DISPLAY environment variable. The pointer stays null when no
    // connection is made, so it is checked before each use.
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display;
};

// IsViewable also requires every ancestor to be mapped, so a window inside a hidden frame does not
// count; one merely covered by others does.
bool viewable (Display* d, Window w)
{
    XWindowAttributes a {};
    return XGetWindowAttributes (d, w, &a) != 0 && a.map_state == IsViewable;
}

// Searches depth first, testing a child before its own children. The recursion matters because a
// window manager may put an application's window inside a frame, where it is no direct child of
// the root.
Window findIn (Display* d, Window parent, const std::string& name)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // The framework names its windows in UTF-8, which XFetchName does not read.
        XTextProperty title {};
        if (XGetWMName (d, children[i], &title) != 0 && title.value != nullptr)
        {
            // With the length passed on, the whole title must match byte for byte. A hidden window
            // of that name is passed over, and the search goes on beneath it.
            if (std::string (reinterpret_cast<const char*> (title.value), title.nitems) == name && viewable (d, children[i]))
                found = children[i];
            XFree (title.value);
        }
        if (found == 0)
            found = findIn (d, children[i], name);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

// The window must be viewable and lie within the screen, or XGetImage raises a BadMatch error.
// Parts covered by other windows have undefined content unless the server keeps a backing store.
juce::Image grabWindow (unsigned long window)
{
    Connection c;
    if (c.display == nullptr || window == 0)
        return {};
    juce::Image result;
    XWindowAttributes a {};
    if (XGetWindowAttributes (c.display, (Window) window, &a) != 0 && a.width > 0 && a.height > 0)
    {
        if (XImage* image = XGetImage (c.display, (Window) window, 0, 0, (unsigned) a.width, (unsigned) a.height,
                                       AllPlanes, ZPixmap))
        {
            // Left uncleared, since the loops write every pixel.
            result = juce::Image (juce::Image::RGB, a.width, a.height, false);
            juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                {
                    const auto p = XGetPixel (image, x, y);
                    out.setPixelColour (x, y, juce::Colour ((juce::uint8) channel (p, image->red_mask),
                                                            (juce::uint8) channel (p, image->green_mask),
                                                            (juce::uint8) channel (p, image->blue_mask)));
                }
            XDestroyImage (image);
        }
    }
    return result;
}

unsigned long findWindow (const char* name)
{
    Connection c;
    if (c.display == nullptr)
        return 0;
    return (unsigned long) findIn (c.display, DefaultRootWindow (c.display), name);
}

// Lists only direct children of the root, in stacking order from the bottom; these may be a window
// manager's frames rather than the windows inside them.
std::vector<unsigned long> topLevelWindows()
{
    std::vector<unsigned long> result;
    Connection c;
    if (c.display == nullptr)
        return result;
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &up, &children, &count) == 0)
        return result;
    for (unsigned int i = 0; i < count; ++i)
        if (viewable (c.display, children[i]))
            result.push_back ((unsigned long) children[i]);
    if (children != nullptr)
        XFree (children);
    return result;
}

juce::Rectangle<int> screenBounds (unsigned long window)
{
    Connection c;
    XWindowAttributes a {};
    if (c.display == nullptr || window == 0 || XGetWindowAttributes (c.display, (Window) window, &a) == 0)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, so the window's own origin is translated
    // to the root instead: at (4, 24) in a borderless frame at (100, 200) it gives (104, 224).
    XTranslateCoordinates (c.display, (Window) window, DefaultRootWindow (c.display), 0, 0, &x, &y, &child);
    return { x, y, a.width, a.height };
}

void moveWindow (unsigned long window, juce::Point<int> to)
{
    Connection c;
    if (c.display == nullptr || window == 0)
        return;
    XMoveWindow (c.display, (Window) window, to.x, to.y);
    // Xlib only queues the move; this sends it and waits until the server has processed it. A
    // window manager that intercepts the request may still act later.
    XSync (c.display, False);
}

bool canFakeInput()
{
    Connection c;
    int event = 0, error = 0, major = 0, minor = 0;
    return c.display != nullptr && XTestQueryExtension (c.display, &event, &error, &major, &minor) != 0;
}

void fakeClick (juce::Point<int> at, juce::Point<int> rest)
{
    Connection c;
    if (c.display == nullptr)
        return;
    // The pointer rests over the spot first, so what is under it knows it is there before the press, as
    // under a hand; then a short press, and the pointer moves on.
    const int screen = DefaultScreen (c.display);
    // Syncing before the sleep makes the pause count from when the server has the event, not while
    // it still sits in Xlib's buffer.
    auto step = [&] (int pauseMs) {
        XSync (c.display, False);
        juce::Thread::sleep (pauseMs);
    };
    XTestFakeMotionEvent (c.display, screen, at.x, at.y, CurrentTime);
    step (150);
    XTestFakeButtonEvent (c.display, 1, True, CurrentTime);
    step (60);
    XTestFakeButtonEvent (c.display, 1, False, CurrentTime);
    step (400);
    XTestFakeMotionEvent (c.display, screen, rest.x, rest.y, CurrentTime);
    step (50);
}

void fakeDrag (juce::Point<int> from, juce::Point<int> to, int steps, int pauseMs)
{
    Connection c;
    if (c.display == nullptr)
        return;
    const int screen = DefaultScreen (c.display);
    auto moveTo = [&] (juce::Point<int> p, int pauseMs) {
        XTestFakeMotionEvent (c.display, screen, p.x, p.y, CurrentTime);
        XSync (c.display, False);
        juce::Thread::sleep (pauseMs);
    };
    moveTo (from, 150);
    XTestFakeButtonEvent (c.display, 1, True, CurrentTime);
    XSync (c.display, False);
    juce::Thread::sleep (60);
    // Multiplying before dividing keeps the integer steps even and ends exactly on the target: 10
    // pixels in 4 steps gives 2, 5, 7, 10.
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps, pauseMs);
    XTestFakeButtonEvent (c.display, 1, False, CurrentTime);
    XSync (c.display, False);
    juce::Thread::sleep (100);
}

// Plays the keys as one chord: pressed in the given order, released in reverse, so a modifier
// named first is held around the rest. Names are X keysym names. Shift is not implied: "A" alone
// presses the same key as "a".
void fakeKeys (std::initializer_list<const char*> keys)
{
    Connection c;
    if (c.display == nullptr)
        return;
    std::vector<KeyCode> codes;
    // A name without a key on the current layout is dropped, and the others are still sent.
    for (const char* name : keys)
        if (const auto code = XKeysymToKeycode (c.display, XStringToKeysym (name)); code != 0)
            codes.push_back (code);
    for (const auto code : codes)
    {
        XTestFakeKeyEvent (c.display, code, True, CurrentTime);
        XSync (c.display, False);
        juce::Thread::sleep (20);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    {
        XTestFakeKeyEvent (c.display, *code, False, CurrentTime);
        XSync (c.display, False);
        juce::Thread::sleep (20);
    }
}

bool windowManagerRuns()
{
    Connection c;
    if (c.display == nullptr)
        return false;
    // True asks only for an existing atom, so None means no client has ever named this property.
    const Atom check = XInternAtom (c.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (c.display, DefaultRootWindow (c.display), check, 0, 1, False, XA_WINDOW,
                                           &type, &format, &count, &after, &data) == Success
                       && type == XA_WINDOW && count == 1;
    // Xlib can hand back a buffer even when the type or count does not match, so it is freed
    // whatever was found.
    if (data != nullptr)
        XFree (data);
    return found;
}

unsigned long inputFocus()
{
    Connection c;
    if (c.display == nullptr)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus (c.display, &focus, &revert);
    // PointerRoot is a focus mode, not a window, so it is reported as 0, as no focus is.
    return focus == PointerRoot ? 0 : (unsigned long) focus;
}

void saveScreenshot (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
    if (folder.isEmpty() || ! image.isValid())
        return;
    juce::File dir (folder);
    dir.createDirectory();
    auto file = dir.getChildFile (fileName);
    // An output stream on an existing file appends to it, so an earlier picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace velk::test
