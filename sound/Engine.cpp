#include "sound/Engine.h"
#include "sound/FactoryParts.h"
#include "sound/SoftClip.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

namespace
{
// Beyond these a host's clock is taken for garbage and the pattern stands still.
constexpr double maxSaneBpm = 1000.0;
constexpr double maxSaneBeats = 1.0e9;
// Steps one block may walk, so that a huge block or a wild tempo cannot stall the audio thread.
constexpr long long maxStepsWalked = 4096;
constexpr double stoppedClockBpm = 120.0;
// In samples: how far a step may sit before a block's start and still count as the block's own.
constexpr double boundaryTolerance = 0.001;
// In quarter notes: a block that starts this close to where the last one ended, either way, goes on with
// the same pass. Far more than any host's rounding of its position, far less than the shortest step (1/32).
constexpr double samePassQuarterNotes = 1.0 / 64.0;
// In quarter notes: a step this little before where a pass starts is its first. A host's position rounds
// (Ardour's to 1/1920 of a quarter note, half of that either way), so a start on a step may be told a
// hair after it; the pattern's own time, carried to the place, may be a hair after the host's too.
constexpr double passStartLead = 2.0 / 1920.0;

double getSeqRateBeats (int index) noexcept
{
    static constexpr double beats[] = { 0.5, 0.25, 1.0 / 6.0, 0.125 };
    return beats[std::clamp (index, 0, 3)];
}

// The part every body holds until something else is chosen: a small cardboard box.
Part makeAuditionPlaceholder()
{
    Part p;
    p.fundamental = 220.0f;
    p.numModes = 0;
    return p;
}
} // namespace

Engine::Engine()
    : spaceSend (2, subBlockSize), echoSend (2, subBlockSize)
{
    const Part& initial = getFactoryParts().front().part;   // what every body holds until told otherwise
    for (int slot = 0; slot < numSlots; ++slot)
    {
        parts[slot] = initial;
        pendingParts[slot] = initial;
    }
    auditionPart = makeAuditionPlaceholder();
    pendingAudition = auditionPart;

    for (int i = 0; i < numVoices; ++i)
        voices[i].seed (i);

    spaceSend.clear();
    echoSend.clear();
}

Engine::~Engine() = default;

void Engine::prepare (double newSampleRate, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;

    space.prepare (sampleRate);
    echo.prepare (sampleRate);
    wetBlockL.clear();
    wetBlockR.clear();
    wetPole = DcBlocker::poleFor (DcBlocker::cornerHz, sampleRate);

    if (spaceSend.getNumChannels() != 2 || spaceSend.getNumSamples() != subBlockSize)
        spaceSend.setSize (2, subBlockSize);
    if (echoSend.getNumChannels() != 2 || echoSend.getNumSamples() != subBlockSize)
        echoSend.setSize (2, subBlockSize);
    spaceSend.clear();
    echoSend.clear();

    for (auto& v : voices)
        v.reset();
}

// Message thread ----------------------------------------------------------------------------------

void Engine::stagePattern (const Pattern& newPattern)
{
    const juce::SpinLock::ScopedLockType lock (inboxLock);
    pendingPattern = newPattern;
    patternDirty = true;
}

void Engine::stageScore (const Part* const (&newParts)[numSlots], const Pattern& newPattern)
{
    const juce::SpinLock::ScopedLockType lock (inboxLock);
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (newParts[slot] == nullptr)
            continue;
        pendingParts[slot] = *newParts[slot];
        partDirty[slot] = true;
    }
    pendingPattern = newPattern;
    patternDirty = true;
}

bool Engine::queueHit (int pad, float velocity, bool on)
{
    const juce::SpinLock::ScopedLockType lock (inboxLock);
    if (hitCount >= maxHits)
        return false;
    hits[hitCount++] = { pad, velocity, on };
    return true;
}

void Engine::stageAudition (const Part& part, int body, int pad, float velocity)
{
    const juce::SpinLock::ScopedLockType lock (inboxLock);
    pendingAudition = part;
    auditionBody = body == 1 ? 1 : 0;
    auditionVelocity = velocity;
    auditionPad = std::clamp (pad, 0, numPads - 1);
}

View Engine::readView() const
{
    const juce::SpinLock::ScopedLockType lock (viewLock);
    return view;
}

// Audio thread ------------------------------------------------------------------------------------

void Engine::process (const ParamValues& values, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                      const Transport& transport)
{
    const juce::ScopedNoDenormals noDenormals;
    const double startTicks = (double) juce::Time::getHighResolutionTicks();

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    buffer.clear();

    Taken taken;
    takeInbox (taken);

    const int shownPad = std::clamp (selectedPad.load(), 0, numPads - 1);
    const bool keysMode = truncateInto (values[(size_t) playMode], -1, 2) == 1;
    chokeKeysOnChange (shownPad, keysMode);
    playTaken (values, taken);

    const ClockSource clock = chooseClock (values, transport);
    runPatternClock (values, clock, numSamples);

    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    SpaceReverb::Params spaceParams;
    spaceParams.type = truncateInto (values[(size_t) spaceType], 0, 5);
    spaceParams.size = values[(size_t) spaceSize];
    spaceParams.decay = values[(size_t) spaceDecay];
    spaceParams.level = values[(size_t) spaceLevel];
    const bool spaceRuns = values[(size_t) spaceOn] > 0.5f && space.isPrepared();

    Echo::Params echoParams;
    echoParams.bpm = clock.bpm;
    echoParams.time = truncateInto (values[(size_t) echoTime], 0, 8);
    echoParams.type = truncateInto (values[(size_t) echoType], 0, 3);
    echoParams.feedback = values[(size_t) echoFeedback];
    echoParams.level = values[(size_t) echoLevel];
    const bool echoRuns = values[(size_t) echoOn] > 0.5f && echo.isPrepared();

    const float outputDb = values[(size_t) output];
    const float outputGain = outputDb > -100.0f ? std::pow (10.0f, outputDb * 0.05f) : 0.0f;

    if (nothingSounds (midi, spaceRuns, echoRuns))
    {
        rest (values, midi, shownPad, keysMode, numSamples, spaceRuns, spaceParams, echoRuns, echoParams);
        publishView (values, numSamples, startTicks);
        return;
    }

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    for (int offset = 0; offset < numSamples; offset += subBlockSize)
    {
        const int len = std::min (subBlockSize, numSamples - offset);

        for (; event != lastEvent; ++event)
        {
            const auto meta = *event;
            if (meta.samplePosition >= offset + len)
                break;
            handleMidi (values, meta, shownPad, keysMode);
        }

        for (int i = 0; i < patternHitCount; ++i)
        {
            const PatternHit& ph = patternHits[i];
            if (ph.offset >= offset && ph.offset < offset + len)
                trigger (values, ph.pad, ph.velocity, -1, false, ph.position, false, ph.pitch);
        }

        // Only the sends of effects that run are written (see renderVoices).
        if (spaceRuns)
            spaceSend.clear();
        if (echoRuns)
            echoSend.clear();

        float* outL = left != nullptr ? left + offset : scratchL;
        float* outR = right != nullptr ? right + offset : scratchR;
        if (left == nullptr)
            std::fill (scratchL, scratchL + subBlockSize, 0.0f);
        if (right == nullptr)
            std::fill (scratchR, scratchR + subBlockSize, 0.0f);

        renderVoices (values, outL, outR, len, spaceRuns, echoRuns);
        if (spaceRuns || echoRuns)
            mixEffects (outL, outR, len, spaceRuns, spaceParams, echoRuns, echoParams, outputGain);
        else
            for (int t = 0; t < len; ++t)
            {
                outL[t] = softClip (outL[t] * outputGain);
                outR[t] = softClip (outR[t] * outputGain);
            }
    }

    publishView (values, numSamples, startTicks);
}

// Hand-over: parts and the pattern are copied whole, so a voice never sees half of one. Tried, never
// waited for: when the message thread holds the inbox, it is read at the next block.
void Engine::takeInbox (Taken& taken) noexcept
{
    if (! inboxLock.tryEnter())
        return;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (partDirty[slot])
        {
            parts[slot] = pendingParts[slot];
            partDirty[slot] = false;
        }
    }
    if (patternDirty)
    {
        pattern = pendingPattern;
        patternDirty = false;
    }
    taken.hitCount = std::clamp (hitCount, 0, maxHits);
    std::copy (hits, hits + taken.hitCount, taken.hits);
    hitCount = 0;
    if (auditionPad >= 0)
    {
        auditionPart = pendingAudition;
        auditionPartBody = auditionBody;
        taken.auditionPad = auditionPad;
        taken.auditionVelocity = auditionVelocity;
        auditionPad = -1;
    }
    inboxLock.exit();
}

// A change of PLAY or of the selected pad chokes the chromatic voices once.
void Engine::chokeKeysOnChange (int shownPad, bool keysMode) noexcept
{
    if (keysMode == lastKeysMode && shownPad == lastKeysPad)
        return;
    for (int i = firstKeysVoice; i < auditionVoice; ++i)
    {
        voices[i].held = false;
        if (voices[i].active)
            voices[i].choke = true;
    }
    lastKeysMode = keysMode;
    lastKeysPad = shownPad;
}

// The screen's strikes and releases, then the audition.
void Engine::playTaken (const ParamValues& values, const Taken& taken) noexcept
{
    for (int h = 0; h < taken.hitCount; ++h)
    {
        const Hit& hit = taken.hits[h];
        if (hit.on)
        {
            trigger (values, hit.pad, hit.velocity, -1, false, -1.0f, false, 0.0f);
            continue;
        }
        // A release from the screen lets go of the pad's KIT voice; it does not damp like a note-off.
        for (int i = 0; i < firstKeysVoice; ++i)
            if (voices[i].active && voices[i].pad == hit.pad)
                voices[i].held = false;
    }

    if (taken.auditionPad >= 0)
        trigger (values, taken.auditionPad, taken.auditionVelocity, -1, false, -1.0f, true, 0.0f);
}

// SPACE and ECHO of one sub-block's sends, added to the mix through the wet DC blockers, then the
// output gain and clip. The blockers share the clip's loop: each is a chain of one sample waiting on the
// one before, and the clip's independent work runs in that wait instead of after it.
void Engine::mixEffects (float* outL, float* outR, int len, bool spaceRuns, const SpaceReverb::Params& spaceParams,
                         bool echoRuns, const Echo::Params& echoParams, float outputGain) noexcept
{
    std::fill (wetL, wetL + len, 0.0f);
    std::fill (wetR, wetR + len, 0.0f);
    if (spaceRuns)
        space.process (spaceSend.getReadPointer (0), spaceSend.getReadPointer (1), wetL, wetR, len, spaceParams);
    if (echoRuns)
        echo.process (echoSend.getReadPointer (0), echoSend.getReadPointer (1), wetL, wetR, len, echoParams);
    const float pole = wetPole;
    for (int t = 0; t < len; ++t)
    {
        outL[t] = softClip ((outL[t] + wetBlockL.process (wetL[t], pole)) * outputGain);
        outR[t] = softClip ((outR[t] + wetBlockR.process (wetR[t], pole)) * outputGain);
    }
}

void Engine::handleMidi (const ParamValues& values, const juce::MidiMessageMetadata& event, int shownPad,
                         bool keysMode) noexcept
{
    const juce::uint8* data = event.data;
    if (data == nullptr || event.numBytes < 1)
        return;

    const int status = data[0] & 0xF0;
    const bool wellFormed = event.numBytes == 3 && data[1] < 0x80 && data[2] < 0x80;

    if ((status == 0x90 || status == 0x80) && wellFormed)
    {
        const int note = data[1];
        if (status == 0x90 && data[2] > 0)
        {
            const float velocity = (float) data[2] / 127.0f;
            if (! keysMode && note >= 36 && note <= 43)
                trigger (values, note - 36, velocity, note, false, -1.0f, false, 0.0f);
            else
                trigger (values, shownPad, velocity, note, true, -1.0f, false, 0.0f);
            return;
        }
        releaseNote (note, keysMode);
        return;
    }

    if (status == 0xB0 && wellFormed && (data[1] == 123 || data[1] == 120))
    {
        // All Notes Off and All Sound Off let every voice go (and damp it with HAND); nothing is cut.
        for (auto& v : voices)
        {
            v.held = false;
            v.released = true;
        }
    }
}

void Engine::releaseNote (int note, bool keysMode) noexcept
{
    if (! keysMode && note >= 36 && note <= 43)
    {
        for (int i = 0; i < firstKeysVoice; ++i)
        {
            if (voices[i].active && voices[i].pad + 36 == note)
            {
                voices[i].held = false;
                voices[i].released = true;
            }
        }
        return;
    }
    for (int i = firstKeysVoice; i < auditionVoice; ++i)
    {
        if (voices[i].active && voices[i].note == note)
        {
            voices[i].held = false;
            voices[i].released = true;
        }
    }
}

Engine::ClockSource Engine::chooseClock (const ParamValues& values, const Transport& transport) const noexcept
{
    const auto sane = [] (double bpm, double position)
    {
        return std::isfinite (bpm) && std::isfinite (position) && bpm >= 0.0 && bpm <= maxSaneBpm
               && std::abs (position) <= maxSaneBeats;
    };

    if (transport.hostSync)
    {
        if (! sane (transport.bpm, transport.ppqPosition))
            return { false, 0.0, stoppedClockBpm, true };
        return { transport.playing && transport.bpm > 0.0, transport.ppqPosition, transport.bpm, true };
    }

    const double tempo = values[(size_t) GlobalParam::tempo];
    if (! sane (tempo, clockPosition))
        return { false, 0.0, stoppedClockBpm, false };
    return { clockRunning.load() && tempo > 0.0, clockPosition, tempo, false };
}

void Engine::runPatternClock (const ParamValues& values, const ClockSource& clock, int numSamples) noexcept
{
    patternHitCount = 0;

    if (! clock.runs)
    {
        clockActive = false;
        step = -1;
        passOn = false;
        if (! clock.host)
            clockPosition = 0.0;   // the next start begins at step 0
        return;
    }

    const double beatsPerSample = clock.bpm / 60.0 / sampleRate;
    const double start = clock.start;
    const double end = start + numSamples * beatsPerSample;
    if (! clock.host)
        clockPosition = end;
    clockActive = true;

    // The pass goes on when this block starts where the last one ended, give or take what a host's
    // rounding moves it: a step struck already in it is not struck again, and a step that a small jump
    // forward passed over is struck now, at the block's start. Anything further is a relocation (or a
    // loop, or a start) and begins a new pass, whose first step may lie a hair before its start.
    const bool goesOn = passOn && std::abs (start - passEnd) <= samePassQuarterNotes;
    if (! goesOn)
        lastStruckAt = -1.0;
    const double from = goesOn ? std::min (start, passEnd) : start - passStartLead;
    passOn = true;
    passEnd = end;

    const double stepBeats = getSeqRateBeats (truncateInto (values[(size_t) seqRate], 0, 3));
    const long long firstStep = (long long) std::floor (from / stepBeats);
    // Bounded before the cast: a huge block at an odd rate must neither overflow nor walk forever.
    const double lastBeatStep = std::floor (end / stepBeats);
    const long long lastStep = lastBeatStep < (double) (firstStep + maxStepsWalked) ? (long long) lastBeatStep
                                                                                      : firstStep + maxStepsWalked;
    step = (int) ((long long) std::floor (start / stepBeats) & 15);

    if (! (values[(size_t) seqOn] >= 0.5f))
        return;

    const double swingBeats = values[(size_t) swing] * stepBeats;
    for (long long s = firstStep - 1; s <= lastStep + 1; ++s)
    {
        if (s < 0)
            continue;
        // A step is judged a hair later than its exact time, so that one falling on a block boundary
        // belongs to the block that starts there whichever way the position's arithmetic rounded (instead
        // of striking up to a sub-block early at the end of the previous block).
        const double t = (double) s * stepBeats + ((s & 1) != 0 ? swingBeats : 0.0);
        const double judged = t + boundaryTolerance * beatsPerSample;
        // Already struck in this pass: the same step, though the rate or the swing may have moved it.
        if (! (from <= judged && judged < end) || t <= lastStruckAt + samePassQuarterNotes)
            continue;
        lastStruckAt = t;

        // Its sample is judged the same way: a step on a sub-block boundary starts in the sub-block that
        // begins there, not one sub-block early when its position rounded a hair below the boundary.
        const double into = (judged - start) / beatsPerSample;
        const int offset = into >= (double) (numSamples - 1) ? numSamples - 1 : (into > 0.0 ? (int) into : 0);

        for (int row = 0; row < Pattern::numRows; ++row)
        {
            const int column = pattern.columnAt (row, s);
            const float velocity = pattern.velocity[row][column];
            if (! (velocity > 0.0f) || patternHitCount >= maxPatternHits)
                continue;   // once 64 are scheduled the rest are dropped without drawing numbers

            const float chance = pattern.chance[row][column];
            if (! (chance >= 1.0f) && ! (chance > patternRandom.nextFloat()))
                continue;

            patternHits[patternHitCount++] = { offset, row, velocity, pattern.position[row][column],
                                               pattern.pitch[row][column] };
        }
    }
}

void Engine::publishView (const ParamValues& values, int numSamples, double startTicks) noexcept
{
    const int shownPad = std::clamp (selectedPad.load(), 0, numPads - 1);
    if (! viewLock.tryEnter())
        return;   // the screen is reading: the peaks keep gathering into the next publish

    int sounding = 0;
    for (const auto& v : voices)
        sounding += v.active ? 1 : 0;
    view.sounding = sounding;
    view.step = step;

    for (int p = 0; p < numPads; ++p)
    {
        view.padLevel[p] = std::max (view.padLevel[p] * 0.85f, blockPeak[p]);
        blockPeak[p] = 0.0f;
    }

    const Voice* shown = &voices[shownPad];
    if (truncateInto (values[(size_t) playMode], -1, 2) == 1)
        for (int i = firstKeysVoice; i < auditionVoice; ++i)
            if (voices[i].active && voices[i].pad == shownPad && voices[i].level >= shown->level)
                shown = &voices[i];
    if (voices[auditionVoice].active && voices[auditionVoice].pad == shownPad)
        shown = &voices[auditionVoice];

    const auto meter = [shown] (const Body& body, float* levels, float* hz)
    {
        for (int i = 0; i < Body::maxModes; ++i)
        {
            float level = 0.0f;
            if (i < body.count && shown->active)
                level = std::sqrt (body.re[i] * body.re[i] + body.im[i] * body.im[i]);
            levels[i] = std::max (levels[i] * 0.97f, level);
            hz[i] = i < body.count ? body.freqHz[i] : 0.0f;
        }
    };
    meter (shown->bodyA, view.modeLevelA, view.modeHzA);
    meter (shown->bodyB, view.modeLevelB, view.modeHzB);

    view.strike = shown->strikerSounding ? std::max (shown->strikeGain, 0.2f) : view.strike * 0.8f;

    // An empty block took no time to play, so it says nothing about the load.
    if (numSamples > 0)
    {
        const double elapsed = ((double) juce::Time::getHighResolutionTicks() - startTicks)
                               / (double) juce::Time::getHighResolutionTicksPerSecond();
        const double load = elapsed / std::max ((double) numSamples / sampleRate, 0.000001);
        view.cpu = view.cpu * 0.9f + (float) load * 0.1f;
    }

    viewLock.exit();
}

} // namespace velk::morvast
