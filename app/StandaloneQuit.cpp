#include "app/StandaloneQuit.h"

#include <juce_events/juce_events.h>


#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace velk::morvast
{

#if JUCE_LINUX || JUCE_BSD

namespace
{
// The write end of the pipe that wakes the message loop; the signal handler's only business.
volatile int wakeUp = -1;

// A signal handler may do hardly anything: it writes one byte (async-signal-safe) and leaves the rest
// to the message thread, which sees the pipe become readable.
void onTermination (int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (wakeUp, &byte, 1);
    errno = savedErrno;
}

void quitFromMessageThread (int fd)
{
    char drained[64];
    while (::read (fd, drained, sizeof drained) > 0) {}

    // The same request a desktop's close makes: the application stores the plug-in state ("filterState")
    // and writes its session file while the window still shows, then quits the message loop.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace

void quitCleanlyOnTermination()
{
    static bool installed = false;   // message thread only
    if (installed || ! juce::JUCEApplicationBase::isStandaloneApp())
        return;

    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;   // the signals keep what they did before
    installed = true;
    wakeUp = ends[1];
    juce::LinuxEventLoop::registerFdCallback (ends[0], quitFromMessageThread);

    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGINT too: the framework's own handler only stops the loop, which keeps the window and the audio
    // set-up but not the sound. SIGHUP ends the process without a word otherwise.
    ::sigaction (SIGTERM, &action, nullptr);
    ::sigaction (SIGINT, &action, nullptr);
    ::sigaction (SIGHUP, &action, nullptr);
}

#else

void quitCleanlyOnTermination() {}

#endif

} // namespace velk::morvast
