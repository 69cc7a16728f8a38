#include "processor/VelkMorvastProcessor.h"

#include "processor/BackgroundWork.h"

#include "sound/Analysis.h"
#include "sound/PartFile.h"
#include "sound/SafeFileName.h"
#include "sound/UpperCase.h"

#include <algorithm>

using namespace velk::morvast;

struct VelkMorvastProcessor::RecordingWork
{
    static void sendStatus (VelkMorvastProcessor& processor, const juce::String& text)
    {
        if (processor.onStatus)
            processor.onStatus (text);
    }

    // One request came back: busy until the last of them is in.
    static void countReturn (VelkMorvastProcessor& processor)
    {
        processor.recordingsPending = std::max (0, processor.recordingsPending - 1);
        processor.analysing = processor.recordingsPending > 0;
    }
};

namespace
{

using Done = std::function<void (bool, juce::String)>;
using AliveToken = std::shared_ptr<std::atomic<bool>>;

const juce::String fallbackName { "MY PART" };
const juce::String keptCharacters { "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_#." };

void sendStatus (VelkMorvastProcessor& processor, const juce::String& text)
{
    VelkMorvastProcessor::RecordingWork::sendStatus (processor, text);
}

// What the analysis gave, carried back to the message thread.
struct Outcome
{
    int pad = 0;
    int body = 0;
    juce::File recording;
    Done done;
    bool ok = false;
    Part part;
    juce::String error;
};

// The result on the message thread. A processor that began closing is never touched: its token went
// false before anything of it was destroyed, and the token outlives it.
void finishPartFromRecording (VelkMorvastProcessor& processor, const AliveToken& alive, Outcome& outcome)
{
    if (! alive->load())
        return;

    VelkMorvastProcessor::RecordingWork::countReturn (processor);

    const auto where = " ON PAD " + juce::String (outcome.pad + 1) + (outcome.body == 0 ? " A" : " B");
    juce::String status;
    juce::String text;

    if (outcome.ok)
    {
        const auto file = freePartFile (getUserPartFolder(), VelkMorvastProcessor::partNameFor (outcome.recording),
                                        fallbackName);
        const auto name = file != juce::File() ? file.getFileNameWithoutExtension()
                                               : legalFileName (VelkMorvastProcessor::partNameFor (outcome.recording),
                                                                fallbackName);
        // The part goes on the body even when its file cannot be written; only the copy among the user's
        // parts is missing then, and the status says so instead of claiming it was kept.
        const bool saved = file != juce::File() && savePartFile (file, name, outcome.part);
        processor.setPart (outcome.pad, outcome.body, NamedPart { name, "MINE", outcome.part });

        text = name;
        status = "NEW PART  |  " + name + where
               + (saved ? "  |  KEPT IN MY PARTS  |  UNDO TAKES IT OFF"
                        : "  |  COULD NOT WRITE IT TO MY PARTS  |  UNDO TAKES IT OFF");
    }
    else
    {
        text = outcome.error;
        status = "NO PART  |  " + outcome.error;
    }

    if (outcome.done)
        outcome.done (outcome.ok, text);

    // Last, so that this text, which knows whether the file was written, is the one left showing. The
    // callback may have closed things meanwhile.
    if (alive->load())
        sendStatus (processor, status);
}

// Said when the analysis itself broke down (it ran out of memory), not because of the file.
constexpr const char* failedText = "COULD NOT FINISH LISTENING TO IT";

using Analyse = std::function<bool (const juce::File&, Part&, juce::String&, const std::function<bool()>&)>;

// One recording's analysis on the processor's own thread (see BackgroundWork). It owns its request and
// reaches the processor only through the continuation it posts to the message thread, which looks at the
// token before touching it: a read that comes back long after the processor closed finds nothing to reach.
struct RecordingJob
{
    VelkMorvastProcessor* processor;
    AliveToken alive;
    std::shared_ptr<Outcome> outcome;
    Analyse analyse;

    void operator() (const BackgroundWork::Reach& reach) const
    {
        const auto& shouldStop = reach.shouldStop();
        try
        {
            if (shouldStop())
                return;
            outcome->ok = analyse ? analyse (outcome->recording, outcome->part, outcome->error, shouldStop)
                                  : analyseFile (outcome->recording, outcome->part, outcome->error, shouldStop);
            if (shouldStop())
                return;   // only a closing processor asks a job to stop
        }
        catch (const std::exception&)
        {
            // Every request must come back, or the processor would count it as pending for good and
            // stay busy: a failure that threw comes back as a part that could not be made.
            outcome->ok = false;
            outcome->error = failedText;
        }

        try
        {
            reach.post ([p = processor, token = alive, result = outcome] { finishPartFromRecording (*p, token, *result); });
        }
        catch (const std::exception&)
        {
            // Not even the message could be made: nothing is left to report it with.
        }
    }
};

} // namespace

juce::String VelkMorvastProcessor::partNameFor (const juce::File& recording)
{
    const auto name = upperCase (recording.getFileNameWithoutExtension()).retainCharacters (keptCharacters).trim();
    return name.isEmpty() ? fallbackName : name;
}

juce::Array<juce::File> VelkMorvastProcessor::getUserPartFiles()
{
    const auto folder = getUserPartFolder();
    if (! folder.isDirectory())
        return {};

    // Hidden files are left out: a write in progress is a hidden temporary file beside its target.
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.part");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

void VelkMorvastProcessor::makePartFromFile (int pad, int body, const juce::File& recording,
                                             std::function<void (bool, juce::String)> done)
{
    if ((unsigned) pad >= (unsigned) numPads)
        return;

    Outcome request;
    request.pad = pad;
    request.body = body == 0 ? 0 : 1;
    request.recording = recording;
    request.done = std::move (done);
    RecordingJob job { this, alive, std::make_shared<Outcome> (std::move (request)), analyseRecording };

    // Busy from here until the last queued result is in, not only the first.
    ++recordingsPending;
    analysing = true;
    sendStatus (*this, "LISTENING TO " + upperCase (recording.getFileName()) + " ...");
    if (! recordings.add (job))
    {
        // No thread could be had: the request comes back at once as one that could not be finished.
        job.outcome->error = failedText;
        juce::MessageManager::callAsync ([p = this, token = alive, result = job.outcome]
                                         { finishPartFromRecording (*p, token, *result); });
    }
}
