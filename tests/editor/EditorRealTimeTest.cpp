// The editor's live views beside a running audio thread: the timer, the bench's paints (which copy the
// meters), its strikes and the drawer's auditions all touch the engines' locks while processBlock
// runs on another thread. That thread allocates nothing and never waits for the message thread.

#include <atomic>
#include <thread>

#include "EditorRig.h"
#include "support/AllocationCounter.h"

using velk::test::EditorRig;
using velk::test::Pointer;

TEST (EditorRealTime, ViewsAndStrikesBesideTheAudioThread)
{
    ASSERT_TRUE (velk::test::countsPlainMalloc());
    EditorRig rig;
    auto& p = rig.p();
    auto& e = rig.e();
    auto& bench = e.bench.benchView;
    auto& drawer = e.parts.drawerView;
    p.setPlaying (true);

    std::atomic<bool> stop { false };
    std::atomic<long long> allocations { 0 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int warm = 0; warm < 16; ++warm)   // storage a first block may grow is grown here, uncounted
            p.processBlock (buffer, midi);
        while (! stop.load())
        {
            const velk::test::NoAllocationScope scope;
            p.processBlock (buffer, midi);
            allocations += scope.allocations();
            ++blocks;
        }
    });

    int row = -1;
    for (int i = 0; i < (int) drawer.rows.size() && row < 0; ++i)
        if (! drawer.rows[(size_t) i].header)
            row = i;
    Pointer pointer (e);
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    for (int i = 0; i < 300; ++i)
    {
        e.timerCallback();
        bench.mouseDown (pointer.event (bench, { 150.0f + (float) (i % 200), 40.0f + (float) (i % 170) }, press));
        bench.mouseUp (pointer.event (bench, { 150.0f, 40.0f }, press));
        drawer.listBoxItemClicked (row + i % 3, pointer.event (drawer, { 10.0f, 10.0f }, press));
        if (i % 20 == 0)
            bench.createComponentSnapshot (bench.getLocalBounds(), true, 1.0f);
        juce::Thread::sleep (i % 4 == 0 ? 1 : 0);
    }

    // Held by the message thread for as long as it likes, the hand-over and meter locks only delay what
    // waits in them: the blocks go on.
    {
        const int before = blocks.load();
        const juce::SpinLock::ScopedLockType inboxA (inside (p).engineA.inboxLock), viewA (inside (p).engineA.viewLock),
            inboxB (inside (p).engineB.inboxLock), viewB (inside (p).engineB.viewLock);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (blocks.load() < before + 20 && juce::Time::getMillisecondCounterHiRes() - start < 20000.0)
            juce::Thread::sleep (1);
        EXPECT_GE (blocks.load(), before + 20);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (allocations.load(), 0);
}
