/*
 * Checks how the engine carries moves of the four pad axes over to target parameters, either one
 * target per axis or four corners blended by X and Y. Most tests move an axis, call tick() by hand
 * and read the target back; those about timing let the real timer run with pump or pumpUntil. The
 * first tick that sees a move opens a touch, which stores each target's start value and begins a
 * gesture on it. The tests then close the touch by release, time-out, template or replaced state,
 * and check that no gesture stays open. They watch changeCount to see that a change was announced.
 */
#include <atomic>
#include <thread>

#include "PadTestRig.h"
#include "support/MessagePump.h"

namespace velk::pad::test
{
namespace
{

using PadEngine = PadFixture;

TEST_F (PadEngine, FreshStateGetsTheFirstTemplateWithoutUndo)
{
    EXPECT_EQ (engine->templateName(), "THE BODY");
    EXPECT_FALSE (engine->isCorners());
    // indexOf gives a parameter's place in the engine's list, and -1 stands for no target. A
    // template made of axes leaves the corners at -1.
    EXPECT_EQ (engine->axisTarget (0), indexOf ("p1ASize"));
    EXPECT_EQ (engine->axisTarget (3), indexOf ("p1ABright"));
    EXPECT_EQ (engine->cornerTarget (0), -1);
    // The start-up template is written outside the undo history, so a user's first undo cannot
    // strip the pad of its targets.
    EXPECT_FALSE (rig.undo.canUndo());

    // Defaults of a fresh PAD child.
    EXPECT_TRUE (engine->isOn());
    EXPECT_FALSE (engine->isHold());
    EXPECT_FALSE (engine->isDriveOn());
    EXPECT_EQ (engine->driveRate(), 2);
    EXPECT_EQ (engine->driveShape(), 0);
    EXPECT_FLOAT_EQ (engine->driveSize(), 0.7f);
    // If PAD were missing, getChildWithName would return an invalid tree whose parent is not the
    // state. The line therefore also proves that the child exists inside the saved state.
    EXPECT_EQ (rig.state.state.getChildWithName ("PAD").getParent(), rig.state.state);
}

TEST_F (PadEngine, PresentButEmptyTargetIsLeftAlone)
{
    // The engine goes first so that it does not react while its PAD child is swapped.
    engine.reset();
    rig.state.state.removeChild (rig.state.state.getChildWithName ("PAD"), nullptr);
    juce::ValueTree pad ("PAD");
    pad.setProperty ("t0", "", nullptr);
    rig.state.state.appendChild (pad, nullptr);

    makeEngine();
    tick();
    // The mere presence of t0, even empty, marks the pad as set up. A pad whose targets were all
    // cleared thus stays cleared instead of getting the first template again.
    EXPECT_EQ (engine->templateName(), "");
    EXPECT_EQ (engine->axisTarget (0), -1);
    EXPECT_EQ (engine->axisTarget (1), -1);
}

TEST_F (PadEngine, AxesMoveTheirTargets)
{
    const int before = engine->changeCount;
    moveAxis (0, 0.8f);
    moveAxis (1, 0.3f);
    moveAxis (3, 0.6f);
    tick();

    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.8f, 1e-6);
    EXPECT_NEAR (rig.valueOf ("p1ADecay"), 0.3f, 1e-6);
    EXPECT_NEAR (rig.valueOf ("p1ABright"), 0.6f, 1e-6);
    EXPECT_GT (engine->changeCount, before);
    EXPECT_TRUE (engine->touching);
    // A touch covers the targets of all four axes, including Z, which did not move here.
    ASSERT_EQ (engine->touched.size(), 4u);
    EXPECT_EQ (rig.gestures.openCount(), 4);

    // Each touched target remembers where it started.
    EXPECT_EQ (engine->touched[0].first, indexOf ("p1ASize"));
    // The stored start is normalised, while 1.0 is the parameter's plain default, hence the
    // conversion.
    EXPECT_NEAR (engine->touched[0].second,
                 rig.state.getParameter ("p1ASize")->convertTo0to1 (1.0f), 1e-6);
}

TEST_F (PadEngine, ChangeOfAMillionthOrLessMovesNothing)
{
    // The axis rests at 0.5, so this is a move of half a millionth: large enough to change the
    // float, too small to count as a move.
    moveAxis (0, 0.5f + 0.5e-6f);
    const int before = engine->changeCount;
    const float size = rig.valueOf ("p1ASize");
    tick();

    EXPECT_EQ (engine->changeCount, before);
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
}

TEST_F (PadEngine, TwoAxesOnOneTargetLeaveTheLaterAxisValue)
{
    // X and Y now share a target. The axes are applied in order, so Y's 0.2 overwrites X's 0.9.
    engine->set ("t1", "p1ASize");
    moveAxis (0, 0.9f);
    moveAxis (1, 0.2f);
    tick();
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.2f, 1e-6);
    // The shared target is listed once. Two entries would begin two gestures on one parameter.
    ASSERT_EQ (engine->touched.size(), 3u);   // one entry per distinct target
}

TEST_F (PadEngine, PadOffCountsButMovesNothing)
{
    engine->set ("on", false);
    // An arbitrary mark: a tick that took the move for a touch would overwrite it.
    engine->lastChangeMs = 7;
    const float size = rig.valueOf ("p1ASize");
    const int before = engine->changeCount;

    moveAxis (0, 0.9f);
    tick();
    // The move is still counted while the pad is off, so a view that watches changeCount can
    // follow the dot.
    EXPECT_EQ (engine->changeCount, before + 1);
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (engine->lastChangeMs, 7u);

    engine->pointerPressed();
    // A press is ignored as well, so no gesture begins that a later release would have to end.
    EXPECT_FALSE (engine->mouseHeld);
}

// Another thread moves an axis in short bursts while the message thread ticks without pause. After each
// burst one more tick must bring the target to the burst's last value: a move that lands while a tick is
// between taking the news and reading the axis must not be lost.
TEST_F (PadEngine, AxisSetOnAnotherThreadReachesTheTarget)
{
    constexpr int rounds = 50000, burst = 3;
    // Neighbouring moves differ by at least 0.8 / 997, about 0.0008. That is far above the
    // tolerance of 0.00001 below, so a target stuck at the move before the last is noticed.
    const auto valueOfMove = [] (int move) { return 0.1f + 0.8f * (float) (move % 997) / 997.0f; };

    // The two counters hand each round back and forth. They start at -1 so that round 0 does not
    // look started or finished before it is.
    std::atomic<int> started { -1 }, finished { -1 };
    std::thread audio ([&]
    {
        for (int r = 0; r < rounds; ++r)
        {
            while (started.load (std::memory_order_acquire) < r)
                std::this_thread::yield();
            for (int j = 0; j < burst; ++j)
                moveAxis (0, valueOfMove (r * burst + j));
            // Released after the last move of the burst. Once the other thread reads this value
            // with acquire, the burst's moves are visible to it.
            finished.store (r, std::memory_order_release);
        }
    });

    int lost = 0, ticksDuringBursts = 0;
    for (int r = 0; r < rounds; ++r)
    {
        started.store (r, std::memory_order_release);
        while (finished.load (std::memory_order_acquire) < r)
        {
            // These ticks overlap the burst and are the race being tested. Without them the moves
            // would simply wait for the tick after the burst.
            tick();
            ++ticksDuringBursts;
        }
        // Exactly one tick follows the burst. Further ticks could hide a move that was picked up
        // late.
        tick();
        if (std::abs (rig.valueOf ("p1ASize") - valueOfMove (r * burst + burst - 1)) > 1.0e-5f)
            ++lost;
    }
    audio.join();

    EXPECT_EQ (lost, 0) << "of " << rounds << " bursts";
    // Guards against a run in which no tick ever fell into a burst, which would pass without
    // testing the race.
    EXPECT_GT (ticksDuringBursts, 0);
}

// CORNERS: the FOUR OBJECTS corners pull size up (top left), material up (top right),
// decay down (bottom left) and brightness up (bottom right), each from its start value.
TEST_F (PadEngine, CornersBlendFromStartValuesTowardsTheirGoals)
{
    engine->applyTemplate (builtIn ("FOUR OBJECTS"), true);

    struct Case { float x, y; };
    // The middle comes third because the axes start there: as the first case it would be no move
    // at all.
    for (const auto c : { Case { 0.0f, 1.0f }, Case { 1.0f, 0.0f }, Case { 0.5f, 0.5f }, Case { 0.2f, 0.7f } })
    {
        // Read anew for each case, since every touch blends from the values it finds when it
        // opens.
        const float size0 = rig.valueOf ("p1ASize"), material0 = rig.valueOf ("p1AMaterial");
        const float decay0 = rig.valueOf ("p1ADecay"), bright0 = rig.valueOf ("p1ABright");

        moveAxis (0, c.x);
        moveAxis (1, c.y);
        tick();

        // The weights are the dot's share of each corner and add up to 1. At (0.2, 0.7) they are
        // 0.56, 0.14, 0.24 and 0.06. A corner pulling up aims at 1 and one pulling down at 0, so
        // decay ends at decay0 * (1 - 0.24).
        const float w0 = (1 - c.x) * c.y, w1 = c.x * c.y, w2 = (1 - c.x) * (1 - c.y), w3 = c.x * (1 - c.y);
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        EXPECT_NEAR (rig.valueOf ("p1ASize"), size0 + (1 - size0) * w0, 1e-5);
        EXPECT_NEAR (rig.valueOf ("p1AMaterial"), material0 + (1 - material0) * w1, 1e-5);
        EXPECT_NEAR (rig.valueOf ("p1ADecay"), decay0 + (0 - decay0) * w2, 1e-5);
        EXPECT_NEAR (rig.valueOf ("p1ABright"), bright0 + (1 - bright0) * w3, 1e-5);

        // Back to the start values before the next case, as a released touch without HOLD would.
        engine->endTouch();
    }
}

TEST_F (PadEngine, SharedCornerTargetTakesTheSumOfItsPulls)
{
    engine->applyTemplate (builtIn ("FOUR OBJECTS"), true);
    engine->set ("c1", "p1ASize");   // corners 0 and 1 both pull size up
    engine->set ("c2", "");
    engine->set ("c3", "");
    auto* size = rig.state.getParameter ("p1ASize");
    size->setValueNotifyingHost (0.2f);

    // On the top edge the two upper weights are 1 - x and x, which always add up to 1. At x 0.3
    // the size is 0.2 + 0.8 * 0.7 + 0.8 * 0.3 = 1.
    for (const float x : { 0.0f, 0.3f, 1.0f })
    {
        moveAxis (0, x);
        moveAxis (1, 1.0f);
        tick();
        EXPECT_NEAR (size->getValue(), 1.0f, 1e-5) << "top edge at x " << x;
    }
    moveAxis (1, 0.0f);
    tick();
    // On the bottom edge both pulls are zero and the size is back at its start. This holds because
    // the blend works from the value stored when the touch opened; working from the current value
    // would leave it at 1.
    EXPECT_NEAR (size->getValue(), 0.2f, 1e-5);
}

TEST_F (PadEngine, CornersWithoutTargetsAndZWMoveNothing)
{
    engine->applyTemplate (builtIn ("FOUR OBJECTS"), true);
    const float size = rig.valueOf ("p1ASize");

    // Z and W do not blend corners.
    moveAxis (2, 0.9f);
    moveAxis (3, 0.9f);
    tick();
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);

    for (int i = 0; i < 4; ++i)
        engine->set ("c" + juce::String (i), "");
    // With no corner assigned, X still moves the dot and is counted, but there is nothing to
    // write.
    const int before = engine->changeCount;
    moveAxis (0, 0.1f);
    tick();
    EXPECT_GT (engine->changeCount, before);
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
}

TEST_F (PadEngine, TouchEndsOnlyAfterMoreThan400MsOfStillness)
{
    moveAxis (0, 0.9f);
    tick();
    ASSERT_TRUE (engine->touching);

    // Setting the time of the last change back stands in for waiting. 399 ms and 401 ms lie on
    // either side of the limit.
    engine->lastChangeMs = juce::Time::getMillisecondCounter() - 399;
    tick();
    EXPECT_TRUE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 4);

    engine->lastChangeMs = juce::Time::getMillisecondCounter() - 401;
    const int before = engine->changeCount;
    tick();
    EXPECT_FALSE (engine->touching);
    EXPECT_TRUE (engine->touched.empty());
    // The end of a touch counts as one change, so a view learns of it although no value moved.
    EXPECT_EQ (engine->changeCount, before + 1);
    EXPECT_EQ (rig.gestures.openCount(), 0);
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.9f, 1e-6);   // the targets stay
}

TEST_F (PadEngine, TouchFromAutomationEndsByItselfOnTheRunningLoop)
{
    moveAxis (0, 0.7f);
    pump (50);
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.7f, 1e-6);
    // On a slow machine the touch may already be over after this pump. In that case the four
    // gestures it began prove that it was there.
    EXPECT_TRUE (engine->touching || rig.gestures.begun == 4);

    // The loop ends an idle touch by itself; a loaded machine runs its timer late, so wait for it.
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return ! engine->touching; }));
    EXPECT_EQ (rig.gestures.openCount(), 0);
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.7f, 1e-6);
}

TEST_F (PadEngine, HeldPointerKeepsTheTouchOpen)
{
    // A press opens the touch before anything has moved. It also begins gestures on the axes
    // themselves, so a host can record the hand's movement.
    engine->pointerPressed();
    EXPECT_TRUE (engine->mouseHeld);
    EXPECT_TRUE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 4 + 4);   // targets and the four axes

    moveAxis (0, 0.9f);
    tick();
    // Stillness does not end the touch while the pointer is down, however long it lasts.
    engine->lastChangeMs = juce::Time::getMillisecondCounter() - 5000;
    tick();
    EXPECT_TRUE (engine->touching);

    engine->pointerPressed();   // a second press begins nothing twice
    engine->pointerReleased();
    EXPECT_FALSE (engine->mouseHeld);
    // The count is zero only if the second press added no gestures, since a single release has to
    // end them all.
    EXPECT_EQ (rig.gestures.openCount(), 0);
}

TEST_F (PadEngine, ReleaseWithoutHoldReturnsTargetsAndDot)
{
    // Puts the dot away from the centre and closes that touch. The return after the next touch can
    // then be told from a jump to the centre.
    moveAxis (0, 0.3f);
    moveAxis (1, 0.6f);
    moveAxis (2, 0.1f);
    tick();
    engine->endTouch();

    const float size = rig.valueOf ("p1ASize"), decay = rig.valueOf ("p1ADecay");
    const float material = rig.valueOf ("p1AMaterial");

    engine->pointerPressed();
    moveAxis (0, 0.9f);
    moveAxis (1, 0.1f);
    moveAxis (2, 0.8f);
    tick();
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.9f, 1e-6);

    engine->pointerReleased();
    // Compared exactly, because the release writes back the stored start values rather than
    // computing new ones.
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
    EXPECT_EQ (rig.valueOf ("p1ADecay"), decay);
    EXPECT_EQ (rig.valueOf ("p1AMaterial"), material);
    EXPECT_NEAR (rig.axis (0)->getValue(), 0.3f, 1e-6);   // where the touch began, not the centre
    EXPECT_NEAR (rig.axis (1)->getValue(), 0.6f, 1e-6);
    // Only X and Y return. Z keeps its new position even though its target, the material, has gone
    // back.
    EXPECT_NEAR (rig.axis (2)->getValue(), 0.8f, 1e-6);   // Z stays
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);

    // The release moved X and Y itself. The next tick must not take that for a new move, or it
    // would write the targets again and open another touch.
    const int before = engine->changeCount;
    tick();
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
    EXPECT_EQ (engine->changeCount, before);
    EXPECT_FALSE (engine->touching);
}

TEST_F (PadEngine, ReleaseWithHoldKeepsTargets)
{
    // HOLD is read at the release: the targets and the dot then stay where the hand left them, and
    // only the gestures are closed.
    engine->set ("hold", true);
    engine->pointerPressed();
    moveAxis (0, 0.9f);
    moveAxis (1, 0.1f);
    tick();
    engine->pointerReleased();

    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.9f, 1e-6);
    EXPECT_NEAR (rig.valueOf ("p1ADecay"), 0.1f, 1e-6);
    EXPECT_NEAR (rig.axis (0)->getValue(), 0.9f, 1e-6);
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);
}

TEST_F (PadEngine, ReplacedStateDropsTheTouchAndNothingJumps)
{
    moveAxis (0, 0.9f);
    tick();
    ASSERT_TRUE (engine->touching);

    // A saved state with other axis and target values and another pad setup.
    auto saved = rig.state.copyState();
    // The parameter state keeps one child per parameter with an id and a value. The value is in
    // plain units, so 3.0 for the size is not a normalised number.
    auto setParam = [&saved] (const juce::String& id, float value)
    {
        for (auto child : saved)
            if (child.getProperty ("id") == id)
                child.setProperty ("value", value, nullptr);
    };
    setParam ("padX", 0.2f);
    setParam ("padY", 0.7f);
    setParam ("p1ASize", 3.0f);
    saved.getChildWithName ("PAD").setProperty ("hold", true, nullptr);

    const int before = engine->changeCount;
    rig.state.replaceState (saved);
    // The swap is counted at once, before any tick, so a view can refresh straight away.
    EXPECT_GT (engine->changeCount, before);
    const float size = rig.valueOf ("p1ASize");
    EXPECT_NEAR (size, rig.state.getParameter ("p1ASize")->convertTo0to1 (3.0f), 1e-6);

    tick();
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);
    // The axis went from 0.9 to 0.2 with the load. Taken for a move, that would overwrite the
    // loaded size with 0.2.
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
    // The tick adopts the loaded axis values as its last known ones and as the drive's anchor. The
    // next tick then finds no difference, and a drive circles the loaded point.
    EXPECT_NEAR (engine->lastValues[0], 0.2f, 1e-6);
    EXPECT_NEAR (engine->driveAnchor[0], 0.2f, 1e-6);
    EXPECT_NEAR (engine->driveAnchor[1], 0.7f, 1e-6);
    EXPECT_TRUE (engine->isHold());

    tick();
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.valueOf ("p1ASize"), size);
}

TEST_F (PadEngine, ReplacedStateWithoutPadChildGetsTheFirstTemplate)
{
    engine->applyTemplate (builtIn ("DROP OUT"), false);
    // A state that carries no PAD child at all, unlike one with an empty t0, counts as not set up.
    juce::ValueTree bare ("VELK_MORVAST");
    rig.state.replaceState (bare);
    tick();
    EXPECT_EQ (engine->templateName(), "THE BODY");
    EXPECT_FALSE (engine->isCorners());
    EXPECT_FALSE (rig.undo.canUndo());
}

TEST_F (PadEngine, EachChangeIsOneUndoStepAndCounted)
{
    // Each change gets a transaction of its own, so the undo calls below take them back one by one
    // in reverse: DRIVE, TEMPLATE, HOLD.
    rig.undo.beginNewTransaction ("HOLD");
    int before = engine->changeCount;
    engine->set ("hold", true);
    EXPECT_GT (engine->changeCount, before);

    rig.undo.beginNewTransaction ("TEMPLATE");
    before = engine->changeCount;
    engine->applyTemplate (builtIn ("FOUR OBJECTS"), true);
    EXPECT_GT (engine->changeCount, before);
    EXPECT_EQ (engine->templateName(), "FOUR OBJECTS");

    rig.undo.beginNewTransaction ("DRIVE");
    engine->setDrive (true);
    EXPECT_TRUE (engine->isDriveOn());

    before = engine->changeCount;
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_FALSE (engine->isDriveOn());
    EXPECT_GT (engine->changeCount, before);   // the panel sees undo too

    ASSERT_TRUE (rig.undo.undo());   // the whole template in one step
    EXPECT_EQ (engine->templateName(), "THE BODY");
    EXPECT_FALSE (engine->isCorners());
    EXPECT_EQ (engine->axisTarget (0), indexOf ("p1ASize"));
    EXPECT_EQ (engine->cornerTarget (0), -1);
    // Undoing the template leaves HOLD on, because the two were separate steps.
    EXPECT_TRUE (engine->isHold());

    ASSERT_TRUE (rig.undo.undo());
    EXPECT_FALSE (engine->isHold());
    EXPECT_FALSE (rig.undo.canUndo());   // the start-up template left no step

    // Two redos bring back HOLD and then the template; DRIVE stays undone.
    ASSERT_TRUE (rig.undo.redo());
    ASSERT_TRUE (rig.undo.redo());
    EXPECT_EQ (engine->templateName(), "FOUR OBJECTS");
}

TEST_F (PadEngine, TemplateKeepsSwitchesAndEndsTheTouch)
{
    engine->set ("hold", true);
    engine->set ("rate", 4);
    engine->set ("size", 0.3);
    moveAxis (0, 0.9f);
    tick();
    ASSERT_TRUE (engine->touching);

    // Applying a template closes the open touch, whose start values belong to the old targets.
    engine->applyTemplate (builtIn ("FOUR OBJECTS"), false);
    EXPECT_FALSE (engine->touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);

    const auto pad = engine->padTree();
    EXPECT_TRUE ((bool) pad["corners"]);
    const char* corners[] = { "p1ASize", "p1AMaterial", "p1ADecay", "p1ABright" };
    // Only the third corner, the decay, pulls its target down.
    const bool down[] = { false, false, true, false };
    for (int i = 0; i < 4; ++i)
    {
        const auto n = juce::String (i);
        // A corner template empties the axis targets. In the tree, t is an axis target, c a corner
        // target and d the downward pull, each followed by its number.
        EXPECT_EQ (pad["t" + n].toString(), "");
        EXPECT_EQ (pad["c" + n].toString(), corners[i]);
        EXPECT_EQ ((bool) pad["d" + n], down[i]);
        EXPECT_EQ (engine->cornerDown (i), down[i]);
    }
    // HOLD, the rate and the size are the user's own settings and are not part of a template.
    EXPECT_TRUE (engine->isHold());
    EXPECT_EQ (engine->driveRate(), 4);
    EXPECT_FLOAT_EQ (engine->driveSize(), 0.3f);
}

TEST_F (PadEngine, TemplateTargetsThePadCannotMoveAreLeftOut)
{
    engine->applyTemplate (builtIn ("WHERE YOU HIT"), false);
    EXPECT_EQ (engine->axisTarget (3), -1);   // A MODES is an integer parameter
    const float modes = rig.state.getParameter ("p1AModes")->getValue();
    moveAxis (3, 0.2f);
    tick();
    EXPECT_EQ (rig.state.getParameter ("p1AModes")->getValue(), modes);
    // The target that was left out gets no entry, and so no gesture either.
    EXPECT_EQ (engine->touched.size(), 3u);
}

TEST_F (PadEngine, DestroyedWhileAPointerHoldsLeavesNoGestureOpen)
{
    engine->pointerPressed();
    moveAxis (0, 0.6f);
    tick();
    // The teardown check means something only if a gesture is open here.
    ASSERT_GT (rig.gestures.openCount(), 0);
    // TearDown destroys the engine and checks that every gesture was ended.
}

TEST_F (PadEngine, ValueTextAddsTheUnitOnlyWhenMissing)
{
    const int tune = indexOf ("p1Tune");
    const auto text = engine->valueText (tune, 0.75f);
    EXPECT_TRUE (text.endsWith (" st")) << text;
    // Reads the number in front of the unit: a normalised 0.75 of this parameter shows as 12.
    EXPECT_EQ (text.upToFirstOccurrenceOf (" ", false, false).getDoubleValue(), 12.0);

    EXPECT_EQ (engine->valueText (indexOf ("p1Hard"), 0.5f),
               rig.state.getParameter ("p1Hard")->getText (0.5f, 12).trim());
    // -1 and the size of the list are the nearest indexes outside it. Both give an empty text
    // instead of reading past the list.
    EXPECT_EQ (engine->valueText (-1, 0.5f), "");
    EXPECT_EQ (engine->valueText ((int) rig.params.size(), 0.5f), "");

    // A parameter whose text already carries its label, in another case.
    juce::AudioParameterFloat withUnit (juce::ParameterID { "u", 1 }, "U", juce::NormalisableRange<float> (0.0f, 100.0f), 0.0f,
                                        juce::AudioParameterFloatAttributes()
                                            .withLabel ("MS")
                                            .withStringFromValueFunction ([] (float v, int) { return " " + juce::String (juce::roundToInt (v)) + " ms "; }));
    // The list holds a bare pointer to a local parameter, so it is taken out again below before
    // the parameter goes out of scope. Its text is " 50 ms " and its label "MS". The blanks are
    // trimmed and the unit is matched without regard to case, so the result is not "50 ms MS".
    engine->setup.params.push_back (&withUnit);
    EXPECT_EQ (engine->valueText ((int) engine->setup.params.size() - 1, 0.5f), "50 ms");
    engine->setup.params.pop_back();
}


// The tick runs only while something moves or waits: at rest a window or a host with nothing moving
// costs no wake-ups, and every kind of move starts it again.
TEST_F (PadEngine, TheTickSleepsAtRestAndWakesForWhatMoves)
{
    using velk::test::pumpUntil;
    // With nothing to carry over and no touch open, this tick stops the timer.
    tick();
    EXPECT_FALSE (engine->isTimerRunning()) << "a fresh pad with nothing moving";

    // A move on the message thread wakes it; the touch it opens keeps it awake until the touch ends.
    moveAxis (0, 0.7f);
    // Checked without running the message loop: the move itself has started the timer.
    EXPECT_TRUE (engine->isTimerRunning());
    // The timer runs on until the idle touch has timed out, then stops by itself.
    EXPECT_TRUE (pumpUntil ([&] { return ! engine->isTimerRunning(); }));
    EXPECT_FALSE (engine->touching);
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.7f, 1e-6);

    // A move from another thread cannot start a timer: the processor's tick hands it on.
    std::thread ([&] { moveAxis (0, 0.3f); }).join();
    // The thread has been joined, so its move is complete and only waits to be picked up.
    EXPECT_FALSE (engine->isTimerRunning());
    engine->wakeIfWaiting();
    EXPECT_TRUE (engine->isTimerRunning());
    EXPECT_TRUE (pumpUntil ([&] { return ! engine->isTimerRunning(); }));
    EXPECT_NEAR (rig.valueOf ("p1ASize"), 0.3f, 1e-6);
    // The move has been dealt with by now, so a second call must not start the timer for nothing.
    engine->wakeIfWaiting();
    EXPECT_FALSE (engine->isTimerRunning()) << "nothing waits";

    // DRIVE keeps it running for as long as it is on.
    engine->setDrive (true);
    EXPECT_TRUE (engine->isTimerRunning());
    // Long enough for several ticks, none of which may stop the timer although nobody touches the
    // pad.
    pump (100);
    EXPECT_TRUE (engine->isTimerRunning());
    engine->setDrive (false);
    // Once the drive is off, the timer finds nothing left to do and stops.
    EXPECT_TRUE (pumpUntil ([&] { return ! engine->isTimerRunning(); }));
}

} // namespace
} // namespace velk::pad::test
