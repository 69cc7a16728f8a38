#include <gtest/gtest.h>

#include "sound/Analysis.h"
#include "sound/PartFile.h"
#include "sound/RecordingFixtures.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"
#include "processor/HistoryNames.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velk::morvast;
using velk::test::makeProcessor;

namespace
{
// Analyses run on the processor's own thread: a loaded machine may take long.
template <typename Condition>
bool pumpUntil (Condition condition)
{
    return velk::test::pumpUntil (condition, 30000);
}

// A struck object ringing with the given modes, written as a 24-bit WAV into the fixture folder.
juce::File writeRecording (const juce::String& fileName, const std::vector<fixtures::ModeSpec>& modes,
                           double seconds = 1.5, double sampleRate = 48000.0, int channels = 1)
{
    const auto file = fixtures::folder().getChildFile (fileName);
    fixtures::Recording recording;
    recording.sampleRate = sampleRate;
    for (int c = 0; c < channels; ++c)
        recording.channels.push_back (fixtures::strike (modes, seconds, sampleRate));
    juce::WavAudioFormat wav;
    EXPECT_TRUE (fixtures::writeWithJuce (wav, file, recording, 24)) << fileName;
    return file;
}

juce::File writeSine (const juce::String& fileName)
{
    return writeRecording (fileName, { { 440.0, 0.8, 1.0 } });
}

struct Result
{
    bool ok = false;
    juce::String text;
    bool busyWhenCalled = false;
};

// Collects what the callbacks and the status sink report.
struct Listener
{
    std::vector<Result> results;
    juce::StringArray statuses;

    std::function<void (bool, juce::String)> callback (VelkMorvastProcessor& p)
    {
        return [this, &p] (bool ok, juce::String text) { results.push_back ({ ok, text, p.isAnalysing() }); };
    }
    void listen (VelkMorvastProcessor& p)
    {
        p.setStatusListener ([this] (const juce::String& text) { statuses.add (text); });
    }
};

// A FIFO where a recording is looked for: its open() waits for a writer that never comes, as a read from
// a stuck network drive would.
juce::File makeFifo (const juce::String& fileName)
{
    const auto file = fixtures::folder().getChildFile (fileName);
    file.deleteFile();
    EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << fileName;
    return file;
}

// Lets go of a thread still waiting to open the FIFO, so that a failing test ends instead of hanging.
void releaseFifo (const juce::File& fifo)
{
    const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
}

// Recordings still being read or waiting to be, on the processor's own thread.
int jobsOf (VelkMorvastProcessor& p)
{
    return inside (p).recordings.numQueued() + (inside (p).recordings.isRunning() ? 1 : 0);
}

int undoSteps (VelkMorvastProcessor& p)
{
    return p.getUndoManager().getUndoDescriptions().size();
}

class RecordingParts : public ::testing::Test
{
protected:
    void SetUp() override { getUserPartFolder().deleteRecursively(); }
    void TearDown() override
    {
        if (getUserPartFolder().existsAsFile())
            getUserPartFolder().deleteFile();
        getUserPartFolder().deleteRecursively();
    }
};

} // namespace

TEST_F (RecordingParts, DroppedRecordingBecomesPartFileAndOneUndoStep)
{
    auto p = makeProcessor();
    Listener listener;
    listener.listen (*p);
    const auto before = p->getScore().parts[2][1];
    const auto bodyA = toText (p->getScore().parts[2][0].part);
    const int stepsBefore = undoSteps (*p);

    p->makePartFromFile (2, 1, writeSine ("snare 01 (take).wav"), listener.callback (*p));
    EXPECT_TRUE (p->isAnalysing());
    ASSERT_TRUE (pumpUntil ([&] { return ! listener.results.empty(); }));

    ASSERT_TRUE (listener.results[0].ok) << listener.results[0].text;
    EXPECT_EQ (listener.results[0].text, "SNARE 01 TAKE");
    EXPECT_FALSE (p->isAnalysing());

    // On the body, as the user's own part, ringing at the recording's pitch.
    const auto& made = p->getScore().parts[2][1];
    EXPECT_EQ (made.name, "SNARE 01 TAKE");
    EXPECT_EQ (made.kind, "MINE");
    ASSERT_GE (made.part.numModes, 1);
    EXPECT_NEAR (made.part.fundamental, 440.0f, 2.0f);
    EXPECT_GT (made.part.residueLength, 0);
    EXPECT_EQ (toText (p->getScore().parts[2][0].part), bodyA);

    // The part file holds the same part.
    const auto file = getUserPartFolder().getChildFile ("SNARE 01 TAKE.part");
    ASSERT_TRUE (file.existsAsFile());
    NamedPart loaded;
    ASSERT_TRUE (loadPartFile (file, loaded));
    EXPECT_EQ (loaded.name, "SNARE 01 TAKE");
    EXPECT_EQ (toText (loaded.part), toText (made.part));

    // One undo step, named for the body; undo puts the old part back and leaves the file.
    EXPECT_EQ (undoSteps (*p), stepsBefore + 1);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p->getUndoManager().getUndoDescription()), "PART  SNARE 01 TAKE ON 3 B");
    ASSERT_TRUE (p->getUndoManager().undo());
    EXPECT_EQ (p->getScore().parts[2][1].name, before.name);
    EXPECT_EQ (toText (p->getScore().parts[2][1].part), toText (before.part));
    EXPECT_TRUE (file.existsAsFile());

    EXPECT_EQ (listener.statuses.joinIntoString ("\n"),
               "LISTENING TO SNARE 01 (TAKE).WAV ...\n"
               "NEW PART  |  SNARE 01 TAKE ON PAD 3 B  |  KEPT IN MY PARTS  |  UNDO TAKES IT OFF");
}

TEST_F (RecordingParts, PartNames)
{
    const struct { const char* fileName; const char* name; } cases[] = {
        { "snare 01 (take).wav", "SNARE 01 TAKE" },
        { "  kick_#2-b.aiff", "KICK_#2-B" },
        { "àéîõü.wav", "MY PART" },
        { "((( )))!.flac", "MY PART" },
        { "bell.v2.wav", "BELL.V2" },
        { "Tom\t.ogg", "TOM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VelkMorvastProcessor::partNameFor (
                       juce::File ("/tmp").getChildFile (juce::String (juce::CharPointer_UTF8 (c.fileName)))),
                   c.name)
            << c.fileName;
}

TEST_F (RecordingParts, FreeFileNumbersPastFilesAndFolders)
{
    const auto folder = getUserPartFolder();
    EXPECT_EQ (freePartFile (folder, "KICK", "MY PART"), folder.getChildFile ("KICK.part"));

    ASSERT_TRUE (folder.getChildFile ("KICK.part").create());
    ASSERT_TRUE (folder.getChildFile ("KICK (2).part").createDirectory());   // a folder of the name is taken too
    EXPECT_EQ (freePartFile (folder, "KICK", "MY PART"), folder.getChildFile ("KICK (3).part"));

    // Dots and blanks that cannot end a file name are dropped, and the name stays inside the folder.
    EXPECT_EQ (freePartFile (folder, "...", "MY PART"), folder.getChildFile ("MY PART.part"));
    EXPECT_EQ (freePartFile (folder, "SNARE.", "MY PART"), folder.getChildFile ("SNARE.part"));

    // A name at the length limit still numbers instead of being cut back to the taken name.
    const auto longName = juce::String::repeatedString ("A", 260);
    const auto first = freePartFile (folder, longName, "MY PART");
    ASSERT_TRUE (first.create());
    const auto second = freePartFile (folder, longName, "MY PART");
    EXPECT_NE (second, first);
    EXPECT_TRUE (second.getFileNameWithoutExtension().endsWith (" (2)"));
}

// Three drops queued at once: the busy state lasts until the last result is in, each lands on its own
// body as its own step, and the names count up.
TEST_F (RecordingParts, QueuedDropsNumberNamesAndStayBusyUntilTheLast)
{
    auto p = makeProcessor();
    Listener listener;
    ASSERT_TRUE (getUserPartFolder().getChildFile ("BAR (2).part").createDirectory());
    const auto bar = writeRecording ("bar.wav", { { 220.0, 0.6, 1.2 }, { 606.0, 0.3, 0.6 }, { 1188.0, 0.2, 0.3 } });
    const int stepsBefore = undoSteps (*p);

    p->makePartFromFile (0, 0, bar, listener.callback (*p));
    p->makePartFromFile (1, 1, bar, listener.callback (*p));
    p->makePartFromFile (4, 0, bar, listener.callback (*p));
    EXPECT_TRUE (p->isAnalysing());
    ASSERT_TRUE (pumpUntil ([&] { return listener.results.size() == 3; }));

    const char* names[] = { "BAR", "BAR (3)", "BAR (4)" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (listener.results[(size_t) i].ok);
        EXPECT_EQ (listener.results[(size_t) i].text, names[i]);
        EXPECT_EQ (listener.results[(size_t) i].busyWhenCalled, i < 2) << i;
        EXPECT_TRUE (getUserPartFolder().getChildFile (juce::String (names[i]) + ".part").existsAsFile());
    }
    EXPECT_FALSE (p->isAnalysing());
    EXPECT_EQ (p->getScore().parts[0][0].name, "BAR");
    EXPECT_EQ (p->getScore().parts[1][1].name, "BAR (3)");
    EXPECT_EQ (p->getScore().parts[4][0].name, "BAR (4)");
    EXPECT_EQ (undoSteps (*p), stepsBefore + 3);

    // The three-mode bar keeps its modes in order.
    const auto& part = p->getScore().parts[0][0].part;
    ASSERT_GE (part.numModes, 3);
    EXPECT_NEAR (part.fundamental, 220.0f, 1.0f);

    const auto listed = VelkMorvastProcessor::getUserPartFiles();
    ASSERT_EQ (listed.size(), 3);   // the folder "BAR (2).part" is no part file
    EXPECT_EQ (listed[0].getFileName(), "BAR (3).part");
    EXPECT_EQ (listed[1].getFileName(), "BAR (4).part");
    EXPECT_EQ (listed[2].getFileName(), "BAR.part");
}

TEST_F (RecordingParts, FailureLeavesTheBodyAsItWas)
{
    auto textFile = fixtures::folder().getChildFile ("notes.wav");
    ASSERT_TRUE (textFile.replaceWithText ("these are not samples, only words about a snare drum\n"));
    const auto silent = writeRecording ("silence.wav", { { 440.0, 0.0, 1.0 } });
    const auto tooShort = writeRecording ("blip.wav", { { 440.0, 0.8, 1.0 } }, 0.05);

    const struct { juce::File file; const char* reason; } cases[] = {
        { textFile, analysisText::notReadable },
        { silent, analysisText::silent },
        { tooShort, analysisText::tooShort },
        { fixtures::folder().getChildFile ("missing.wav"), analysisText::notReadable },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        Listener listener;
        listener.listen (*p);
        const auto before = p->getScore().parts[5][0];
        const int stepsBefore = undoSteps (*p);

        p->makePartFromFile (5, 0, c.file, listener.callback (*p));
        ASSERT_TRUE (pumpUntil ([&] { return ! listener.results.empty(); }));

        EXPECT_FALSE (listener.results[0].ok);
        EXPECT_EQ (listener.results[0].text, c.reason);
        EXPECT_EQ (p->getScore().parts[5][0].name, before.name);
        EXPECT_EQ (toText (p->getScore().parts[5][0].part), toText (before.part));
        EXPECT_EQ (undoSteps (*p), stepsBefore);
        EXPECT_FALSE (p->isAnalysing());
        EXPECT_TRUE (VelkMorvastProcessor::getUserPartFiles().isEmpty());
        ASSERT_EQ (listener.statuses.size(), 2);
        EXPECT_EQ (listener.statuses[1], "NO PART  |  " + juce::String (c.reason));
    }
}

// The part still goes on the body, but the user is told that it is not among their parts.
TEST_F (RecordingParts, UnwritablePartFileIsReportedNotKept)
{
    // A file where the folder should be: the folder cannot be made, so no part file can be written.
    ASSERT_TRUE (getUserPartFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (getUserPartFolder().replaceWithText ("in the way"));

    auto p = makeProcessor();
    Listener listener;
    listener.listen (*p);
    p->makePartFromFile (0, 1, writeSine ("gong.wav"), listener.callback (*p));
    ASSERT_TRUE (pumpUntil ([&] { return ! listener.results.empty(); }));

    EXPECT_TRUE (listener.results[0].ok);
    EXPECT_EQ (listener.results[0].text, "GONG");
    EXPECT_EQ (p->getScore().parts[0][1].name, "GONG");
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (p->getUndoManager().getUndoDescription()), "PART  GONG ON 1 B");
    ASSERT_FALSE (listener.statuses.isEmpty());
    EXPECT_EQ (listener.statuses.strings.getLast(),
               "NEW PART  |  GONG ON PAD 1 B  |  COULD NOT WRITE IT TO MY PARTS  |  UNDO TAKES IT OFF");
    EXPECT_FALSE (listener.statuses.strings.getLast().contains ("KEPT"));
}

TEST_F (RecordingParts, NoStatusWithoutSinkAndBadPadStartsNothing)
{
    auto p = makeProcessor();
    Listener listener;
    p->makePartFromFile (8, 0, writeSine ("kick.wav"), listener.callback (*p));
    p->makePartFromFile (-1, 0, writeSine ("kick.wav"), listener.callback (*p));
    EXPECT_FALSE (p->isAnalysing());
    EXPECT_EQ (jobsOf (*p), 0);

    // No sink installed (no editor): the result still lands, nothing is sent anywhere.
    p->makePartFromFile (7, 0, writeSine ("kick.wav"), {});
    ASSERT_TRUE (pumpUntil ([&] { return ! p->isAnalysing(); }));
    EXPECT_EQ (p->getScore().parts[7][0].name, "KICK");
    EXPECT_TRUE (listener.results.empty());
}

// The result is posted while the processor lives and arrives after it is gone.
TEST_F (RecordingParts, LateResultAfterTheProcessorClosedChangesNothing)
{
    Listener listener;
    auto p = makeProcessor();
    listener.listen (*p);
    p->makePartFromFile (0, 0, writeSine ("late.wav"), listener.callback (*p));

    // The job finishes and posts its continuation; the loop is not run, so it waits.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (jobsOf (*p) > 0 && juce::Time::getMillisecondCounterHiRes() - start < 30000)
        juce::Thread::sleep (2);
    ASSERT_EQ (jobsOf (*p), 0);
    p.reset();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (listener.results.empty());
    EXPECT_EQ (listener.statuses.size(), 1);   // only the request's own
    EXPECT_FALSE (getUserPartFolder().exists());
}

// Closing while an analysis runs returns at once and stops it: the thread ends soon, and nothing of it lands.
TEST_F (RecordingParts, ClosingWhileAnAnalysisRunsStopsIt)
{
    const int threadsBefore = BackgroundWork::threadsAlive();
    const auto longRecording = writeRecording ("long.wav", { { 110.0, 0.5, 6.0 }, { 347.0, 0.3, 4.0 } }, 8.0, 96000.0, 2);
    Listener listener;
    auto p = makeProcessor();
    for (int i = 0; i < 3; ++i)
        p->makePartFromFile (i, 0, longRecording, listener.callback (*p));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! inside (*p).recordings.isRunning() && juce::Time::getMillisecondCounterHiRes() - start < 30000)
        juce::Thread::yield();

    const auto closing = std::chrono::steady_clock::now();
    p.reset();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - closing);
    EXPECT_LT (waited.count(), 1000);
    EXPECT_TRUE (pumpUntil ([&] { return BackgroundWork::threadsAlive() == threadsBefore; }));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (listener.results.empty());
    EXPECT_FALSE (getUserPartFolder().exists());
}

// Closing (a host removing the plug-in, the standalone quitting) while a recording is looked for in a FIFO
// (a stuck network drive behaves alike) ends at once, and the processor's state can still be saved.
TEST_F (RecordingParts, ClosingWhileARecordingWaitsInAFifoEndsAtOnce)
{
    const auto fifo = makeFifo ("take.wav");
    Listener listener;
    auto p = makeProcessor();
    p->makePartFromFile (0, 0, fifo, listener.callback (*p));
    juce::Thread::sleep (300);   // the job has long reached the file

    juce::MemoryBlock state;
    p->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    const auto closing = std::chrono::steady_clock::now();
    p.reset();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - closing);
    releaseFifo (fifo);
    EXPECT_LT (waited.count(), 1000);
}

// Closing while a recording that carries a million markers or labels is read ends at once too: the
// framework's reader would spend most of a minute turning them into strings, in loops that no stop
// request reaches, and the state is still there to be saved. The recording is dropped on four pads, so
// that one of the readings is under way whenever the close comes.
TEST_F (RecordingParts, ClosingWhileAMarkedRecordingIsReadEndsAtOnce)
{
    const auto ring = fixtures::strike ({ { 110.0, 0.5, 6.0 }, { 347.0, 0.3, 4.0 } }, 6.0, 48000.0);
    const struct { const char* name; juce::MemoryBlock chunk; } cases[] = {
        { "million-cue-points.wav", fixtures::cueChunk (1'000'000) },
        { "million-labels.wav", fixtures::labelList (1'000'000) },
    };
    for (const auto& c : cases)
    {
        const auto file = fixtures::folder().getChildFile (c.name);
        const auto bytes = fixtures::wav (false, c.chunk, ring);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << c.name;

        Listener listener;
        auto p = makeProcessor();
        for (int pad = 0; pad < 4; ++pad)
            p->makePartFromFile (pad, 0, file, listener.callback (*p));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! inside (*p).recordings.isRunning() && juce::Time::getMillisecondCounterHiRes() - start < 30000)
            juce::Thread::yield();
        juce::Thread::sleep (40);   // past the first reading's opening of the file
        ASSERT_TRUE (inside (*p).recordings.isRunning()) << c.name << ": no reading left to close on";

        // As a host does it: the state first, then the plug-in goes.
        const auto closing = std::chrono::steady_clock::now();
        juce::MemoryBlock state;
        p->getStateInformation (state);
        p.reset();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - closing);
        std::printf ("%s: closed in %lld ms\n", c.name, (long long) waited.count());

        EXPECT_GT (state.getSize(), 0u) << c.name;
        EXPECT_LT (waited.count(), 1000) << c.name;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_TRUE (listener.results.empty()) << c.name;
    }
}

// A FIFO in a recording's place is refused before it is opened: the request comes back at once as a file
// that cannot be read, and nothing waits for a writer.
TEST_F (RecordingParts, FifoIsRefusedWithoutWaiting)
{
    const auto fifo = makeFifo ("take.wav");
    Listener listener;
    auto p = makeProcessor();
    p->makePartFromFile (0, 0, fifo, listener.callback (*p));
    const bool back = velk::test::pumpUntil ([&] { return ! listener.results.empty(); }, 3000);
    releaseFifo (fifo);
    ASSERT_TRUE (back);
    EXPECT_FALSE (listener.results[0].ok);
    EXPECT_EQ (listener.results[0].text, analysisText::notReadable);
}

TEST_F (RecordingParts, UserPartFilesListsOnlyPartFilesSorted)
{
    EXPECT_TRUE (VelkMorvastProcessor::getUserPartFiles().isEmpty());   // no folder yet

    const auto folder = getUserPartFolder();
    for (const char* name : { "b.part", "A.part", "C.PART", "notes.txt", ".hidden.part", "sub/d.part" })
        ASSERT_TRUE (folder.getChildFile (name).create()) << name;
    ASSERT_TRUE (folder.getChildFile ("e.part").createDirectory());

    juce::StringArray names;
    for (const auto& f : VelkMorvastProcessor::getUserPartFiles())
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString ("|"), "A.part|b.part|C.PART");   // the wildcard ignores case, as the sort does
}

// An analysis that throws (it ran out of memory) still comes back: as a failure, with its text, and the
// busy state ends with the last result instead of staying up for good.
TEST_F (RecordingParts, AnalysisThatThrowsComesBackAsAFailure)
{
    auto p = makeProcessor();
    Listener listener;
    listener.listen (*p);
    const auto before = toText (p->getScore().parts[3][0].part);
    const int stepsBefore = undoSteps (*p);
    std::atomic<int> calls { 0 };
    inside (*p).analyseRecording = [&calls] (const juce::File& file, Part& part, juce::String& error,
                                    const std::function<bool()>& shouldStop) -> bool
    {
        if (calls++ == 0)
            throw std::bad_alloc();
        return analyseFile (file, part, error, shouldStop);
    };

    const auto recording = writeSine ("bell.wav");
    p->makePartFromFile (3, 0, recording, listener.callback (*p));
    p->makePartFromFile (5, 1, recording, listener.callback (*p));
    ASSERT_TRUE (pumpUntil ([&] { return listener.results.size() == 2; }));

    EXPECT_FALSE (listener.results[0].ok);
    EXPECT_EQ (listener.results[0].text, "COULD NOT FINISH LISTENING TO IT");
    EXPECT_TRUE (listener.results[0].busyWhenCalled);   // the second request is still out
    EXPECT_EQ (toText (p->getScore().parts[3][0].part), before);

    EXPECT_TRUE (listener.results[1].ok) << listener.results[1].text;
    EXPECT_EQ (p->getScore().parts[5][1].name, "BELL");
    EXPECT_FALSE (p->isAnalysing());
    EXPECT_EQ (inside (*p).recordingsPending, 0);
    EXPECT_EQ (undoSteps (*p), stepsBefore + 1);
    EXPECT_TRUE (listener.statuses.contains ("NO PART  |  COULD NOT FINISH LISTENING TO IT"))
        << listener.statuses.joinIntoString ("\n");
}
