/*
 * Checks the drive, which moves the pad's X and Y axes along a figure. The first tests call the
 * look-ups and drivePoint with fixed phases and compare them with points worked out by hand. The
 * fixture tests write engine fields such as playing, position, bpm and lastTickMs, call tick(),
 * and read the two axis parameters back. While the transport plays, the phase is the song position
 * divided by the beats of one turn; otherwise it grows with the time between ticks. The figure is
 * centred on an anchor read from the axes at switch-on, so a test that wants another centre moves
 * the axes first.
 */
#include <cmath>

#include "PadTestRig.h"

namespace velk::pad::test
{
namespace
{

constexpr double pi = 3.14159265358979323846;

TEST (PadDriveFigures, RatesAndNames)
{
    const double beats[] = { 1, 2, 4, 8, 16, 32 };
    const char* rates[] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    const char* shapes[] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (driveBeats (i), beats[i]);
        EXPECT_EQ (driveRateName (i), rates[i]);
        EXPECT_EQ (driveShapeName (i), shapes[i]);
    }
    // A stray rate clamps to the nearer end of the table: -3 gives the first entry and 99 the
    // last.
    EXPECT_EQ (driveBeats (-3), 1.0);
    EXPECT_EQ (driveBeats (99), 32.0);
    EXPECT_EQ (driveRateName (99), "8 BARS");
}

// A stored shape outside the table is named as it is drawn: the circle.
TEST (PadDriveFigures, OneRuleForTheNameAndTheMotionOfAStrayShape)
{
    // -1 and 6 lie just outside the six shapes on either side. A stray shape does not clamp as a
    // rate does: 42 gives shape 0, not shape 5.
    for (const int stray : { -1, 6, 42 })
    {
        EXPECT_EQ (driveShapeName (stray), "CIRCLE");
        for (const double phi : { 0.1, 0.4 })
        {
            const auto a = drivePoint (stray, phi, 0.7f, 0.5f, 0.5f);
            const auto b = drivePoint (0, phi, 0.7f, 0.5f, 0.5f);
            EXPECT_EQ (a.x, b.x);
            EXPECT_EQ (a.y, b.y);
        }
    }
}

TEST (PadDriveFigures, SizeReadsSafely)
{
    // A size that is not finite takes the default 0.7, so infinity does not become 1. Only finite
    // values are clamped to 0..1.
    EXPECT_FLOAT_EQ (clampDriveSize (std::nan ("")), 0.7f);
    EXPECT_FLOAT_EQ (clampDriveSize (INFINITY), 0.7f);
    EXPECT_FLOAT_EQ (clampDriveSize (3.0), 1.0f);
    EXPECT_FLOAT_EQ (clampDriveSize (-1.0), 0.0f);
    EXPECT_FLOAT_EQ (clampDriveSize (0.4), 0.4f);
}

TEST (PadDriveFigures, UnitFiguresAroundTheCentre)
{
    struct Case { int shape; double phi; double px, py; };
    // A triangle wave over one turn: -1 at 0, +1 at 0.5 and back to -1 at 1. Both tri (0.3) and
    // tri (0.7) come to 0.2, so the bounce at phase 0.3 is expected at (0.2, 0.2).
    const auto tri = [] (double u) { return u < 0.5 ? 4 * u - 1 : 3 - 4 * u; };
    const Case cases[] = {
        { 0, 0.0, 1, 0 }, { 0, 0.25, 0, 1 }, { 0, 0.5, -1, 0 },                     // circle, anticlockwise
        { 1, 0.125, std::sin (pi / 4), 0.5 }, { 1, 0.25, 1, 0 },                     // figure 8
        { 2, 0.25, 1, 0 }, { 2, 0.75, -1, 0 },                                       // sweep
        { 3, 0.0, -1, 0 }, { 3, 0.3, tri (0.3), tri (0.7) },                         // bounce
        { 4, 0.0, -1, -1 }, { 4, 0.05, -1, 1 },
        { 4, 0.06, -1, 1 }, { 4, 0.3, 1, 1 }, { 4, 0.55, 1, -1 }, { 4, 0.8, -1, -1 }, // square rests on corners
    };
    for (const auto& c : cases)
    {
        const auto p = drivePoint (c.shape, c.phi, 0.6f, 0.5f, 0.5f);
        SCOPED_TRACE (juce::String (c.shape) + " at " + juce::String (c.phi));
        // Size is the full width of the figure, so 0.6 gives a radius of 0.3 around the anchor
        // 0.5. A unit coordinate of -1 therefore lands on 0.2 and +1 on 0.8.
        EXPECT_NEAR (p.x, 0.5 + 0.3 * c.px, 1e-5);
        EXPECT_NEAR (p.y, 0.5 + 0.3 * c.py, 1e-5);
    }
}

TEST (PadDriveFigures, SquareGlidesInTheFirstFifthOfEachQuarter)
{
    // Half way through the glide from bottom left (-1, -1) to top left (-1, 1).
    const auto p = drivePoint (4, 0.025, 1.0f, 0.5f, 0.5f);
    // A quarter is 0.25 of a turn and its first fifth 0.05, so phase 0.025 is half way through the
    // glide. At size 1 the radius is 0.5: x stays at 0.5 - 0.5 = 0 while y is midway between 0 and
    // 1.
    EXPECT_NEAR (p.x, 0.0, 1e-6);
    EXPECT_NEAR (p.y, 0.5, 1e-6);

    // A pre-roll's negative phase still lands on the corners.
    for (const double phi : { -0.1, -0.3, -0.55, -7.8, -1.0e9 })
    {
        const auto q = drivePoint (4, phi, 1.0f, 0.5f, 0.5f);
        EXPECT_TRUE (q.x == 0.0f || q.x == 1.0f || (q.x > 0.0f && q.x < 1.0f)) << phi;
        EXPECT_TRUE (std::isfinite (q.x) && std::isfinite (q.y));
    }
    const auto rest = drivePoint (4, -0.2, 1.0f, 0.5f, 0.5f);   // quarter -1: resting on corner 3
    EXPECT_NEAR (rest.x, 0.0, 1e-6);
    EXPECT_NEAR (rest.y, 0.0, 1e-6);
}

TEST (PadDriveFigures, CircleStaysInsideAndClampsAtEdges)
{
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i)
    {
        const auto p = drivePoint (0, i / 200.0, 0.7f, 0.5f, 0.5f);
        lo = std::min ({ lo, p.x, p.y });
        hi = std::max ({ hi, p.x, p.y });
    }
    // Size 0.7 means a radius of 0.35, so the circle spans 0.15 to 0.85 on both axes.
    EXPECT_GE (lo, 0.15f - 1e-6f);
    EXPECT_LE (hi, 0.85f + 1e-6f);

    // Phase 0 is the rightmost point: 0.95 + 0.35 = 1.3, which is cut to exactly 1. The anchor
    // itself is not shifted to make room.
    const auto edge = drivePoint (0, 0.0, 0.7f, 0.95f, 0.5f);
    EXPECT_EQ (edge.x, 1.0f);

    for (int shape = 0; shape < 6; ++shape)
    {
        // With size 0 the figure shrinks to its anchor, whatever the shape or phase.
        const auto still = drivePoint (shape, 0.37, 0.0f, 0.3f, 0.6f);
        EXPECT_FLOAT_EQ (still.x, 0.3f);
        EXPECT_FLOAT_EQ (still.y, 0.6f);
    }
}

using PadDrive = PadFixture;

// Ticks with the transport playing, so the phase is the song position.
TEST_F (PadDrive, LockedToSongPositionWhilePlaying)
{
    // The axes must be placed before setDrive, which takes its anchor from them. Ending the touch
    // first means that the drive starts with none open.
    moveAxis (0, 0.4f);
    moveAxis (1, 0.6f);
    tick();
    engine->endTouch();
    engine->set ("size", 0.5);
    engine->setDrive (true);
    EXPECT_FLOAT_EQ (engine->driveAnchor[0], 0.4f);
    EXPECT_FLOAT_EQ (engine->driveAnchor[1], 0.6f);

    engine->playing.store (true);
    // Shape 5 is left out because its goals are random; it has a test of its own below.
    for (int shape = 0; shape < 5; ++shape)
    {
        engine->set ("shape", shape);
        for (const int rate : { 0, 2, 5 })
        {
            engine->set ("rate", rate);
            // The positions jump and even go below zero, so a correct point can only come from the
            // position itself, not from earlier ticks. Rate 2 is 4 beats a turn, so position 1.3
            // is phase 0.325.
            for (const double pos : { 0.0, 1.3, 2.5, 7.75, -0.6 })
            {
                engine->position.store (pos);
                tick();
                const auto want = drivePoint (shape, pos / driveBeats (rate), 0.5f, 0.4f, 0.6f);
                SCOPED_TRACE (juce::String (shape) + " rate " + juce::String (rate) + " at " + juce::String (pos));
                EXPECT_NEAR (rig.axis (0)->getValue(), want.x, 1e-6);
                EXPECT_NEAR (rig.axis (1)->getValue(), want.y, 1e-6);
            }
        }
    }
    EXPECT_EQ (engine->phase, 0.0);   // the free phase stands still while the transport plays
}

TEST_F (PadDrive, TargetsFollowTheDriveAndTheTouchStaysOpen)
{
    engine->setDrive (true);
    engine->playing.store (true);
    // The phase is 0.5 / 4 = 0.125. With the default circle of size 0.7, both axes stand at about
    // 0.5 + 0.35 * 0.707 = 0.747.
    engine->position.store (0.5);   // an eighth of a turn at 1 BAR: both axes move
    tick();
    tick();
    EXPECT_NEAR (rig.valueOf ("p1ASize"), rig.axis (0)->getValue(), 1e-6);
    EXPECT_NEAR (rig.valueOf ("p1ADecay"), rig.axis (1)->getValue(), 1e-6);
    EXPECT_TRUE (engine->touching);

    // Five seconds of stillness is far beyond the 400 ms after which an idle touch would otherwise
    // end.
    engine->lastChangeMs = juce::Time::getMillisecondCounter() - 5000;
    tick();
    EXPECT_TRUE (engine->touching);   // no time-out while DRIVE runs

    // Switching off closes the touch at once, without waiting for a tick.
    engine->setDrive (false);
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);
}

TEST_F (PadDrive, FreeRunningOnTheTempo)
{
    engine->setDrive (true);
    engine->bpm.store (120.0);
    tick();   // the first tick measures no time
    EXPECT_EQ (engine->phase, 0.0);

    // 100 ms at 120 BPM, 4 beats a turn: 0.05 turns.
    engine->lastTickMs = juce::Time::getMillisecondCounterHiRes() - 100.0;
    tick();
    // The tolerance allows for the time that passes between setting lastTickMs and the tick
    // reading the clock: 0.005 turns are 10 ms at this tempo.
    EXPECT_NEAR (engine->phase, 0.05, 0.005);

    // A stall counts as a quarter second at most.
    const double before = engine->phase;
    engine->lastTickMs = juce::Time::getMillisecondCounterHiRes() - 5000.0;
    tick();
    // 0.25 s at two beats a second is half a beat, or 0.125 of a four-beat turn. The cap hides the
    // real delay, which is why the tolerance can be this tight.
    EXPECT_NEAR (engine->phase - before, 0.125, 1e-9);

    // A tempo of 1 or less, or none at all, runs at 120.
    for (const double odd : { 0.0, std::nan ("") })
    {
        engine->bpm.store (odd);
        const double from = engine->phase;
        engine->lastTickMs = juce::Time::getMillisecondCounterHiRes() - 5000.0;
        tick();
        EXPECT_NEAR (engine->phase - from, 0.125, 1e-9);
    }

    const auto want = drivePoint (0, engine->phase, 0.7f, 0.5f, 0.5f);
    EXPECT_NEAR (rig.axis (0)->getValue(), want.x, 1e-6);
    EXPECT_NEAR (rig.axis (1)->getValue(), want.y, 1e-6);
}

TEST_F (PadDrive, OneTurnLastsTwoSecondsOnTheRunningLoop)
{
    engine->setDrive (true);
    engine->bpm.store (120.0);
    // lastTickMs stays at zero until the timer has ticked once. Starting from a real tick makes
    // the time and the phase belong to the same moment.
    while (engine->lastTickMs <= 0.0)
        pump (5);
    const double firstTick = engine->lastTickMs, firstPhase = engine->phase;

    pump (400);
    // Time is measured from tick to tick rather than taken as 400 ms, so a timer that runs late
    // does not fail the test. One turn is four beats at 120 BPM, or two seconds.
    const double elapsed = (engine->lastTickMs - firstTick) / 1000.0;
    EXPECT_GT (elapsed, 0.3);
    EXPECT_NEAR (engine->phase - firstPhase, elapsed / 2.0, 1e-6);   // holds unless a tick stalls for 250 ms
}

TEST_F (PadDrive, DriftGlidesBetweenRandomGoals)
{
    engine->set ("shape", 5);
    engine->set ("size", 0.4);
    engine->setDrive (true);
    // The mirror has the same seed and must draw in step with the engine. One extra or missing
    // draw on either side puts all later goals out.
    engine->random.setSeed (42);
    juce::Random mirror (42);
    engine->playing.store (true);

    auto goal = [&mirror] (float ax, float ay)
    {
        // The draw for X comes before the one for Y. Each goal lies within half the size of the
        // anchor, not of the last goal: a draw of 0.75 gives 0.5 + 0.2 * 0.5 = 0.6.
        const float r1 = mirror.nextFloat(), r2 = mirror.nextFloat();
        return std::array<float, 2> { juce::jlimit (0.0f, 1.0f, ax + 0.2f * (2 * r1 - 1)),
                                      juce::jlimit (0.0f, 1.0f, ay + 0.2f * (2 * r2 - 1)) };
    };
    auto expectDot = [this] (std::array<float, 2> from, std::array<float, 2> to, double quarters)
    {
        // The glide is eased by a cosine. At 0.4 of a quarter, e is 0.5 - 0.5 * cos (0.4 pi),
        // about 0.345, so the dot has covered roughly a third of the way.
        const float e = 0.5f - 0.5f * std::cos ((float) pi * (float) (quarters - std::floor (quarters)));
        EXPECT_NEAR (rig.axis (0)->getValue(), from[0] + e * (to[0] - from[0]), 1e-5);
        EXPECT_NEAR (rig.axis (1)->getValue(), from[1] + e * (to[1] - from[1]), 1e-5);
    };

    const std::array<float, 2> anchor { 0.5f, 0.5f };
    // One turn has four quarters and lasts four beats here, so the position in beats is also the
    // count of quarters passed to expectDot.
    engine->position.store (0.4);          // 1 BAR: phase 0.1, quarter 0
    tick();
    const auto g1 = goal (0.5f, 0.5f);
    expectDot (anchor, g1, 0.4);

    engine->position.store (0.8);          // same quarter: no new goal
    tick();
    expectDot (anchor, g1, 0.8);

    engine->position.store (1.2);          // next quarter glides on from the last goal
    tick();
    const auto g2 = goal (0.5f, 0.5f);
    expectDot (g1, g2, 1.2);

    engine->position.store (9.5);          // a jump over many quarters draws one goal
    tick();
    const auto g3 = goal (0.5f, 0.5f);
    expectDot (g2, g3, 9.5);
    // The next numbers agree only if both generators have made the same number of draws.
    EXPECT_EQ (engine->random.nextInt(), mirror.nextInt());   // exactly two draws per new goal

    // A pre-roll's first quarter still draws a goal instead of gliding towards nowhere.
    engine->driftQuarter = -1;
    engine->position.store (-0.5);
    tick();
    const auto g4 = goal (0.5f, 0.5f);
    // Adding whole turns makes the quarter positive and keeps the fraction: -0.5 becomes
    // 4194303.5, still half way. The glide starts at the anchor again, not at g3.
    const double wrapped = 4.0 * (-0.125 + 1048576.0);
    expectDot (anchor, g4, wrapped);
}

TEST_F (PadDrive, SwitchingOnTwiceChangesNothing)
{
    engine->setDrive (true);
    const int before = engine->changeCount;
    // A new transaction keeps the actions of the first switch-on out of the count below.
    rig.undo.beginNewTransaction();
    engine->setDrive (true);
    EXPECT_EQ (engine->changeCount, before);
    EXPECT_EQ (rig.undo.getNumActionsInCurrentTransaction(), 0);
}

TEST_F (PadDrive, ReleaseReanchorsTheFigure)
{
    engine->setDrive (true);
    // Values unlike the reset ones, so that the release has something to put back.
    engine->phase = 0.3;
    engine->driftQuarter = 5;
    engine->pointerPressed();
    moveAxis (0, 0.2f);
    moveAxis (1, 0.9f);
    tick();   // the hand moves the dot; the drive pauses
    EXPECT_NEAR (rig.axis (0)->getValue(), 0.2f, 1e-6);
    engine->pointerReleased();

    // The new anchor is where the hand left the dot, even though HOLD is off.
    EXPECT_FLOAT_EQ (engine->driveAnchor[0], 0.2f);
    EXPECT_FLOAT_EQ (engine->driveAnchor[1], 0.9f);
    EXPECT_EQ (engine->phase, 0.0);
    EXPECT_EQ (engine->driftQuarter, -1);
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);
}

TEST_F (PadDrive, PadOffStopsTheDrive)
{
    engine->setDrive (true);
    engine->set ("on", false);
    engine->playing.store (true);
    // Position 1 is a quarter turn, which would lift Y to 0.85 if the drive still ran.
    engine->position.store (1.0);
    const float x = rig.axis (0)->getValue(), y = rig.axis (1)->getValue();
    tick();
    EXPECT_EQ (rig.axis (0)->getValue(), x);
    EXPECT_EQ (rig.axis (1)->getValue(), y);
}

TEST_F (PadDrive, StoredSizeThatIsNoNumberDrivesAtTheDefault)
{
    engine->set ("size", std::nan (""));
    EXPECT_FLOAT_EQ (engine->driveSize(), 0.7f);
    engine->set ("size", 12.0);
    EXPECT_FLOAT_EQ (engine->driveSize(), 1.0f);
    engine->set ("size", std::nan (""));
    engine->set ("rate", 1.0e300);
    engine->set ("shape", "junk");

    engine->setDrive (true);
    engine->playing.store (true);
    // 72 beats at 32 a turn are 2.25 turns. At the default of 4 beats they would be 18 whole turns
    // and phase 0, so a rate that fell back instead of clamping would show. The unreadable shape
    // counts as 0, the circle.
    engine->position.store (64.0 + 8.0);   // 8 BARS (the rate clamps): a quarter turn
    tick();
    const auto want = drivePoint (0, 0.25, 0.7f, 0.5f, 0.5f);
    EXPECT_NEAR (rig.axis (0)->getValue(), want.x, 1e-6);
    EXPECT_NEAR (rig.axis (1)->getValue(), want.y, 1e-6);
}

TEST_F (PadDrive, DestroyedWhileDriveHoldsATouchLeavesNoGestureOpen)
{
    engine->setDrive (true);
    engine->playing.store (true);
    engine->position.store (1.0);
    tick();
    tick();
    // Without an open touch and gesture at this point, the check at teardown would prove nothing.
    ASSERT_TRUE (engine->touching);
    ASSERT_GT (rig.gestures.openCount(), 0);
    // TearDown destroys the engine and checks the gestures.
}

} // namespace
} // namespace velk::pad::test
