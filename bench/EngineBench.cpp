// Rendering cost of the engine at 48 kHz in 512-sample blocks. Besides the time per block it reports
// "rtf" (seconds of audio rendered per CPU second) and "ns/mode" (nanoseconds per resonator per sample,
// counting the modes of every sounding body). The worst case also reports "xFloor": its time per mode
// and sample as a multiple of the plain resonator bank's (bench/ReferenceKernel.h), timed right after it.

#include "ReferenceKernel.h"
#include "sound/Engine.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <vector>

using namespace velk::morvast;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

Part richPart (float fundamental, int modes, float decay, float shortDecay = 0.0f)
{
    Part p;
    p.fundamental = fundamental;
    p.numModes = modes;
    for (int i = 0; i < modes; ++i)
    {
        p.ratio[i] = 1.0f + (float) i * 0.73f + 0.011f * (float) (i * i);
        p.decay[i] = (i > 0 && shortDecay > 0.0f) ? shortDecay : decay / (1.0f + 0.05f * (float) i);
        p.amp[i] = 1.0f / (1.0f + 0.3f * (float) i);
    }
    return p;
}

struct Scene
{
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    ParamValues values = defaultValues();
    Transport transport;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer noMidi;

    // The voices alone: SPACE and ECHO have their own benchmark (a silent block runs their tails until they rest).
    Scene()
    {
        engine->prepare (rate, blockSize);
        values[(size_t) GlobalParam::spaceOn] = 0.0f;
        values[(size_t) GlobalParam::echoOn] = 0.0f;
    }

    void set (int pad, int slot, float v) { values[(size_t) padIndex (pad, slot)] = v; }
    void render() { engine->process (values, buffer, noMidi, transport); }
    void render (const juce::MidiBuffer& midi) { engine->process (values, buffer, midi, transport); }

    long long soundingModes() const
    {
        long long modes = 0;
        for (const auto& v : engine->voiceStates())
        {
            if (! v.active)
                continue;
            const int pad = v.pad;
            if (values[(size_t) padIndex (pad, PadParam::aOn)] > 0.5f)
                modes += v.bodyA.count;
            if (values[(size_t) padIndex (pad, PadParam::wireOn)] > 0.5f)
                modes += v.bodyB.count;
        }
        return modes;
    }

    int sounding() const
    {
        int n = 0;
        for (const auto& v : engine->voiceStates())
            n += v.active ? 1 : 0;
        return n;
    }
};

double threadSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1e-9 * (double) ts.tv_nsec;
}

void report (benchmark::State& state, long long modeSamples, int voices)
{
    const double iterations = (double) state.iterations();
    state.counters["rtf"] = benchmark::Counter (iterations * blockSize / rate, benchmark::Counter::kIsRate);
    state.counters["ns/mode"] = benchmark::Counter ((double) modeSamples * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = voices;
    state.counters["modes"] = modeSamples > 0 ? (double) modeSamples / (iterations * blockSize) : 0.0;
}

// Every pad a full build: 32 modes in both bodies, the wire on, struck on every 1/32 step, all eight
// chromatic voices held and an audition ringing: 17 voices, 1,088 resonators.
void fillWorstCase (Scene& s, float shortDecay)
{
    for (int p = 0; p < numPads; ++p)
    {
        s.engine->parts[p * 2] = richPart (70.0f + 13.0f * (float) p, 32, 8.0f, shortDecay);
        s.engine->parts[p * 2 + 1] = richPart (95.0f + 7.0f * (float) p, 32, 8.0f, shortDecay);
        s.set (p, PadParam::wireOn, 1.0f);
        s.set (p, PadParam::wire, 1.0f);   // SYMPATHY: both drives into BODY B
        s.set (p, PadParam::wireBack, 0.5f);
        s.set (p, PadParam::grit, 0.3f);
    }
    s.engine->auditionPart = richPart (150.0f, 32, 8.0f, shortDecay);
}

void BM_WorstCase (benchmark::State& state)
{
    Scene s;
    fillWorstCase (s, 0.0f);
    Pattern pattern;
    for (int r = 0; r < Pattern::numRows; ++r)
        for (int c = 0; c < Pattern::numSteps; ++c)
            pattern.velocity[r][c] = 0.9f;
    s.engine->stagePattern (pattern);
    s.values[GlobalParam::seqRate] = 3.0f;
    s.values[GlobalParam::tempo] = 120.0f;
    s.engine->setClock (true);

    juce::MidiBuffer keys;
    for (int k = 0; k < 8; ++k)
        keys.addEvent (juce::MidiMessage::noteOn (1, 50 + k * 2, 0.9f), k);
    const Part audition = richPart (150.0f, 32, 8.0f);

    long long modeSamples = 0;
    int block = 0;
    int voices = 0;
    double rendering = 0.0;   // CPU seconds spent in the engine alone
    for (auto _ : state)
    {
        if (block % 400 == 0)
        {
            state.PauseTiming();
            s.engine->stageAudition (audition, 0, block % 8, 1.0f);
            state.ResumeTiming();
        }
        const double start = threadSeconds();
        s.render (block % 200 == 0 ? keys : s.noMidi);
        rendering += threadSeconds() - start;
        modeSamples += s.soundingModes() * blockSize;
        voices = s.sounding();
        ++block;
    }
    report (state, modeSamples, voices);

    velk::bench::ReferenceBank floor (1088);
    const double floorNs = floor.nanosecondsPerModeSample();
    if (modeSamples > 0 && floorNs > 0.0)
        state.counters["xFloor"] = rendering * 1e9 / (double) modeSamples / floorNs;
}

// The two resonator banks of each voice alone for one block, driven every sample (the wide build where
// the machine has it, as the engine's).
template <int variant>
__attribute__ ((always_inline)) inline float advanceBodiesWith (Voice* voices, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        Voice& v = voices[i];
        for (int t = 0; t < blockSize; ++t)
        {
            const float a = v.bodyA.advance<false, true> (0.0f, 1e-4f + v.wireFeedback);
            v.bodyA.out = a;
            sum += v.bodyB.advance<true, true> (1e-4f, 1e-4f * a);
        }
    }
    return sum;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__ ((target ("avx2"))) float advanceBodiesWide (Voice* voices, int count) { return advanceBodiesWith<1> (voices, count); }
#else
float advanceBodiesWide (Voice* voices, int count) { return advanceBodiesWith<1> (voices, count); }
#endif

float advanceBodies (Voice* voices, int count)
{
    return Voice::wideRendererAvailable() ? advanceBodiesWide (voices, count) : advanceBodiesWith<0> (voices, count);
}

// The worst case taken apart: after the scene has played for a while, copies of its sounding voices
// are run stage by stage, each timed alone, in microseconds per 512-sample block: "coeffs" (refreshing
// every voice's bodies from the pad's values each sub-block), "bodies" (the two resonator banks alone,
// driven every sample), "voice" (the whole voice loop: striker, bodies, wire, blockers, clips, peak and
// finiteness), "mix" (pan into the mix and the two sends) and "engine" (the real block, for comparison;
// what it spends beyond the other stages is the pattern clock, the hand-over and the meters). "SPACE"
// and "ECHO" are timed on the sends the copies produced.
void BM_WorstCaseStages (benchmark::State& state)
{
    Scene s;
    fillWorstCase (s, 0.0f);
    s.values[GlobalParam::spaceOn] = 1.0f;
    s.values[GlobalParam::echoOn] = 1.0f;
    Pattern pattern;
    for (int r = 0; r < Pattern::numRows; ++r)
        for (int c = 0; c < Pattern::numSteps; ++c)
            pattern.velocity[r][c] = 0.9f;
    s.engine->stagePattern (pattern);
    s.values[GlobalParam::seqRate] = 3.0f;
    s.engine->setClock (true);
    juce::MidiBuffer keys;
    for (int k = 0; k < 8; ++k)
        keys.addEvent (juce::MidiMessage::noteOn (1, 50 + k * 2, 0.9f), k);
    s.engine->stageAudition (richPart (150.0f, 32, 8.0f), 0, 0, 1.0f);
    s.render (keys);
    for (int i = 0; i < 40; ++i)
        s.render();

    Engine& e = *s.engine;
    const juce::ScopedNoDenormals noDenormals;
    constexpr int sub = Engine::subBlockSize;
    std::vector<Voice> voices;
    for (const auto& v : e.voiceStates())
        if (v.active)
            voices.push_back (v);
    const int count = (int) voices.size();

    // The controls the engine hands each voice, as it works them out (held-loop bound included).
    std::vector<VoiceControls> controls ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto value = [&] (int slot) { return s.values[(size_t) padIndex (voices[(size_t) i].pad, slot)]; };
        VoiceControls& k = controls[(size_t) i];
        k.levelGain = value (PadParam::level);
        k.spaceSend = value (PadParam::space);
        k.echoSend = value (PadParam::echo);
        k.wireAmount = value (PadParam::wireAmount);
        k.buzzThreshold = (1.0f - k.wireAmount) * 0.25f + 0.02f;
        k.bodyAOn = value (PadParam::aOn) > 0.5f;
        k.wireOn = value (PadParam::wireOn) > 0.5f;
        k.wireType = (int) value (PadParam::wire);
        k.wireBack = value (PadParam::wireBack);
        const float held = voices[(size_t) i].bodyA.heldGain() * 2.0f * k.wireAmount * voices[(size_t) i].bodyB.heldGain() * 0.24f * k.wireBack;
        if (held > 0.5f)
            k.wireBack *= 0.5f / held;
        k.bLevel = value (PadParam::bLevel);
    }

    std::vector<float> scratch ((size_t) count * blockSize);
    std::vector<float> outL (blockSize), outR (blockSize), sends (4 * blockSize), wetL (sub), wetR (sub);
    velk::morvast::SpaceReverb::Params spaceParams;
    spaceParams.size = s.values[GlobalParam::spaceSize];
    spaceParams.decay = s.values[GlobalParam::spaceDecay];
    spaceParams.level = s.values[GlobalParam::spaceLevel];
    Echo::Params echoParams;
    echoParams.feedback = s.values[GlobalParam::echoFeedback];
    echoParams.level = s.values[GlobalParam::echoLevel];

    double coeffs = 0.0, bodies = 0.0, voice = 0.0, mix = 0.0, effects[2] {}, engine = 0.0;
    for (auto _ : state)
    {
        double t0 = threadSeconds();
        for (int b = 0; b < blockSize / sub; ++b)
            for (auto& v : voices)
                e.setupVoice (v, s.values);
        double t1 = threadSeconds();
        coeffs += t1 - t0;

        std::vector<Voice> copies = voices;
        t0 = threadSeconds();
        benchmark::DoNotOptimize (advanceBodies (copies.data(), count));
        t1 = threadSeconds();
        bodies += t1 - t0;

        copies = voices;
        std::vector<Voice::Job> jobs ((size_t) count);
        t0 = threadSeconds();
        for (int b = 0; b < blockSize / sub; ++b)
        {
            for (int i = 0; i < count; ++i)
                jobs[(size_t) i] = { &copies[(size_t) i], &controls[(size_t) i], scratch.data() + (size_t) i * blockSize + b * sub, {} };
            Voice::renderAll (jobs.data(), count, sub);
        }
        t1 = threadSeconds();
        voice += t1 - t0;

        t0 = threadSeconds();
        std::fill (outL.begin(), outL.end(), 0.0f);
        std::fill (outR.begin(), outR.end(), 0.0f);
        std::fill (sends.begin(), sends.end(), 0.0f);
        for (int b = 0; b < blockSize / sub; ++b)
            for (int i = 0; i < count; ++i)
            {
                const float* in = scratch.data() + (size_t) i * blockSize + b * sub;
                const float gainL = copies[(size_t) i].gainL, gainR = copies[(size_t) i].gainR;
                const float toSpace = controls[(size_t) i].spaceSend, toEcho = controls[(size_t) i].echoSend;
                float* l = outL.data() + b * sub;
                float* r = outR.data() + b * sub;
                float* sl = sends.data() + b * sub;
                float* sr = sl + blockSize;
                float* el = sr + blockSize;
                float* er = el + blockSize;
                for (int t = 0; t < sub; ++t)
                {
                    const float left = in[t] * gainL, right = in[t] * gainR;
                    l[t] += left;
                    r[t] += right;
                    sl[t] += left * toSpace;
                    sr[t] += right * toSpace;
                    el[t] += left * toEcho;
                    er[t] += right * toEcho;
                }
            }
        t1 = threadSeconds();
        mix += t1 - t0;
        benchmark::DoNotOptimize (outL.data());

        t0 = threadSeconds();
        for (int b = 0; b < blockSize / sub; ++b)
        {
            const float* sl = sends.data() + b * sub;
            e.space.process (sl, sl + blockSize, wetL.data(), wetR.data(), sub, spaceParams);
        }
        t1 = threadSeconds();
        for (int b = 0; b < blockSize / sub; ++b)
        {
            const float* el = sends.data() + 2 * blockSize + b * sub;
            e.echo.process (el, el + blockSize, wetL.data(), wetR.data(), sub, echoParams);
        }
        effects[0] += t1 - t0;
        effects[1] += threadSeconds() - t1;

        t0 = threadSeconds();
        s.render();
        engine += threadSeconds() - t0;
    }

    const double perBlock = 1e6 / (double) state.iterations();
    state.counters["voices"] = count;
    state.counters["coeffs"] = coeffs * perBlock;
    state.counters["bodies"] = bodies * perBlock;
    state.counters["voice"] = voice * perBlock;
    state.counters["mix"] = mix * perBlock;
    state.counters["SPACE"] = effects[0] * perBlock;
    state.counters["ECHO"] = effects[1] * perBlock;
    state.counters["engine"] = engine * perBlock;
}

// The floor itself: the plain eight-lane bank over the worst case's 1,088 modes.
void BM_ReferenceKernel (benchmark::State& state)
{
    velk::bench::ReferenceBank bank (1088);
    std::vector<float> in (blockSize, 0.0f), out (blockSize);
    in[0] = 1.0f;
    long long modeSamples = 0;
    for (auto _ : state)
    {
        bank.render (in.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
        modeSamples += 1088LL * blockSize;
    }
    report (state, modeSamples, 0);
}

// A small kit at 120 BPM on the default parts and settings: a four-row 1/16 pattern.
void BM_TypicalKit (benchmark::State& state)
{
    Scene s;
    Pattern pattern;
    for (int c = 0; c < 16; ++c)
    {
        pattern.velocity[0][c] = (c % 4 == 0) ? 1.0f : 0.0f;          // pulse
        pattern.velocity[1][c] = (c % 8 == 4) ? 0.9f : 0.0f;          // backbeat
        pattern.velocity[2][c] = 0.5f + 0.2f * (float) (c % 2);       // ticks
        pattern.velocity[3][c] = (c == 3 || c == 11) ? 0.7f : 0.0f;
    }
    s.engine->stagePattern (pattern);
    s.values[GlobalParam::tempo] = 120.0f;
    s.engine->setClock (true);

    long long modeSamples = 0;
    int voices = 0;
    for (auto _ : state)
    {
        s.render();
        modeSamples += s.soundingModes() * blockSize;
        voices = s.sounding();
    }
    report (state, modeSamples, voices);
}

// One strike, rendered until its voice has ended; then the cost of silence.
void BM_SilenceAfterStrike (benchmark::State& state)
{
    Scene s;
    s.engine->queueHit (0, 1.0f, true);
    for (int i = 0; i < 2000 && (i < 2 || s.sounding() > 0); ++i)
        s.render();
    if (s.sounding() != 0)
        state.SkipWithError ("the voice did not end");

    for (auto _ : state)
        s.render();
    report (state, 0, s.sounding());
}

// Seventeen voices of 32 modes struck once and left to ring (wire off, level low enough never to clip),
// with every mode long (argument 0) or with all but the first mode dying in 5 ms (argument 1): by the time
// the measurement starts those modes sit deep in subnormal range while the voices stay alive. The cost
// per mode must be the same in both.
void BM_RingingTail (benchmark::State& state)
{
    Scene s;
    const float shortDecay = state.range (0) == 0 ? 0.0f : 0.005f;
    for (int p = 0; p < numPads; ++p)
    {
        s.engine->parts[p * 2] = richPart (70.0f + 13.0f * (float) p, 32, 8.0f, shortDecay);
        s.set (p, PadParam::level, 0.1f);
    }
    s.engine->auditionPart = richPart (150.0f, 32, 8.0f, shortDecay);
    for (int p = 0; p < numPads; ++p)
        s.engine->queueHit (p, 1.0f, true);
    juce::MidiBuffer keys;
    for (int k = 0; k < 8; ++k)
        keys.addEvent (juce::MidiMessage::noteOn (1, 50 + k * 2, 0.9f), k);
    s.engine->stageAudition (s.engine->auditionPart, 0, 0, 1.0f);
    s.render (keys);
    for (int i = 0; i < 20; ++i)   // a fifth of a second
        s.render();

    long long modeSamples = 0;
    for (auto _ : state)
    {
        s.render();
        modeSamples += s.soundingModes() * blockSize;
    }
    report (state, modeSamples, s.sounding());
}
} // namespace

BENCHMARK (BM_ReferenceKernel)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WorstCase)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WorstCaseStages)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TypicalKit)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SilenceAfterStrike)->Unit (benchmark::kMicrosecond);
// A fixed number of blocks (3.2 s), so that the measurement stays inside the ringing tail.
BENCHMARK (BM_RingingTail)->Arg (0)->Arg (1)->Iterations (300)->Repetitions (5)->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMicrosecond);
