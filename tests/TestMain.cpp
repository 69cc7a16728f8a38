#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

// Both programs run the framework's message loop (the instrument's timers and posted calls need it); only
// the window's program has a display.
#ifdef VELK_TEST_DISPLAY
 // Last: Xlib's macros would clash with the framework's names.
 #include <X11/Xlib.h>

namespace
{
// An application built on the framework answers X errors without ending the process; the framework
// installs that handler only when it runs as an application, which the test program is not. Without it,
// Xlib's default handler ends the whole run at the first harmless error (a bare X server lacks the
// window manager's atoms the framework asks for when a window or a value popup opens).
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace
#endif

// Every test process gets a scratch HOME, so no test reads or writes the real user's folders.
int main (int argc, char** argv)
{
    char home[] = "/tmp/velk-test-home-XXXXXX";
    const bool scratch = mkdtemp (home) != nullptr;
    if (scratch)
        setenv ("HOME", home, 1);

    int result = 0;
#ifdef VELK_TEST_DISPLAY
    XSetErrorHandler (ignoreXError);
#endif
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    if (scratch)
        juce::File (home).deleteRecursively();
    return result;
}
