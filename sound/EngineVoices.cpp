// The engine's voice handling: choosing and striking a voice, refreshing it from the pad's values,
// and rendering every sounding voice into the mix and the sends.

#include "sound/Engine.h"
#include "sound/Pi.h"
#include "sound/SoftClip.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

namespace
{
constexpr float sqrtTwo = 1.41421356237f;
// The most the wired loop (BODY A into BODY B and back) may return of a slow, steady signal. Below
// their lowest modes both bodies answer like springs, with no phase turn; a loop gain of one or more
// there does not ring, it runs away until the clip holds it: a standing offset, or a slow throb once
// the offset is blocked.
constexpr float maxHeldLoopGain = 0.5f;

int strikeLengthFor (float strikeTimeMs, double sampleRate) noexcept
{
    return std::max (1, truncateInto ((double) strikeTimeMs * 0.001 * sampleRate, 1, Voice::maxAge));
}

float padValue (const ParamValues& values, int pad, int slot) noexcept
{
    return values[(size_t) padIndex (pad, slot)];
}

// The keys voice for a note, among the eight kept for the keys.
int keysVoiceFor (const Voice (&voices)[Engine::numVoices], int note) noexcept
{
    int index = -1;
    for (int i = Engine::firstKeysVoice; i < Engine::auditionVoice && index < 0; ++i)
        if (voices[i].active && voices[i].keys && voices[i].note == note)
            index = i;   // the same key struck again
    for (int i = Engine::firstKeysVoice; i < Engine::auditionVoice && index < 0; ++i)
        if (! voices[i].active)
            index = i;
    if (index < 0)
    {
        index = Engine::firstKeysVoice;   // all eight sound: take the quietest, the lower index on a tie
        for (int i = Engine::firstKeysVoice + 1; i < Engine::auditionVoice; ++i)
            if (voices[i].level < voices[index].level)
                index = i;
    }
    return index;
}

// A voice starting from rest starts from silence; an active one keeps ringing under the new strike.
void startFromSilence (Voice& v) noexcept
{
    v.bodyA.clearState();
    v.bodyB.clearState();
    v.bodyA.count = 0;
    v.bodyB.count = 0;
    v.bodyA.forgetCoefficients();
    v.bodyB.forgetCoefficients();
    v.wireFeedback = 0.0f;
    v.driveBlock.clear();
    v.outBlock.clear();
}

// Who struck the voice and with what: the pad, the key, the strike point and the pitch offset.
void noteStrike (Voice& v, int pad, int note, bool keysNote, bool isAudition, float strikePosition,
                 float extraSemitones) noexcept
{
    v.pad = pad;
    v.note = note;
    v.keys = keysNote;
    v.audition = isAudition;
    v.keyHz = keysNote ? 440.0f * std::exp2 ((float) (note - 69) / 12.0f) : 0.0f;
    v.position = strikePosition;
    v.semitones = extraSemitones;
    v.released = false;
    v.choke = false;
    v.active = true;
    v.quietSamples = 0;
    v.age = 0;
}

// The striker as the pad sets it, its hardness moved by the velocity as far as the pad responds to it; with
// the striker off, a plain hit.
void chooseStriker (Voice& v, const ParamValues& values, int pad, float velocity) noexcept
{
    const float response = padValue (values, pad, PadParam::velocity);
    const float vel = std::clamp (velocity, 0.0f, 1.0f);
    v.strikeGain = 1.0f - response + response * vel;
    const float hardnessShift = 0.4f * response * (vel - 0.7f);

    if (padValue (values, pad, PadParam::strOn) > 0.5f)
    {
        v.strikerType = truncateInto (padValue (values, pad, PadParam::striker), -1, 7);   // out of range: a striker that stops at once
        v.hardness = std::clamp (padValue (values, pad, PadParam::hard) + hardnessShift, 0.0f, 1.0f);
        v.grit = padValue (values, pad, PadParam::grit);
    }
    else
    {
        v.strikerType = hit;
        v.hardness = std::clamp (0.5f + hardnessShift, 0.0f, 1.0f);
        v.grit = 0.0f;
    }
}

// The strike's own course from the start: its length, the excitation's brightness and pulse, the bounces.
void startStrike (Voice& v, const ParamValues& values, int pad, bool keysNote, int note, double sampleRate) noexcept
{
    v.strikeLength = strikeLengthFor (padValue (values, pad, PadParam::strTime), sampleRate);

    v.held = keysNote || note >= 0;
    v.strikeCount = 0;
    v.strikerSounding = true;
    v.lowpassState = 0.0f;
    v.lowpassCoefficient = 1.0f - std::exp (-2.0f * piFloat * 300.0f * std::pow (60.0f, v.hardness) / (float) sampleRate);
    v.pulseLength = std::max (2, truncateInto ((0.008 - 0.0075 * (double) v.hardness) * sampleRate, 2, Voice::maxAge));

    const bool strikerOn = padValue (values, pad, PadParam::strOn) > 0.5f;
    if (! (strikerOn && (v.strikerType == bow || v.strikerType == breath)))
        v.sustain = 0.0f;   // a bowed or blown voice struck again continues its envelope

    v.nextBounce = 0;
    v.bounceInterval = (float) v.strikeLength / 3.3f;
    v.bounceAmplitude = 1.0f;
    v.residueStep = 48000.0 / sampleRate;
    v.dcPole = DcBlocker::poleFor (DcBlocker::cornerHz, sampleRate);
}
} // namespace

void Engine::trigger (const ParamValues& values, int padNumber, float velocity, int note, bool keysNote,
                      float strikePosition, bool isAudition, float extraSemitones) noexcept
{
    const int pad = std::clamp (padNumber, 0, numPads - 1);
    if (! (padValue (values, pad, PadParam::on) > 0.5f) && ! isAudition)
        return;

    const int index = isAudition ? auditionVoice : (keysNote ? keysVoiceFor (voices, note) : pad);
    Voice& v = voices[index];

    if (keysNote && v.pad != pad)
    {
        v.bodyA.clearState();
        v.bodyB.clearState();
    }
    if (! v.active)
        startFromSilence (v);

    noteStrike (v, pad, note, keysNote, isAudition, strikePosition, extraSemitones);
    chooseStriker (v, values, pad, velocity);
    v.residuePart = (isAudition && auditionPartBody == 0) ? &auditionPart : &parts[pad * 2];
    startStrike (v, values, pad, keysNote, note, sampleRate);

    setupVoice (v, values);
}

void Engine::setupVoice (Voice& v, const ParamValues& values) noexcept
{
    const int pad = std::clamp (v.pad, 0, numPads - 1);
    const auto value = [&values, pad] (int slot) { return values[(size_t) padIndex (pad, slot)]; };

    const bool damperOn = value (PadParam::damperOn) > 0.5f;
    const float felt = damperOn ? value (PadParam::felt) : 0.0f;
    const float hand = damperOn ? value (PadParam::hand) : 0.0f;

    float maxDecay = 0.0f;
    if (v.choke)
        maxDecay = 0.08f;
    else if (v.released && hand > 0.001f)
        maxDecay = (1.0f - hand) * (1.0f - hand) * 3.0f + 0.03f;

    const float rate = (float) sampleRate;
    // BEND glides away as the voice ages. With no bend there is nothing to glide: the product would be
    // the same zero (GLIDE is at least 5 ms, so the exponential is finite), and the exp is skipped.
    const float bendDepth = value (PadParam::bend);
    const float bend = value (PadParam::strOn) > 0.5f
                           ? (bendDepth == 0.0f ? bendDepth
                                                : bendDepth * std::exp (-(float) v.age / (value (PadParam::glide) * 0.001f * rate)))
                           : 0.0f;
    const float ratio = std::exp2 ((bend + value (PadParam::tune) + v.semitones) / 12.0f);
    const float strikePoint = v.position >= 0.0f ? v.position : value (PadParam::aPosition);

    const Part& a = (v.audition && auditionPartBody == 0) ? auditionPart : parts[pad * 2];
    const Part& b = (v.audition && auditionPartBody == 1) ? auditionPart : parts[pad * 2 + 1];

    const float aSize = value (PadParam::aSize);
    const float fA = v.keys ? v.keyHz * ratio : a.fundamental * ratio / aSize;
    v.bodyA.set (a, sampleRate, fA, std::sqrt (aSize) * value (PadParam::aDecay), value (PadParam::aMaterial),
                 strikePoint, value (PadParam::aBright), value (PadParam::aStretch),
                 truncateInto (value (PadParam::aModes), -1, Body::maxModes + 1), felt, maxDecay);

    const float bSize = value (PadParam::bSize);
    const float fB = v.keys ? (b.fundamental / std::max (a.fundamental, 1.0f)) * ratio * v.keyHz / bSize
                            : ratio * b.fundamental / bSize;
    v.bodyB.set (b, sampleRate, fB, std::sqrt (bSize) * value (PadParam::bDecay), value (PadParam::bMaterial),
                 strikePoint, 0.0f, 0.0f, Body::maxModes, felt, maxDecay);

    v.strikeLength = strikeLengthFor (value (PadParam::strTime), sampleRate);

    // The pan law's cos and sin only when PAN has moved since the voice's gains were worked out.
    const float pan = value (PadParam::pan);
    if (! (pan == v.gainsPan))
    {
        const float angle = (pan + 1.0f) * piFloat / 4.0f;
        v.gainL = sqrtTwo * std::cos (angle);
        v.gainR = sqrtTwo * std::sin (angle);
        v.gainsPan = pan;
    }
}

VoiceControls Engine::controlsFor (const Voice& v, const ParamValues& values) const noexcept
{
    const int pad = std::clamp (v.pad, 0, numPads - 1);
    const auto value = [&values, pad] (int slot) { return values[(size_t) padIndex (pad, slot)]; };

    VoiceControls k;
    const float level = value (PadParam::level);
    k.levelGain = v.audition ? level : level * (value (PadParam::on) > 0.5f ? 1.0f : 0.0f);
    k.spaceSend = v.audition ? 0.0f : value (PadParam::space);
    k.echoSend = v.audition ? 0.0f : value (PadParam::echo);
    k.wireAmount = value (PadParam::wireAmount);
    k.buzzThreshold = (1.0f - k.wireAmount) * 0.25f + 0.02f;
    k.bodyAOn = value (PadParam::aOn) > 0.5f;
    k.wireOn = value (PadParam::wireOn) > 0.5f;
    k.wireType = truncateInto (value (PadParam::wire), -1, 3);   // -1 and 3 stand for "no such wire"
    k.wireBack = value (PadParam::wireBack);

    // The wired loop's gain for a held signal: A's spring, the wire into B, B's spring and the way
    // back (the soft clip passes small signals unchanged). LEAN and SYMPATHY feed B from A's
    // output; BUZZ rattles with noise and holds nothing. Where it would pass more than
    // maxHeldLoopGain, WIRE BACK is turned down just enough.
    if (k.bodyAOn && k.wireOn && (k.wireType == 0 || k.wireType == 1) && k.wireBack > 0.0f)
    {
        const float into = (k.wireType == 0 ? 3.0f : 2.0f) * k.wireAmount;
        const float held = v.bodyA.heldGain() * into * v.bodyB.heldGain() * 0.3f * 0.8f * k.wireBack;
        if (held > maxHeldLoopGain)
            k.wireBack *= maxHeldLoopGain / held;
    }
    k.bLevel = value (PadParam::bLevel);
    return k;
}

void Engine::renderVoices (const ParamValues& values, float* outL, float* outR, int n, bool toSpace, bool toEcho) noexcept
{
    float* spaceL = spaceSend.getWritePointer (0);
    float* spaceR = spaceSend.getWritePointer (1);
    float* echoL = echoSend.getWritePointer (0);
    float* echoR = echoSend.getWritePointer (1);
    const int quietLimit = truncateInto (sampleRate * 0.1, 0, Voice::maxAge);

    // Every sounding voice is refreshed, then all are rendered together, then mixed in order.
    int jobCount = 0;
    for (int index = 0; index < numVoices; ++index)
    {
        Voice& v = voices[index];
        if (! v.active)
            continue;
        setupVoice (v, values);
        voiceControls[index] = controlsFor (v, values);
        voiceJobs[jobCount++] = { &v, &voiceControls[index], voiceScratch[index], {} };
    }
    Voice::renderAll (voiceJobs, jobCount, n);

    for (int job = 0; job < jobCount; ++job)
    {
        Voice& v = *voiceJobs[job].voice;
        const int index = (int) (&v - voices);
        const VoiceControls& k = voiceControls[index];
        const VoiceBlockResult result = voiceJobs[job].result;
        const float* voiceOut = voiceScratch[index];

        // Nothing of a voice that blew up reaches the mix, the sends or the meters; it starts afresh
        // at its next strike.
        if (! result.finite)
        {
            v.reset();
            continue;
        }

        // A send that nothing listens to, or that adds only zeros, is left out: the sends start each
        // sub-block at +0, and adding a zero to them changes nothing.
        const float gainL = v.gainL, gainR = v.gainR;
        const float spaceGain = k.spaceSend, echoGain = k.echoSend;
        const bool space = toSpace && spaceGain != 0.0f, echo = toEcho && echoGain != 0.0f;
        for (int t = 0; t < n; ++t)
        {
            const float left = voiceOut[t] * gainL;
            const float right = voiceOut[t] * gainR;
            outL[t] += left;
            outR[t] += right;
        }
        if (space)
            for (int t = 0; t < n; ++t)
            {
                spaceL[t] += voiceOut[t] * gainL * spaceGain;
                spaceR[t] += voiceOut[t] * gainR * spaceGain;
            }
        if (echo)
            for (int t = 0; t < n; ++t)
            {
                echoL[t] += voiceOut[t] * gainL * echoGain;
                echoR[t] += voiceOut[t] * gainR * echoGain;
            }

        const float peak = result.peak;
        v.level = peak;
        v.age = std::min (v.age, Voice::maxAge - n) + n;
        if (! v.strikerSounding && peak < 0.00001f)
        {
            v.quietSamples = std::min (v.quietSamples, Voice::maxAge - n) + n;
            if (v.quietSamples > quietLimit)
            {
                v.active = false;
                v.bodyA.clearState();
                v.bodyB.clearState();
            }
        }
        else
        {
            v.quietSamples = 0;
        }

        if (index != auditionVoice)
            blockPeak[v.pad] = std::max (blockPeak[v.pad], peak);
    }
}

} // namespace velk::morvast
