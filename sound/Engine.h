#pragma once

#include "sound/Echo.h"
#include "sound/ParamTable.h"
#include "sound/Part.h"
#include "sound/Pattern.h"
#include "sound/SpaceReverb.h"
#include "sound/Voice.h"

#include <atomic>
#include <span>
#include <juce_audio_basics/juce_audio_basics.h>

namespace velk::morvast
{

// The host's clock for one block, filled by the processor.
struct Transport
{
    bool hostSync = false;      // the pattern clock and the echo follow the host
    bool playing = false;       // the host transport plays
    double bpm = 120.0;
    double ppqPosition = 0.0;   // quarter notes at the start of the block
};

// The meters the engine publishes for the screen; copied whole by readers.
struct View
{
    float padLevel[numPads] {};
    float modeLevelA[Body::maxModes] {};
    float modeLevelB[Body::maxModes] {};
    float modeHzA[Body::maxModes] {};
    float modeHzB[Body::maxModes] {};
    int step = -1;
    int sounding = 0;
    float cpu = 0.0f;
    float strike = 0.0f;
};

// The real-time renderer of the eight pads: voices, pattern clock, SPACE and ECHO, output gain and meters.
// Everything the message thread hands over travels through `inboxLock`; the audio thread only ever
// tries that lock (and `viewLock`) once per block and never waits.
class Engine
{
public:
    using Voice = velk::morvast::Voice;
    using Body = velk::morvast::Body;

    static constexpr int numVoices = 17;
    static constexpr int firstKeysVoice = 8;
    static constexpr int auditionVoice = 16;
    static constexpr int numSlots = numPads * 2;
    static constexpr int maxHits = 64;
    static constexpr int maxPatternHits = 64;
    static constexpr int subBlockSize = 64;

    // One strike or release queued by the message thread.
    struct Hit
    {
        int pad = 0;
        float velocity = 0.0f;
        bool on = false;
    };

    // One pattern strike scheduled inside the current block.
    struct PatternHit
    {
        int offset = 0;
        int pad = 0;
        float velocity = 0.0f;
        float position = -1.0f;
        float pitch = 0.0f;
    };

    Engine();
    ~Engine();

    // Audio thread (or while audio is stopped) -------------------------------------------------------
    void prepare (double newSampleRate, int blockSize);
    void process (const ParamValues& values, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                  const Transport& transport);

    void trigger (const ParamValues& values, int padNumber, float velocity, int note, bool keysNote,
                  float strikePosition, bool isAudition, float extraSemitones) noexcept;
    void setupVoice (Voice& voice, const ParamValues& values) noexcept;

    // Message thread: each takes `inboxLock` (blocking) only for its copy ------------------------------
    void stagePattern (const Pattern& newPattern);
    // All 16 parts and the pattern under one hold of `inboxLock`, so that no block plays half of a
    // change of the whole sound. Null part pointers leave their slot as it is staged.
    void stageScore (const Part* const (&newParts)[numSlots], const Pattern& newPattern);
    bool queueHit (int pad, float velocity, bool on);   // false: the queue is full and the hit is dropped
    void stageAudition (const Part& part, int body, int pad, float velocity);
    View readView() const;

    // What the processor asks of an engine, named so it never reaches into the members below ---------
    // Audio thread: forgets the strikes and the audition queued for this engine, if the inbox can be had
    // at once. An engine that is not being run drains nothing, and its queue must not all fire when it
    // runs again.
    void dropQueuedHits() noexcept
    {
        const juce::SpinLock::ScopedTryLockType lock (inboxLock);
        if (lock.isLocked())
        {
            hitCount = 0;
            auditionPad = -1;
        }
    }

    // The rate the engine was last prepared at.
    double preparedRate() const noexcept { return sampleRate; }

    // Audio thread: the standalone pattern clock's position (quarter notes) and whether it runs.
    double clockBeats() const noexcept { return clockPosition; }
    bool clockRuns() const noexcept { return clockRunning.load (std::memory_order_relaxed); }

    // Audio thread: takes over another engine's clock (position, started, running), so that the two
    // engines step their patterns as one.
    void followClock (const Engine& other) noexcept
    {
        clockPosition = other.clockPosition;
        clockActive = other.clockActive;
        passOn = other.passOn;
        passEnd = other.passEnd;
        lastStruckAt = other.lastStruckAt;
        clockRunning.store (other.clockRuns(), std::memory_order_relaxed);
    }

    // Any thread: flips the standalone pattern clock (one atomic flip, so two toggles at once never both
    // land on the same state) or sets it, and chooses the pad the keys play.
    void toggleClock() noexcept
    {
        bool was = clockRunning.load();
        while (! clockRunning.compare_exchange_weak (was, ! was))
        {
        }
    }
    void setClock (bool run) noexcept { clockRunning.store (run); }
    void selectPad (int pad) noexcept { selectedPad.store (pad); }

    // What tests and benchmarks read of the engine's state, on the message thread while no block runs ---
    // The voices as they stand.
    std::span<const Voice, numVoices> voiceStates() const noexcept { return voices; }
    // The strikes and releases queued for the next block, in the order they came, and the audition
    // staged for it (pad -1 for none).
    std::span<const Hit> queuedHits() const noexcept { return { hits, (size_t) hitCount }; }
    struct QueuedAudition
    {
        int pad = -1;
        int body = 0;
        float velocity = 0.0f;
        const Part& part;
    };
    QueuedAudition queuedAudition() const noexcept
    {
        return { auditionPad, auditionBody, auditionVelocity, pendingAudition };
    }
    // The pad the keys play, whether the pattern clock ran in the last block, and the pattern strikes
    // it scheduled.
    int selectedPadNow() const noexcept { return selectedPad.load(); }
    bool patternClockActive() const noexcept { return clockActive; }
    std::span<const PatternHit> patternHitsOfBlock() const noexcept
    {
        return { patternHits, (size_t) patternHitCount };
    }

    // Members public for the engine's own tests and benchmarks, which set up a state directly: a part or
    // a pattern straight into its slot or the staged score, the effects' rest switched off, the sends
    // read to show that a poisoned voice never reaches them, a lock held to show that a block never
    // waits for it, the meters written to show what the screen does with them. The processor uses only
    // the operations above ---------------------------------------------------------------------------
    Part parts[numSlots];
    Part auditionPart;

    juce::SpinLock inboxLock;
    Part pendingParts[numSlots];
    bool partDirty[numSlots] {};
    Pattern pendingPattern;
    Pattern pattern;
    bool patternDirty = false;

    velk::morvast::SpaceReverb space;
    Echo echo;
    juce::AudioBuffer<float> spaceSend;
    juce::AudioBuffer<float> echoSend;

    mutable juce::SpinLock viewLock;
    View view;

private:
    double sampleRate = 48000.0;
    Voice voices[numVoices];
    int auditionPartBody = 0;

    // The inbox's strikes and audition (under inboxLock).
    Part pendingAudition;
    int auditionPad = -1;
    int auditionBody = 0;
    float auditionVelocity = 0.0f;
    Hit hits[maxHits];
    int hitCount = 0;

    std::atomic<int> selectedPad { 0 };
    std::atomic<bool> clockRunning { false };
    double clockPosition = 0.0;
    bool clockActive = false;
    // The pattern's pass: whether the clock ran in the last block, where that block ended (quarter
    // notes) and the time of the last step judged in this pass (-1 for none), so a step sounds once per
    // pass.
    bool passOn = false;
    double passEnd = 0.0;
    double lastStruckAt = -1.0;
    bool lastKeysMode = false;
    int lastKeysPad = 0;

    float blockPeak[numPads] {};
    int step = -1;
    juce::Random patternRandom { 0x4D4F5256 };
    PatternHit patternHits[maxPatternHits];
    int patternHitCount = 0;

    struct ClockSource
    {
        bool runs = false;
        double start = 0.0;
        double bpm = 120.0;   // also the echo's tempo: 120 whenever the source is unusable
        bool host = false;    // the host's transport, whose position the engine never writes
    };

    // What the message thread left in the inbox for this block.
    struct Taken
    {
        Hit hits[maxHits];
        int hitCount = 0;
        int auditionPad = -1;
        float auditionVelocity = 0.0f;
    };

    void takeInbox (Taken& taken) noexcept;
    void chokeKeysOnChange (int shownPad, bool keysMode) noexcept;
    void playTaken (const ParamValues& values, const Taken& taken) noexcept;
    void mixEffects (float* outL, float* outR, int len, bool spaceRuns, const SpaceReverb::Params& spaceParams,
                     bool echoRuns, const Echo::Params& echoParams, float outputGain) noexcept;
    ClockSource chooseClock (const ParamValues& values, const Transport& transport) const noexcept;
    void runPatternClock (const ParamValues& values, const ClockSource& clock, int numSamples) noexcept;
    void handleMidi (const ParamValues& values, const juce::MidiMessageMetadata& event, int shownPad, bool keysMode) noexcept;
    void releaseNote (int note, bool keysMode) noexcept;
    VoiceControls controlsFor (const Voice& voice, const ParamValues& values) const noexcept;
    void renderVoices (const ParamValues& values, float* outL, float* outR, int n, bool toSpace, bool toEcho) noexcept;
    void publishView (const ParamValues& values, int numSamples, double startTicks) noexcept;
    // A block in which nothing sounds: no voice rings, no pattern step or note strikes, and SPACE and ECHO
    // rest (sound/EngineRest.cpp). It then only moves the effects' clocks on; its output is silence.
    bool nothingSounds (const juce::MidiBuffer& midi, bool spaceRuns, bool echoRuns) const noexcept;
    bool wetRests (bool spaceRuns, bool echoRuns) const noexcept;
    void letGoOfWetBlockers() noexcept;
    void rest (const ParamValues& values, const juce::MidiBuffer& midi, int shownPad, bool keysMode, int numSamples,
               bool spaceRuns, const SpaceReverb::Params& spaceParams, bool echoRuns, const Echo::Params& echoParams) noexcept;

    // Scratch of one sub-block: each voice's controls and mono output before it is checked, and the
    // right mix when the output has a single channel.
    VoiceControls voiceControls[numVoices];
    Voice::Job voiceJobs[numVoices];
    float voiceScratch[numVoices][subBlockSize] {};
    float scratchL[subBlockSize] {};
    float scratchR[subBlockSize] {};
    // SPACE and ECHO add into these, and reach the mix through a DC blocker: a long room holds its
    // lowest, slowest content longest, and that must not end as an offset on the speakers.
    float wetL[subBlockSize] {};
    float wetR[subBlockSize] {};
    DcBlocker wetBlockL, wetBlockR;
    float wetPole = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace velk::morvast
