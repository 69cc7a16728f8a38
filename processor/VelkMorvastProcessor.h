#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "pad/PadEngine.h"
#include "processor/BackgroundWork.h"
#include "processor/HostClock.h"
#include "processor/MidiMap.h"
#include "processor/Score.h"
#include "processor/StateCourier.h"
#include "processor/VaivenFerry.h"
#include "processor/VaivenMorph.h"
#include "processor/VaivenRanges.h"
#include "sound/Engine.h"
#include "sound/ParamTable.h"
#include "sound/Part.h"
#include "sound/Pattern.h"

class VelkMorvastProcessor;
namespace velk::morvast
{
class RandomRolls;
bool savePresetFile (VelkMorvastProcessor& processor, const juce::File& file);
bool saveHalfFile (VelkMorvastProcessor& processor, const juce::File& file, bool sequence);
}

// The plug-in processor: owner of the parameters, the two engines and the score, and the router of
// MIDI, transport and state between them. Everything but processBlock runs on the message thread,
// except the two plug-in state calls, which a host may make from any thread: they hand their work
// to the message thread (see velk::morvast::StateCourier).
class VelkMorvastProcessor : public juce::AudioProcessor,
                             private juce::Timer
{
public:
    static constexpr int numTargets = velk::morvast::numParams + 4;   // the table plus the pad axes

    // The score: the part of the current sound that is not a host parameter (processor/Score.h).
    using Score = velk::morvast::Score;

    // A stored setting VAIVÉN can travel to: a name and the plain values of every parameter.
    struct Shore
    {
        juce::String name;
        std::array<float, velk::morvast::numParams> values {};
    };
    using Shores = std::array<std::optional<Shore>, 8>;   // shore 0 is never stored: the knobs stand there

    VelkMorvastProcessor();
    ~VelkMorvastProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // juce::AudioProcessor ----------------------------------------------------------------------------
    const juce::String getName() const override { return "VELK MORVAST"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 6.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // The instrument has no window of its own: the plug-in class above the window's floor gives it one.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return score.currentProgram; }
    void setCurrentProgram (int index) override { loadFactoryPreset (index); }
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;   // any thread
    void setStateInformation (const void*, int) override;     // any thread
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The score and its undo steps (message thread) ---------------------------------------------------
    static bool sameScore (const Score& a, const Score& b);
    void setPart (int pad, int body, const velk::morvast::NamedPart& part);
    void setValues (const std::array<float, velk::morvast::numParams>& newValues, const juce::String& transactionName);

    // Parameter values enter the history only through this: it records, in the open transaction, every
    // table parameter whose plain value now differs from `before`. The parameter tree records nothing
    // by itself, so moves that play the instrument (MIDI controllers, host automation, the WXYZ pad)
    // never join, nor come back with, the user's steps. Gestures of the user's own (a knob drag, a press
    // on the pad panel) note the values when they start and call this when they end. Returns the indices
    // it recorded, ascending, so a gesture can be named after them.
    std::vector<int> addValuesStep (const velk::morvast::ParamValues& before);
    velk::morvast::ParamValues currentValues() const;   // the plain values of the 290 table parameters
    void loadFactoryPreset (int index);
    // A hit on the pad for both engines (a release when `on` is false). Each engine takes it on its own:
    // one whose queue is full drops it, the other still plays it. Pads outside 0..7 do nothing.
    void hit (int pad, float velocity, bool on);
    void strike (int pad, float velocity) { hit (pad, velocity, true); }
    // Plays the part once on the pad's body, as the parts drawer auditions it: in both engines, so that it
    // is heard whole wherever VAIVÉN stands.
    void audition (const velk::morvast::Part& part, int body, int pad, float velocity);
    // The pad the window edits and the keys play, as the editor's own pad choice makes it.
    void selectPad (int pad);
    // Puts the parts of both bodies of pad `from` onto pad `onto` as a score step of the open transaction.
    void copyPadParts (int from, int onto);

    // The standalone pattern clock (any thread).
    bool isPlaying() const { return engineA.clockRuns(); }
    void togglePlay() { engineA.toggleClock(); }
    void setPlaying (bool shouldPlay) { engineA.setClock (shouldPlay); }

    // What the window reads (message thread unless said) -------------------------------------------------
    const Score& getScore() const { return score; }
    const Shores& getShores() const { return shores; }
    // The plain value of a table parameter as the audio thread last saw it (any thread).
    float rawValue (int index) const { return rawValues[(size_t) index]->load (std::memory_order_relaxed); }
    juce::RangedAudioParameter& parameter (int index) const { return *params[(size_t) index]; }
    juce::AudioProcessorValueTreeState& getValueTreeState() { return valueTreeState; }
    juce::UndoManager& getUndoManager() { return undoManager; }
    velk::morvast::MidiMap& getMidiMap() { return *midiMap; }
    velk::pad::Engine& getPadEngine() { return *padEngine; }
    const std::vector<int>& getPadTargetIndices() const { return padTargetIndices; }
    const velk::morvast::ParamRanges& getVaivenRanges() const { return vaivenRanges; }
    const velk::morvast::Ferry& getFerry() const { return ferry; }
    velk::morvast::View readView() const { return engineA.readView(); }   // engine A's, which the window lights from
    // Where VAIVÉN stands as the audio thread last moved it (any thread).
    struct VaivenShown { float position = 0.0f, x = 0.0f, y = 0.0f; };
    VaivenShown getVaivenShown() const
    {
        return { vaivenShownPosition.load (std::memory_order_relaxed), vaivenShownX.load (std::memory_order_relaxed),
                 vaivenShownY.load (std::memory_order_relaxed) };
    }
    bool isAnalysing() const { return analysing.load(); }
    // RANDOM and RESET (processor/RandomRolls.h), as the window rolls, blends, swaps and resets.
    velk::morvast::RandomRolls& getRandom() { return *rolls; }

    // The MIDI settings (any thread).
    int getMidiChannel() const { return midiChannel.load(); }
    void setMidiChannel (int channel) { midiChannel.store (channel); soundChanges.note(); }
    bool programChangePicksPresets() const { return midiProgramChange.load(); }
    void setProgramChangePicksPresets (bool picks) { midiProgramChange.store (picks); soundChanges.note(); }

    // The status line's listener: the processor's own messages (MIDI learn, program changes, parts).
    void setStatusListener (std::function<void (const juce::String&)> listener) { onStatus = std::move (listener); }
    // Shows a message of the application around the processor (the standalone's) on that status line.
    void showStatus (const juce::String& text) const
    {
        if (onStatus)
            onStatus (text);
    }

    // Tests look inside through this one type (tests/support/ProcessorAccess.h).
    struct TestAccess;
    friend struct TestAccess;
    // The counting and the status of parts from recordings, whose results come back outside any member
    // (defined in processor/RecordingParts.cpp and used only there).
    struct RecordingWork;
    // Saving renames the score outside the history; both savers write the state tree.
    friend bool velk::morvast::savePresetFile (VelkMorvastProcessor& processor, const juce::File& file);
    friend bool velk::morvast::saveHalfFile (VelkMorvastProcessor& processor, const juce::File& file, bool sequence);
    // RANDOM and RESET write the score through its steps (scoreChanged, addScoreStep), as the score's
    // own operations do.
    friend class velk::morvast::RandomRolls;

    // VAIVÉN shores: each change one undo step; an empty label joins the transaction already open.
    void changeShores (const Shores& newShores, const juce::String& label);

    // Pattern editing: each call one named undo step; out-of-range pads or steps do nothing.
    enum class StepLane : int { velocity = 0, chance = 1, pitch = 2 };
    enum class Clear : int { all = 0, chance = 1, pitch = 2 };
    void setStep (int pad, int step, float velocity);
    void setStepLane (int pad, int step, float value, StepLane lane);
    void setStepPosition (int pad, int step, float position);
    void setRowLength (int pad, int length);
    void fillEuclid (int pad, int hits, int rotation);
    void clearRow (int pad);
    void clearPattern (Clear what);

    // Drags over the step lanes write the live pattern as they go and make one step at their end,
    // only when the pattern changed.
    void beginStepDrag();
    void dragStep (int pad, int step, float value, StepLane lane);
    void endStepDrag (const juce::String& label);

private:
    // The score's own steps: a change as one named undo step, the undo step of a change already made,
    // and the hand-over of the whole score to both engines after any change.
    void scoreStep (const juce::String& label, const std::function<void (Score&)>& change);
    void addScoreStep (const Score& before);
    void scoreChanged();
    void putShores (const Shores& newShores);   // sets the shores and hands them to the ferry, outside the history

    // Members, in the order that fixes construction and teardown --------------------------------------
    std::function<void (const juce::String&)> onStatus;
    juce::UndoManager undoManager { 30000, 50 };
    juce::AudioProcessorValueTreeState valueTreeState;
    std::array<juce::RangedAudioParameter*, velk::morvast::numParams> params {};
    std::array<std::atomic<float>*, velk::morvast::numParams> rawValues {};
    velk::morvast::ParamValues values {};
    velk::morvast::Engine engineA;
    Score score;
    std::optional<Score> stepDragStart;
    velk::morvast::Ferry ferry;
    velk::morvast::ParamRanges vaivenRanges;   // the parameters' normalisation as a plain table
    velk::morvast::Morph morph;                // morphPosition, morphX, morphY, the pad pair, tidePhase, work arrays
    std::atomic<float> vaivenShownPosition { 0.0f }, vaivenShownX { 0.0f }, vaivenShownY { 0.0f };
    Shores shores;
    velk::morvast::Engine engineB;
    juce::AudioBuffer<float> scratch;
    velk::morvast::ParamValues valuesB {};
    float lastMix = 0.0f;
    bool lastMixValid = false;
    std::unique_ptr<velk::morvast::MidiMap> midiMap;
    std::atomic<int> midiChannel { 0 };
    std::atomic<int> midiOutChannel { 1 };
    std::atomic<bool> midiProgramChange { true };
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer midiScratch;
    velk::morvast::HostClock hostClock;   // the host's clock between its positions (audio thread)
    // A host block cut into pieces: each piece's MIDI, and its clock while it plays (audio thread).
    juce::MidiBuffer midiPiece;
    const velk::morvast::Transport* pieceTransport = nullptr;
    std::unique_ptr<velk::pad::Engine> padEngine;
    // Parts from recordings are analysed one after another on a thread of the processor's own, which its
    // closing never waits for (a read from a stalled drive may not return for minutes).
    velk::morvast::BackgroundWork recordings;
    // Turns a recording into a part on that thread; empty means `velk::morvast::analyseFile`.
    // Tests put another in (before a request) to see how the processor copes with a failing one.
    std::function<bool (const juce::File&, velk::morvast::Part&, juce::String&, const std::function<bool()>&)>
        analyseRecording;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> analysing { false };
    // Parts from recordings: requests whose result has not come back yet (message thread only).
    int recordingsPending = 0;

    // Carries the plug-in state calls of a host's thread to the message thread.
    std::shared_ptr<velk::morvast::StateCourier> stateCourier;
    static constexpr int stateWaitMs = 2000;

    // Table indices of the parameters the pad may move, in the pad Setup's order.
    std::vector<int> padTargetIndices;

public:
    // Every undo step of the processor begins here (an empty name for one its maker names later): an
    // AMOUNT drag still open is closed first.
    void beginStep (const juce::String& transactionName);
    // Forgets RANDOM's ORIGINAL side and its live roll (a new sound was loaded).
    void dropRandomState();

private:
    std::unique_ptr<velk::morvast::RandomRolls> rolls;   // RANDOM and RESET

public:
    // State tree, plug-in state and preset, kit and sequence files (processor/StateTree.cpp, PresetFiles.cpp)
    static juce::File getUserPresetFolder();
    static juce::File getUserKitFolder();
    static juce::File getUserSequenceFolder();
    static juce::Array<juce::File> getUserPresetFiles();                   // "*.morvast", in folder order
    static juce::Array<juce::File> getUserKitFiles();                      // "*.morvastkit"
    static juce::Array<juce::File> getUserSequenceFiles();                 // "*.morvastseq"
    bool readPresetFile (const juce::File& file, velk::morvast::ParamValues& valuesOut, Score& scoreOut);
    // Loads a user preset as one undo step named after the file: its values and score together, TEMPO,
    // the VAIVÉN parameters and the selected pad kept; the score takes the file's name and program 0.
    // False, with nothing changed, when the file cannot be read as a preset.
    bool loadUserPreset (const juce::File& file);
    void applyKit (const velk::morvast::ParamValues& kitValues,
                   const velk::morvast::NamedPart (&parts)[velk::morvast::numPads][2], const juce::String& name);
    void applySequence (const velk::morvast::ParamValues& sequenceValues, const velk::morvast::Pattern& pattern,
                        const juce::String& name);

private:
    // The state tree and the plug-in state block behind the state calls and the files.
    juce::ValueTree makeStateTree();
    void readScoreTree (const juce::ValueTree& tree);                       // parts, pattern, kit and sequence names
    static void readScoreTreeInto (const juce::ValueTree& tree, Score& target);
    void writeState (juce::MemoryBlock& destination);                      // the plug-in state block (message thread)
    void readState (const void* data, int sizeInBytes);                     // restores one (message thread)
    void writeMidiLinks (juce::ValueTree& state);                          // appends the MIDI map's links
    void readMidiLinks (const juce::ValueTree& midiMapTree);               // the map file's links, else the state's; never writes
    // Applies one half of a sound (a kit or a sequence) as one undo step (processor/PresetFiles.cpp).
    template <typename Takes, typename Change>
    void applyHalf (const velk::morvast::ParamValues& source, Takes takes, const juce::String& label, Change change);

public:
    // Parts from the user's recordings (processor/RecordingParts.cpp) ---------------------------------
    // Analyses the recording on the processor's own thread and, back on the message thread, keeps the result as a part
    // file and puts it on the body as one undo step; `done` (may be empty) hears true and the part's
    // name, or false and the reason. Returns at once. A pad outside 0..7 starts nothing.
    void makePartFromFile (int pad, int body, const juce::File& recording,
                           std::function<void (bool, juce::String)> done);
    // The part files directly in the user part folder, sorted by path without regard to case.
    static juce::Array<juce::File> getUserPartFiles();
    // The part name a recording gives: its file name without extension, upper case, only the characters
    // "A-Z 0-9 -_#." and blanks, trimmed; "MY PART" when nothing is left.
    static juce::String partNameFor (const juce::File& recording);

    // The processor's poll (controller moves told to the host, a resting pad woken, the MIDI side every
    // fifth poll) runs on its own timer. While a window is on screen it runs on the window's display
    // frames instead, so an open window adds no wake-up of its own: `windowFrame` is called on every
    // frame (the poll runs when it is due) and stops the timer; `windowFramesEnd` hands the poll back
    // to the timer when the frames stop or the window goes.
    void windowFrame();
    void windowFramesEnd();

private:
    // Block steps (tests check each on its own through the access type).
    void filterMidi (juce::MidiBuffer& midi);
    // The host's clock at the start of a block of `numSamples` samples (which a clock that moves on by
    // itself between the host's positions needs; 0 reads without moving it).
    velk::morvast::Transport readTransport (int numSamples = 0);
    // A host block longer or wider than prepared, cut into prepared-size blocks with their MIDI and clock.
    void processInPieces (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // The message-thread side of MIDI: learn results, program changes and actions, every 100 ms.
    void runMidi();

private:
    // The poll tells the host of controller moves every 20 ms and runs the MIDI side every 100 ms.
    static constexpr int publishIntervalMs = 20;
    static constexpr int midiEveryTicks = 5;
    int ticksSinceMidi = 0;
    juce::uint32 lastPoll = 0;

    void timerCallback() override;
    void poll();

public:
    // A number that moves whenever the sound (what the plug-in state holds) may have changed: a
    // parameter reaching the state tree, the score, the shores, the MIDI settings or links, a restored
    // state, and any step of the history (every edit of the user's is one, a drag's included, whose
    // live writes note nothing). The standalone compares it on a timer to keep its session current;
    // reading it costs a load.
    std::uint64_t getSoundChanges() const noexcept { return soundChanges.counted.load (std::memory_order_relaxed); }

private:
    // Last member: it leaves the state tree before the tree goes.
    struct SoundChanges final : juce::ValueTree::Listener, juce::ChangeListener
    {
        SoundChanges (juce::ValueTree& watched, juce::ChangeBroadcaster& history) : tree (watched), steps (history)
        {
            tree.addListener (this);
            steps.addChangeListener (this);
        }
        ~SoundChanges() override
        {
            steps.removeChangeListener (this);
            tree.removeListener (this);
        }
        void note() noexcept { counted.fetch_add (1, std::memory_order_relaxed); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override { note(); }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { note(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { note(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { note(); }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { note(); }
        void valueTreeRedirected (juce::ValueTree&) override { note(); }

        juce::ValueTree& tree;
        juce::ChangeBroadcaster& steps;
        std::atomic<std::uint64_t> counted { 0 };
    };
    SoundChanges soundChanges { valueTreeState.state, undoManager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkMorvastProcessor)
};
