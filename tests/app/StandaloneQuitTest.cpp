#include <gtest/gtest.h>

#include "processor/StandaloneSession.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/RecordingFixtures.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The standalone's quit as its application runs it: the framework's holder stores the sound in the session,
// the session is written, and the holder (with the processor) closes. A recording that waits in a FIFO
// holds none of it up.
TEST (StandaloneQuit, RecordingWaitingInAFifoHoldsNeitherTheSaveNorTheQuit)
{
    const auto file = velk::StandaloneSession::defaultFile ("VELK MORVAST");
    file.deleteFile();
    const auto fifo = fixtures::folder().getChildFile ("take.wav");
    ASSERT_TRUE (fixtures::folder().createDirectory());
    fifo.deleteFile();
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    velk::StandaloneSession session (file);
    auto holder = std::make_unique<juce::StandalonePluginHolder> (&session, false);
    auto* processor = dynamic_cast<VelkMorvastProcessor*> (holder->processor.get());
    ASSERT_NE (processor, nullptr);
    processor->makePartFromFile (0, 0, fifo, {});
    juce::Thread::sleep (300);   // the job has long reached the file

    const auto quitting = std::chrono::steady_clock::now();
    holder->savePluginState();
    const bool saved = session.save();
    holder = nullptr;
    session.save();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - quitting);

    const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);   // lets a waiting reader go
    if (fd >= 0)
        ::close (fd);
    fifo.deleteFile();

    EXPECT_TRUE (saved);
    EXPECT_LT (took.count(), 1000);
    EXPECT_TRUE (velk::StandaloneSession (file).getValue ("filterState").isNotEmpty());
    file.deleteFile();
}
