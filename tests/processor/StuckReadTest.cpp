// A recording on a drive whose reads never return (a stalled network share): closing the processor does
// not wait for the read, and the read coming back long after the processor is gone ends quietly, touching
// nothing of it. Under the sanitizers a touch of freed memory fails the run.

#include <gtest/gtest.h>

#include "processor/BackgroundWork.h"
#include "sound/Analysis.h"
#include "sound/PartFile.h"
#include "sound/RecordingFixtures.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace velk::morvast;
using velk::test::makeProcessor;

namespace
{

// A drive that holds every read until the test lets it answer.
struct StuckDrive
{
    std::mutex lock;
    std::condition_variable changed;
    bool answering = false;
    int waiting = 0;

    void read()
    {
        std::unique_lock<std::mutex> held (lock);
        ++waiting;
        changed.notify_all();
        changed.wait (held, [this] { return answering; });
        --waiting;
    }
    bool someoneWaits (int timeoutMs)
    {
        std::unique_lock<std::mutex> held (lock);
        return changed.wait_for (held, std::chrono::milliseconds (timeoutMs), [this] { return waiting > 0; });
    }
    void answer()
    {
        const std::lock_guard<std::mutex> held (lock);
        answering = true;
        changed.notify_all();
    }
};

// A recording's bytes, each read of which first waits on the drive.
class StuckStream final : public juce::InputStream
{
public:
    StuckStream (std::shared_ptr<StuckDrive> d, const juce::MemoryBlock& bytes)
        : drive (std::move (d)), source (bytes, true)
    {
    }
    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 position) override { return source.setPosition (position); }
    int read (void* destination, int bytes) override
    {
        drive->read();
        return source.read (destination, bytes);
    }

private:
    std::shared_ptr<StuckDrive> drive;
    juce::MemoryInputStream source;
};

using Analyse = std::function<bool (const juce::File&, Part&, juce::String&, const std::function<bool()>&)>;

// The analysis as it runs on a recording from that drive: the framework's WAV reader over the stuck
// stream, then the real analysis. Like a reader that knows nothing of stopping, it reads the whole
// recording once the drive answers and makes a part of it, whether anyone still wants it or not.
Analyse analyserOn (std::shared_ptr<StuckDrive> drive, juce::MemoryBlock bytes)
{
    return [drive, bytes] (const juce::File&, Part& part, juce::String& error, const std::function<bool()>&)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new StuckStream (drive, bytes), true));
        if (reader == nullptr)
            return false;
        std::vector<float> samples ((size_t) reader->lengthInSamples);
        float* destinations[] = { samples.data() };
        reader->read (destinations, 1, 0, (int) samples.size());
        return analyse (samples.data(), (int64_t) samples.size(), reader->sampleRate, part, error);
    };
}

juce::MemoryBlock ringingWav()
{
    return fixtures::wav (false, {}, fixtures::strike ({ { 330.0, 0.7, 1.0 } }, 1.0, 48000.0));
}

long long millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
}

} // namespace

// A host removing the plug-in (or the standalone quitting) while a read hangs: the processor goes at
// once, a new one works meanwhile on its own thread, and when the drive answers the old read ends without
// a part, a status or a file, and without aborting the process.
TEST (StuckRead, ClosingDoesNotWaitAndTheLateReadEndsQuietly)
{
    getUserPartFolder().deleteRecursively();
    const int threadsBefore = BackgroundWork::threadsAlive();
    auto drive = std::make_shared<StuckDrive>();
    int results = 0, statuses = 0;

    auto p = makeProcessor();
    p->setStatusListener ([&statuses] (const juce::String&) { ++statuses; });
    inside (*p).analyseRecording = analyserOn (drive, ringingWav());
    p->makePartFromFile (0, 0, juce::File ("/stalled/share/take.wav"), [&results] (bool, juce::String) { ++results; });
    p->makePartFromFile (1, 0, juce::File ("/stalled/share/take.wav"), [&results] (bool, juce::String) { ++results; });
    ASSERT_TRUE (drive->someoneWaits (30000));

    juce::MemoryBlock state;
    p->getStateInformation (state);
    const auto closing = std::chrono::steady_clock::now();
    p.reset();
    const auto closed = millisecondsSince (closing);
    std::printf ("closed with a read hanging in %lld ms\n", closed);
    EXPECT_LT (closed, 1000);
    EXPECT_GT (state.getSize(), 0u);

    // Another instance meanwhile makes its parts on a thread of its own.
    {
        auto again = makeProcessor();
        juce::String made;
        const auto recording = fixtures::folder().getChildFile ("ring.wav");
        const auto bytes = ringingWav();
        ASSERT_TRUE (recording.replaceWithData (bytes.getData(), bytes.getSize()));
        again->makePartFromFile (2, 1, recording, [&made] (bool ok, juce::String text) { made = ok ? text : "FAILED " + text; });
        ASSERT_TRUE (velk::test::pumpUntil ([&] { return made.isNotEmpty(); }, 30000));
        EXPECT_EQ (made, "RING");
        EXPECT_EQ (again->getScore().parts[2][1].name, "RING");
    }
    getUserPartFolder().deleteRecursively();
    statuses = 0;

    // The drive answers: the read finishes, makes its part, and nothing of it lands anywhere.
    drive->answer();
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return BackgroundWork::threadsAlive() == threadsBefore; }, 30000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (results, 0);
    EXPECT_EQ (statuses, 0);
    EXPECT_FALSE (getUserPartFolder().exists());
}

// The owner's stop asks the running job to stop and returns without waiting for it; the jobs queued
// behind it, and any added later, never run and post nothing; while the owner lives, jobs run one after
// another, in turn, and what they post arrives.
TEST (StuckRead, WorkStopsWithoutWaitingAndDropsWhatIsQueued)
{
    const int threadsBefore = BackgroundWork::threadsAlive();
    auto drive = std::make_shared<StuckDrive>();
    auto order = std::make_shared<std::vector<int>>();
    auto ran = std::make_shared<std::atomic<int>> (0);
    std::vector<int> arrived;

    {
        BackgroundWork work;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (work.add ([i, order, &arrived] (const BackgroundWork::Reach& reach)
                                   {
                                       order->push_back (i);
                                       reach.post ([i, &arrived] { arrived.push_back (i); });
                                   }));
        ASSERT_TRUE (velk::test::pumpUntil ([&] { return arrived.size() == 3; }, 30000));
        EXPECT_EQ (*order, (std::vector<int> { 0, 1, 2 }));
        EXPECT_EQ (arrived, (std::vector<int> { 0, 1, 2 }));

        // A stuck job, with two behind it.
        auto stopSeen = std::make_shared<std::atomic<bool>> (false);
        ASSERT_TRUE (work.add ([drive, ran, stopSeen, &arrived] (const BackgroundWork::Reach& reach)
                               {
                                   ++*ran;
                                   drive->read();
                                   *stopSeen = reach.shouldStop()();
                                   reach.post ([&arrived] { arrived.push_back (99); });
                               }));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE (work.add ([ran] (const BackgroundWork::Reach&) { *ran += 10; }));
        ASSERT_TRUE (drive->someoneWaits (30000));
        EXPECT_TRUE (work.isRunning());
        EXPECT_EQ (work.numQueued(), 2);

        const auto stopping = std::chrono::steady_clock::now();
        work.stop();
        EXPECT_LT (millisecondsSince (stopping), 1000);
        EXPECT_EQ (work.numQueued(), 0);
        EXPECT_FALSE (work.add ([ran] (const BackgroundWork::Reach&) { *ran += 100; }));

        drive->answer();
        ASSERT_TRUE (velk::test::pumpUntil ([&] { return BackgroundWork::threadsAlive() == threadsBefore; }, 30000));
        EXPECT_TRUE (stopSeen->load());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (ran->load(), 1);
    EXPECT_EQ (arrived, (std::vector<int> { 0, 1, 2 }));
}
