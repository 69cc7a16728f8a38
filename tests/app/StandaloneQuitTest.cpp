#include <gtest/gtest.h>

#include "app/StandaloneSession.h"
#include "processor/VelkMorvastProcessor.h"
#include "support/ProcessorAccess.h"
#include "sound/RecordingFixtures.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Quit
{
    bool saved = false;              // the session file written with the sound in it, before the holder closed
    long long milliseconds = 0;      // from the quit's start to the session written after the holder closed
    long long closing = 0;           // the holder's close alone, the part a reading could hold up
    bool stored = false;             // the session file read back holds the sound
    bool reading = false;            // a reading was under way when the quit began
};

// The standalone's quit as its application runs it: the framework's holder stores the sound in the session,
// the session is written, and the holder (with the processor) closes, while `recording` is being read for
// `drops` pads (one reading after another on the processor's one thread).
Quit quitWhileReading (const juce::File& recording, int drops = 1)
{
    const auto file = velk::morvast::StandaloneSession::defaultFile ("VELK MORVAST");
    file.deleteFile();

    Quit quit;
    velk::morvast::StandaloneSession session (file);
    auto holder = std::make_unique<juce::StandalonePluginHolder> (&session, false);
    auto* processor = dynamic_cast<VelkMorvastProcessor*> (holder->processor.get());
    EXPECT_NE (processor, nullptr);
    if (processor == nullptr)
        return quit;
    for (int pad = 0; pad < drops; ++pad)
        processor->makePartFromFile (pad, 0, recording, {});
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! inside (*processor).recordings.isRunning() && juce::Time::getMillisecondCounterHiRes() - start < 30000)
        juce::Thread::yield();
    juce::Thread::sleep (drops > 1 ? 40 : 300);   // the first reading has long reached the file
    quit.reading = ! ! inside (*processor).recordings.isRunning();

    const auto quitting = std::chrono::steady_clock::now();
    holder->savePluginState();
    quit.saved = session.save();
    const auto closing = std::chrono::steady_clock::now();
    holder = nullptr;
    quit.closing = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - closing).count();
    session.save();
    quit.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - quitting).count();

    quit.stored = velk::morvast::StandaloneSession (file).getValue ("filterState").isNotEmpty();
    file.deleteFile();
    return quit;
}

} // namespace

// A recording that waits in a FIFO holds neither the save nor the quit.
TEST (StandaloneQuit, RecordingWaitingInAFifoHoldsNeitherTheSaveNorTheQuit)
{
    const auto fifo = fixtures::folder().getChildFile ("take.wav");
    ASSERT_TRUE (fixtures::folder().createDirectory());
    fifo.deleteFile();
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto quit = quitWhileReading (fifo);

    const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);   // lets a waiting reader go
    if (fd >= 0)
        ::close (fd);
    fifo.deleteFile();

    EXPECT_TRUE (quit.saved);
    // The reading may hold up only the holder's close; the two saves around it sync the disk, which a loaded
    // machine can slow to half a second each, so the whole quit has a wider bound (a stuck reading took 10 s).
    EXPECT_LT (quit.closing, 1000);
    EXPECT_LT (quit.milliseconds, 3000);
    EXPECT_TRUE (quit.stored);
}

// Nor does a recording whose reader would spend most of a minute on a million markers or labels, dropped on
// four pads so that one of the readings is under way whenever the quit comes.
TEST (StandaloneQuit, RecordingFullOfMarkersHoldsNeitherTheSaveNorTheQuit)
{
    const auto ring = fixtures::strike ({ { 110.0, 0.5, 6.0 }, { 347.0, 0.3, 4.0 } }, 6.0, 48000.0);
    const struct { const char* name; juce::MemoryBlock chunk; } cases[] = {
        { "million-cue-points.wav", fixtures::cueChunk (1'000'000) },
        { "million-labels.wav", fixtures::labelList (1'000'000) },
    };
    for (const auto& c : cases)
    {
        const auto recording = fixtures::folder().getChildFile (c.name);
        const auto bytes = fixtures::wav (false, c.chunk, ring);
        ASSERT_TRUE (recording.replaceWithData (bytes.getData(), bytes.getSize())) << c.name;

        const auto quit = quitWhileReading (recording, 4);
        std::printf ("%s: quit in %lld ms, of them %lld ms closing\n", c.name, quit.milliseconds, quit.closing);

        EXPECT_TRUE (quit.reading) << c.name;
        EXPECT_TRUE (quit.saved) << c.name;
        // The saves' own time is the disk's (they sync what they write); what the reading could add is
        // the close.
        EXPECT_LT (quit.closing, 1000) << c.name;
        EXPECT_TRUE (quit.stored) << c.name;
    }
}
