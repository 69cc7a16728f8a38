// The engine's routing, clock, queues, meters and failure handling, rendered offline.

#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace velk::test;
using velk::morvast::View;

namespace
{
juce::MidiMessage noteOn (int note, float velocity = 1.0f) { return juce::MidiMessage::noteOn (1, note, velocity); }

// The strike onsets of a pad whose BODY A is off: the bare HIT is heard for ~400 samples, then silence.
std::vector<long> onsets (const std::vector<float>& x)
{
    std::vector<long> at;
    // The far-off start value lets a sound at sample 0 count as a strike, since 0 + 100000 is well
    // over the 1000-sample gap.
    long lastSound = -100000;
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (x[i] != 0.0f)
        {
            // A zero inside a hit does not split it: a new strike needs more than 1000 samples
            // since the last nonzero one. Strikes at 8960 and 11968 are told apart because a hit
            // of about 400 samples leaves some 2600 silent ones, while strikes closer than the gap
            // would merge into one.
            if ((long) i - lastSound > 1000)
                at.push_back ((long) i);
            lastSound = (long) i;
        }
    }
    return at;
}

// BODY A goes off because onsets() needs exact silence between strikes; a ringing body would fill
// the gaps and hide the later ones.
void useBareStriker (EngineHarness& h, int pad)
{
    h.set (pad, PadParam::aOn, 0.0f);
    h.set (pad, PadParam::level, 1.0f);
}

// Fills the 16 steps of one row and starts the engine's own clock. It overwrites tempo, seqRate
// and the clock, so a test that wants another rate or the host's clock must set it after this
// call. The pattern is only staged here and is taken from the inbox when a block is processed.
void runPattern (EngineHarness& h, int row, float velocity = 1.0f)
{
    velk::morvast::Pattern p;
    for (int s = 0; s < 16; ++s)
        p.velocity[row][s] = velocity;
    h.engine->stagePattern (p);
    // At 48 kHz, 120 BPM makes a beat 24000 samples and a 1/16 step 6000, the figure the expected
    // onsets are built on.
    h.values[GlobalParam::tempo] = 120.0f;
    h.values[GlobalParam::seqRate] = 1.0f;   // 1/16
    h.engine->setClock (true);
}
} // namespace

// The voice index tells how a note was routed: 0 to 7 are the pads' own voices, 8 to 15 the
// chromatic keys, and 16 is used by an audition. Note 36 strikes pad 0 and 43 pad 7, so 44 is the
// first note above the kit and falls to the selected pad.
TEST (EngineMidi, KitNotesStrikeTheirPadsAndOtherNotesPlayTheSelectedPadChromatically)
{
    EngineHarness h;
    h.engine->selectPad (3);
    h.render (512, 512, { { 0, noteOn (36) }, { 10, noteOn (43) }, { 20, noteOn (44) } });
    const auto& v = h.engine->voiceStates();
    EXPECT_TRUE (v[0].active && v[0].pad == 0 && v[0].note == 36 && v[0].held && ! v[0].keys);
    EXPECT_TRUE (v[7].active && v[7].pad == 7 && v[7].note == 43);
    EXPECT_TRUE (v[8].active && v[8].keys && v[8].pad == 3 && v[8].note == 44);
    // Note 44 lies 25 semitones below A at 440 Hz, which gives about 103.83 Hz.
    EXPECT_NEAR (v[8].keyHz, 440.0f * std::pow (2.0f, (44 - 69) / 12.0f), 1e-3f);

    EngineHarness keys;
    keys.values[GlobalParam::playMode] = 1.0f;
    keys.engine->selectPad (2);
    // The same note 36 that struck pad 0 above must now skip the kit voice and play the selected
    // pad in the first keys voice.
    keys.render (512, 512, { { 0, noteOn (36) } });
    EXPECT_FALSE (keys.engine->voiceStates()[0].active);
    const auto& chromatic = keys.engine->voiceStates()[8];
    EXPECT_TRUE (chromatic.active && chromatic.keys && chromatic.pad == 2);
}

TEST (EngineMidi, NoteOnWithVelocityZeroReleasesLikeANoteOff)
{
    EngineHarness h;
    // Note 38 sounds in pad voice 2 and note 50 in keys voice 8, so both kinds of voice are
    // released. The releases at 600 fall 88 samples into the second block of 512.
    h.render (1024, 512, { { 0, noteOn (38) }, { 0, noteOn (50) }, { 600, juce::MidiMessage (0x90, 38, 0) },
                           { 600, juce::MidiMessage (0x90, 50, 0) } });
    const auto& v = h.engine->voiceStates();
    // A release marks the voice but does not cut it: 424 samples later it is still active.
    EXPECT_TRUE (v[2].active);
    EXPECT_FALSE (v[2].held);
    EXPECT_TRUE (v[2].released);
    EXPECT_FALSE (v[8].held);
    EXPECT_TRUE (v[8].released);
}

TEST (EngineMidi, KeysVoicesAreReusedPerKeyAndTheQuietestIsStolen)
{
    EngineHarness h;
    h.values[GlobalParam::playMode] = 1.0f;
    // Striking one key three times must restart its voice, not spread over three.
    h.render (512, 512, { { 0, noteOn (60) }, { 100, noteOn (60) }, { 200, noteOn (60) } });
    int sounding = 0;
    for (int i = 8; i < 16; ++i)
        sounding += h.engine->voiceStates()[i].active ? 1 : 0;
    EXPECT_EQ (sounding, 1);

    // Eight more keys, each softer than the last: the ninth different key takes the quietest voice.
    std::vector<std::pair<int, juce::MidiMessage>> events;
    // Keys 61 to 67, at velocities 0.9 down to 0.3, join the key 60 still sounding and fill voices
    // 8 to 15, so no free voice is left for the next key.
    for (int k = 1; k < 8; ++k)
        events.push_back ({ k * 64, noteOn (60 + k, 1.0f - 0.1f * (float) k) });
    h.set (0, PadParam::velocity, 1.0f);
    h.render (1024, 512, events);
    for (int i = 8; i < 16; ++i)
        ASSERT_TRUE (h.engine->voiceStates()[i].active);
    // The quietest voice is measured, not assumed to be the softest key, because the older voices
    // have been decaying for longer.
    int quietest = 8;
    for (int i = 9; i < 16; ++i)
        if (h.engine->voiceStates()[i].level < h.engine->voiceStates()[quietest].level)
            quietest = i;
    // The new key lands at sample 0, before the levels just read can drift into another order.
    h.render (512, 512, { { 0, noteOn (80) } });
    EXPECT_EQ (h.engine->voiceStates()[quietest].note, 80);
}

TEST (EngineMidi, ChangingPlayModeOrSelectedPadChokesTheKeysVoices)
{
    // Pass 0 changes the selected pad and pass 1 the play mode; either one must choke the keys
    // voice.
    for (int change = 0; change < 2; ++change)
    {
        EngineHarness h;
        h.setPart (0, 0, makePart (300.0f, { { 1.0f, 4.0f, 1.0f } }));
        h.values[GlobalParam::playMode] = 1.0f;
        h.render (4800, 512, { { 0, noteOn (60) } });
        const double before = rms (h.render (960).left, 0, 960);
        if (change == 0)
            h.engine->selectPad (1);
        else
            h.values[GlobalParam::playMode] = 0.0f;
        const auto after = h.render (9600);
        // By now 0.2 s have passed, so the voice may still be choking or may already have ended;
        // both are right.
        EXPECT_TRUE (h.engine->voiceStates()[8].choke || ! h.engine->voiceStates()[8].active);
        EXPECT_FALSE (h.engine->voiceStates()[8].held);
        // Limited to 0.08 s: 60 dB down within 0.08 s of the change.
        EXPECT_LT (rms (after.left, 3840, 960), before * 1e-3);
    }
}

TEST (EngineMidi, AllNotesOffReleasesEveryVoiceWithoutCutting)
{
    EngineHarness h;
    // Note 36 takes pad voice 0 and note 70 keys voice 8, so the message has to reach both groups.
    h.render (512, 512, { { 0, noteOn (36) }, { 0, noteOn (70) }, { 300, juce::MidiMessage::allNotesOff (1) } });
    for (int i : { 0, 8 })
    {
        EXPECT_TRUE (h.engine->voiceStates()[i].active);
        EXPECT_TRUE (h.engine->voiceStates()[i].released);
        EXPECT_FALSE (h.engine->voiceStates()[i].held);
    }
}

TEST (EngineClock, PatternStrikesLandAtTheStartOfTheirSubBlock)
{
    for (int blockSize : { 512, 100, 4096 })
    {
        EngineHarness h;
        useBareStriker (h, 0);
        runPattern (h, 0);
        const auto out = h.render (36000, blockSize);
        // One 1/16 at 120 BPM and 48 kHz is 6000 samples; each strike moves to the sub-block start
        // (64-sample grid inside each block). Blocks of 100 put every step on a block boundary.
        std::vector<long> expected;
        for (long step = 0; step * 6000 < 36000; ++step)
        {
            const long time = step * 6000;
            const long blockStart = time / blockSize * blockSize;
            // Step 1 is due at 6000. In blocks of 512 its block starts at 5632, and the remaining
            // 368 samples round down to 320, so it is heard at 5952. In blocks of 100 it starts
            // its own block and stays at 6000.
            expected.push_back (blockStart + (time - blockStart) / 64 * 64);
        }
        EXPECT_EQ (onsets (out.left), expected) << "block " << blockSize;
    }
}

TEST (EngineClock, SwingDelaysOddSteps)
{
    EngineHarness h;
    useBareStriker (h, 0);
    runPattern (h, 0);
    h.values[GlobalParam::swing] = 0.5f;
    const auto out = h.render (24000, 64);
    // Swing of 0.5 delays the odd steps by half a step: step 1 moves from 6000 to 9000 and step 3
    // from 18000 to 21000. Rounded down to the 64-sample grid, these are 8960 and 20992; step 2 is
    // due at 12000 and lands at 11968.
    EXPECT_EQ (onsets (out.left), (std::vector<long> { 0, 8960, 11968, 20992 }));
}

TEST (EngineClock, StoppingRestartsAtStepZeroAndTheViewFollowsEvenWithPatternOff)
{
    EngineHarness h;
    runPattern (h, 0);
    h.values[GlobalParam::seqOn] = 0.0f;
    // 30600 samples make 59 full blocks and a rest that starts at 30208, just past step 5 at
    // 30000.
    h.render (6000 * 5 + 600, 512);   // the last block starts in step 5
    EXPECT_EQ (h.engine->readView().step, 5);
    EXPECT_FALSE (h.engine->voiceStates()[0].active);   // PATTERN off plays nothing

    h.engine->setClock (false);
    h.render (512);
    // A stopped clock shows as step -1 and its position goes back to zero, so the next start
    // begins the pattern again instead of resuming at step 5.
    EXPECT_EQ (h.engine->readView().step, -1);
    EXPECT_EQ (h.engine->clockBeats(), 0.0);
    h.engine->setClock (true);
    h.render (512);
    EXPECT_EQ (h.engine->readView().step, 0);
}

TEST (EngineClock, HostClockDrivesTheSteps)
{
    EngineHarness h;
    useBareStriker (h, 0);
    runPattern (h, 0);
    // With the engine's own clock stopped, only the host's position can move the steps.
    h.engine->setClock (false);
    // A 1/16 is 0.25 beats, so 2.76 lies just after step 11 began at 2.75. The block covers only
    // about 0.021 beats: step 11 is shown but not struck late, and step 12 is out of reach.
    h.transport = { true, true, 120.0, 2.76 };   // inside step 11; step 12 is 0.24 beats away
    const auto out = h.render (512, 512);
    EXPECT_EQ (h.engine->readView().step, 11);
    EXPECT_TRUE (onsets (out.left).empty());
    h.transport.ppqPosition = 3.0 - 64.0 / 24000.0;   // step 12 lands 64 samples in
    const auto second = h.render (512, 512);
    EXPECT_EQ (onsets (second.left), (std::vector<long> { 64 }));
}

TEST (EngineClock, AbsurdHostClockActsAsAStoppedClock)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The list mixes values that are not finite with finite ones that are out of reason, such as a
    // negative tempo or a position of 1e300, because a test for finiteness alone would let the
    // latter through.
    const Transport cases[] = { { true, true, nan, 0.0 }, { true, true, inf, 0.0 }, { true, true, 120.0, nan },
                                { true, true, 120.0, -inf }, { true, true, 1.0e12, 0.0 }, { true, true, -50.0, 0.0 },
                                { true, true, 120.0, 1.0e300 } };
    for (const auto& t : cases)
    {
        EngineHarness h;
        useBareStriker (h, 0);
        runPattern (h, 0);
        h.transport = t;
        const auto out = h.render (2048);
        // runPattern has started the engine's own clock, so this also shows that it does not step
        // in when the host's clock is rejected.
        EXPECT_FALSE (h.engine->patternClockActive());
        EXPECT_EQ (h.engine->readView().step, -1);
        EXPECT_EQ (peakOf (out.left), 0.0f);
    }
}

TEST (EngineClock, AHugeBlockAtTheFastestRateWalksABoundedNumberOfSteps)
{
    EngineHarness h;
    runPattern (h, 0);
    h.values[GlobalParam::seqRate] = 3.0f;
    h.transport = { true, true, 999.0, 1.0e8 };
    // One block of 1048576 samples at 999 BPM spans about 364 beats. Even 1/16 steps would number
    // over 1400, far above the limit of 64. It goes straight to process so that the harness does
    // not cut it into smaller blocks.
    juce::AudioBuffer<float> big (2, 1 << 20);
    h.engine->process (h.values, big, {}, h.transport);
    EXPECT_EQ ((int) h.engine->patternHitsOfBlock().size(), 64);   // at most 64 strikes, however many steps fall in
    // A position of 1e8 beats is large but still accepted, unlike the 1e300 of the test before.
    EXPECT_TRUE (h.engine->patternClockActive());
}

TEST (EngineInbox, TheSixtyFifthQueuedHitIsDropped)
{
    EngineHarness h;
    // The hits go round the eight pads, so the 64 that fit strike each pad eight times.
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE (h.engine->queueHit (i % 8, 1.0f, true));
    EXPECT_FALSE (h.engine->queueHit (0, 1.0f, true));
    EXPECT_EQ ((int) h.engine->queuedHits().size(), 64);
    h.render (64);
    EXPECT_EQ ((int) h.engine->queuedHits().size(), 0);
    for (int p = 0; p < 8; ++p)
        EXPECT_TRUE (h.engine->voiceStates()[p].active);
    // Processing a block empties the queue, and it takes hits again.
    EXPECT_TRUE (h.engine->queueHit (0, 1.0f, true));
}

TEST (EngineInbox, StagedPartsReachTheVoicesWhole)
{
    EngineHarness h;
    const Part part = makePart (500.0f, { { 1.0f, 1.0f, 1.0f } });
    h.stagePart (0, part);
    h.engine->queueHit (0, 1.0f, true);
    const auto out = h.render (24000);
    // One cent at 500 Hz is about 0.29 Hz, so the pitch must come from the staged part and not
    // from a default one.
    EXPECT_NEAR (cents (peakFrequency (out.left, 0, 24000, 500.0, 10.0, 48000.0), 500.0), 0.0, 1.0);
    EXPECT_FALSE (h.engine->partDirty[0]);
}

TEST (EngineInbox, PadOffSilencesStrikesButNotAuditions)
{
    EngineHarness h;
    h.set (0, PadParam::on, 0.0f);
    h.engine->queueHit (0, 1.0f, true);
    EXPECT_EQ (peakOf (h.render (4800).left), 0.0f);

    h.engine->stageAudition (makePart (300.0f, { { 1.0f, 0.5f, 1.0f } }), 0, 0, 1.0f);
    const auto out = h.render (4800);
    EXPECT_GT (peakOf (out.left), 1e-3f);
    EXPECT_TRUE (h.engine->voiceStates()[16].active);
    // Exact zero is required: the audition names pad 0 but must not leak into its meter.
    EXPECT_EQ (h.engine->readView().padLevel[0], 0.0f);   // the audition stays off the pad meters
}

TEST (EngineInbox, SwitchingAPadOffMutesItsSoundingVoiceWithinASubBlock)
{
    EngineHarness h;
    h.setPart (0, 0, makePart (300.0f, { { 1.0f, 4.0f, 1.0f } }));
    h.engine->queueHit (0, 1.0f, true);
    h.render (4800);
    h.set (0, PadParam::on, 0.0f);
    // 6400 samples are about 0.13 s, longer than the 0.1 s (4800 samples) of silence after which
    // the voice ends. The peak covers the output from its first sample, so no fade is allowed.
    const auto out = h.render (64 * 100, 64);
    EXPECT_EQ (peakOf (out.left), 0.0f);
    EXPECT_FALSE (h.engine->voiceStates()[0].active);   // ended 0.1 s after falling silent
}

TEST (EngineOutput, MonoOutputHoldsTheLeftMix)
{
    EngineHarness stereo, mono;
    for (auto* h : { &stereo, &mono })
    {
        // Panning makes left and right differ; if the mono output were a sum or an average of
        // both, the exact comparison would fail.
        h->set (0, PadParam::pan, -0.4f);
        h->engine->queueHit (0, 1.0f, true);
    }
    const auto s = stereo.render (4800);
    const auto m = mono.render (4800, 512, {}, 1);
    EXPECT_EQ (s.left, m.left);
}

TEST (EngineOutput, OutputGainAndSoftClip)
{
    EngineHarness quiet, loud, off;
    loud.values[GlobalParam::output] = 6.0f;
    // -120 dB must give exact zeros, so it acts as off and not as a gain of one millionth.
    off.values[GlobalParam::output] = -120.0f;
    for (auto* h : { &quiet, &loud, &off })
        h->engine->queueHit (0, 1.0f, true);
    const auto q = quiet.render (4800), l = loud.render (4800), o = off.render (4800);
    EXPECT_EQ (peakOf (o.left), 0.0f);
    for (size_t i = 0; i < q.size(); ++i)
    {
        const float x = q.left[i] * std::pow (10.0f, 0.3f);
        // Below 0.8 the output is linear; above, tanh bends it towards 1. The factors 0.2 and 5
        // multiply to a slope of 1 at the knee, so the curve joins smoothly. For x = 1.0 it gives
        // 0.8 + 0.2 * tanh (1), about 0.952. The sum holds only while the quiet render itself
        // stays under the knee.
        const float expected = std::abs (x) < 0.8f ? x : std::copysign (0.8f + 0.2f * std::tanh ((std::abs (x) - 0.8f) * 5.0f), x);
        ASSERT_NEAR (l.left[i], expected, 1e-5f) << i;
        ASSERT_LE (std::abs (l.left[i]), 1.0f);
    }
}

TEST (EngineMeters, ViewShowsPadLevelsModesStepAndSounding)
{
    EngineHarness h;
    const Part part = makePart (200.0f, { { 1.0f, 1.0f, 1.0f }, { 2.5f, 1.0f, 0.5f } });
    h.setPart (2, 0, part);
    h.engine->selectPad (2);
    h.engine->queueHit (2, 1.0f, true);
    h.render (128);   // the striker still sounds
    View v = h.engine->readView();
    EXPECT_GT (v.padLevel[2], 0.0f);
    EXPECT_EQ (v.padLevel[0], 0.0f);
    EXPECT_EQ (v.sounding, 1);
    EXPECT_EQ (v.step, -1);
    EXPECT_FLOAT_EQ (v.modeHzA[0], 200.0f);
    EXPECT_FLOAT_EQ (v.modeHzA[1], 500.0f);
    // The part has two modes, so the third slot must read zero.
    EXPECT_EQ (v.modeHzA[2], 0.0f);
    EXPECT_GT (v.modeLevelA[0], 0.0f);
    EXPECT_GE (v.strike, 0.2f);
    EXPECT_GT (v.cpu, 0.0f);

    // Falling levels decay by 0.85 per publish; an empty block leaves the load figure alone.
    const float level = v.padLevel[2];
    h.set (2, PadParam::on, 0.0f);
    h.render (512);
    // This counts on exactly one publish: a second one would leave 0.7225 of the level.
    EXPECT_NEAR (h.engine->readView().padLevel[2], level * 0.85f, 1e-6f);
    const float cpu = h.engine->readView().cpu;
    juce::AudioBuffer<float> empty (2, 0);
    h.engine->process (h.values, empty, {}, h.transport);
    EXPECT_EQ (h.engine->readView().cpu, cpu);
}

TEST (EngineMeters, PeaksGatheredWhileTheScreenHoldsTheViewReachTheNextPublish)
{
    EngineHarness h;
    h.engine->queueHit (1, 1.0f, true);
    // Only the view lock is held, so the hit is still taken from the inbox and sounds, but its
    // level cannot be published.
    h.engine->viewLock.enter();
    h.render (512);
    h.engine->viewLock.exit();
    EXPECT_EQ (h.engine->view.padLevel[1], 0.0f);
    h.set (1, PadParam::on, 0.0f);   // silent from now on: only the kept peak can show
    h.render (512);
    EXPECT_GT (h.engine->readView().padLevel[1], 0.01f);
}

TEST (EngineSafety, ANonFiniteVoiceIsSilencedAndResetWithoutTouchingTheOthers)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Part good = makePart (300.0f, { { 1.0f, 1.0f, 1.0f } });
    Part bad = good;
    bad.decay[0] = nan;

    // Pad 1 alone, for reference.
    EngineHarness alone;
    alone.setPart (1, 0, good);
    alone.engine->queueHit (1, 1.0f, true);
    const auto reference = alone.render (4800);

    // Pad 1 beside a pad whose part poisons its voice, wire and bowed striker included.
    EngineHarness h;
    // The healthy pad must match its solo render bit for bit, so neither the poisoned voice nor
    // its effect sends may reach the shared mix.
    h.setPart (1, 0, good);
    h.setPart (0, 0, bad);
    h.set (0, PadParam::striker, 3.0f);
    h.set (0, PadParam::wireOn, 1.0f);
    h.set (0, PadParam::wireBack, 1.0f);
    h.set (0, PadParam::space, 1.0f);
    h.set (0, PadParam::echo, 1.0f);
    h.engine->queueHit (0, 1.0f, true);
    h.engine->queueHit (1, 1.0f, true);
    const auto out = h.render (4800);
    EXPECT_EQ (out.left, reference.left);
    EXPECT_EQ (out.right, reference.right);
    for (int ch = 0; ch < 2; ++ch)
        for (int t = 0; t < 64; ++t)
        {
            ASSERT_TRUE (std::isfinite (h.engine->spaceSend.getSample (ch, t)));
            ASSERT_TRUE (std::isfinite (h.engine->echoSend.getSample (ch, t)));
        }
    EXPECT_TRUE (std::isfinite (h.engine->readView().padLevel[0]));

    const auto& v = h.engine->voiceStates()[0];
    // Feedback states must go back to zero with the voice: a NaN left in one would feed itself and
    // spoil the next strike.
    EXPECT_FALSE (v.active);
    EXPECT_FALSE (v.strikerSounding);
    EXPECT_EQ (v.wireFeedback, 0.0f);
    EXPECT_EQ (v.sustain, 0.0f);
    EXPECT_EQ (v.lowpassState, 0.0f);
    EXPECT_EQ (v.bodyA.out, 0.0f);

    // Healed, the pad's next strike sounds exactly like a first strike on a fresh engine.
    EngineHarness fresh;
    for (auto* e : { &h, &fresh })
    {
        // The reset clears the voice, not the part, so the NaN decay has to be replaced before the
        // pad can sound again.
        e->setPart (0, 0, good);
        e->setPart (1, 0, good);
        e->set (0, PadParam::striker, 3.0f);
        e->set (0, PadParam::wireOn, 1.0f);
        e->set (0, PadParam::wireBack, 1.0f);
        e->set (1, PadParam::on, 0.0f);
    }
    h.set (1, PadParam::on, 0.0f);
    h.render (64 * 200, 64);   // let pad 1 end
    ASSERT_FALSE (h.engine->voiceStates()[1].active);
    h.engine->queueHit (0, 1.0f, true);
    fresh.engine->queueHit (0, 1.0f, true);
    const auto again = h.render (4800), first = fresh.render (4800);
    // A silent reference would make the tolerance below zero and let silence pass as healed.
    ASSERT_GT (peakOf (first.left), 1e-3f);
    // The voice's noise generator has moved on, so compare the sound, not the samples.
    EXPECT_NEAR (rms (again.left, 0, 4800), rms (first.left, 0, 4800), rms (first.left, 0, 4800) * 0.1);
}

TEST (EngineSafety, ProcessBeforePrepareIsSafe)
{
    // Built without the harness, so prepare is never called and the engine has to run on its
    // initial state.
    auto engine = std::make_unique<Engine>();
    auto values = velk::morvast::defaultValues();
    engine->queueHit (0, 1.0f, true);
    juce::AudioBuffer<float> buffer (2, 300);
    engine->process (values, buffer, {}, {});
    EXPECT_TRUE (engine->voiceStates()[0].active);
    for (int t = 0; t < 300; ++t)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, t)));
    EXPECT_GT (buffer.getMagnitude (0, 0, 300), 0.0f);
}

TEST (EngineSafety, PrepareSilencesEveryVoiceAndKeepsTheClockAndInbox)
{
    EngineHarness h;
    h.set (0, PadParam::striker, 3.0f);
    h.set (0, PadParam::wireOn, 1.0f);
    h.set (0, PadParam::wireBack, 1.0f);
    h.engine->queueHit (0, 1.0f, true);
    h.render (2048);
    // Queued after the last render, this hit can only survive if prepare leaves the inbox alone.
    h.engine->queueHit (1, 1.0f, true);
    h.engine->prepare (44100.0, 256);
    const auto& v = h.engine->voiceStates()[0];
    EXPECT_FALSE (v.active);
    EXPECT_FALSE (v.strikerSounding);
    EXPECT_EQ (v.sustain, 0.0f);
    EXPECT_EQ (v.wireFeedback, 0.0f);
    EXPECT_EQ (v.bodyA.re[0], 0.0f);
    EXPECT_EQ ((int) h.engine->queuedHits().size(), 1);
    EXPECT_EQ (h.engine->preparedRate(), 44100.0);
}

TEST (EngineSafety, AnEmptyBlockStillTakesTheInboxAndPublishes)
{
    EngineHarness h;
    h.engine->queueHit (4, 1.0f, true);
    juce::AudioBuffer<float> empty (2, 0);
    // No sample is rendered, yet the hit must start its voice and the view must count it;
    // otherwise both would wait for the next block with samples.
    h.engine->process (h.values, empty, {}, h.transport);
    EXPECT_EQ ((int) h.engine->queuedHits().size(), 0);
    EXPECT_TRUE (h.engine->voiceStates()[4].active);
    EXPECT_EQ (h.engine->readView().sounding, 1);
}
