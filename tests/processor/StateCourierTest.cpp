#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "processor/StateCourier.h"

// The courier between a host's thread and the message thread. The test's main thread is the
// message thread; it runs its loop only where a test says so.

namespace
{
using velk::morvast::StateCourier;

juce::MemoryBlock blockOf (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }
juce::String textOf (const juce::MemoryBlock& block) { return block.toString(); }

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Records what the owner was asked to do, and on which thread.
struct Owner
{
    std::shared_ptr<StateCourier> courier (int timeoutMs)
    {
        return StateCourier::create (
            [this] (const juce::MemoryBlock& block) {
                const std::lock_guard<std::mutex> guard (lock);
                applied.push_back (textOf (block));
                threads.push_back (std::this_thread::get_id());
                current = textOf (block);
            },
            [this] (juce::MemoryBlock& block) {
                const std::lock_guard<std::mutex> guard (lock);
                threads.push_back (std::this_thread::get_id());
                block = blockOf (("MADE FROM " + current).toRawUTF8());
            },
            timeoutMs);
    }

    std::mutex lock;
    std::vector<juce::String> applied;
    std::vector<std::thread::id> threads;
    juce::String current { "START" };
};

// Runs `work` on a thread of its own while the message thread runs its loop, until the work is done.
template <typename Work>
void onHostThreadWhilePumping (Work work)
{
    std::atomic<bool> done { false };
    std::thread host ([&] { work(); done = true; });
    while (! done)
        pump (2);
    host.join();
}
} // namespace

TEST (StateCourier, WorkFromAnotherThreadIsDoneOnTheMessageThread)
{
    Owner owner;
    auto courier = owner.courier (5000);
    const auto messageThread = std::this_thread::get_id();

    juce::MemoryBlock got;
    onHostThreadWhilePumping ([&] {
        const auto block = blockOf ("ONE");
        courier->set (block.getData(), (int) block.getSize());
        courier->get (got);
    });

    EXPECT_EQ (owner.applied, std::vector<juce::String> { "ONE" });
    EXPECT_EQ (textOf (got), "MADE FROM ONE") << "the host's thread waited for the state it set";
    ASSERT_EQ (owner.threads.size(), 2u);
    for (const auto& id : owner.threads)
        EXPECT_EQ (id, messageThread);
    EXPECT_FALSE (courier->isStalled());
}

TEST (StateCourier, OnTheMessageThreadWorkIsDoneAtOnce)
{
    Owner owner;
    auto courier = owner.courier (5000);
    const auto block = blockOf ("HERE");
    courier->set (block.getData(), (int) block.getSize());
    EXPECT_EQ (owner.applied, std::vector<juce::String> { "HERE" });
    juce::MemoryBlock got;
    courier->get (got);
    EXPECT_EQ (textOf (got), "MADE FROM HERE");
}

// The message thread waits on the host thread (it sits in a host call the host thread must finish
// first). The host thread's calls must still return; the state it set is applied on the message
// thread once that is free, never on the host's thread.
TEST (StateCourier, AMessageThreadWaitingOnTheHostDoesNotDeadlock)
{
    Owner owner;
    auto courier = owner.courier (100);

    std::atomic<bool> hostReturned { false };
    juce::MemoryBlock got;
    std::thread host ([&] {
        for (const char* text : { "OLD", "NEW" })
        {
            const auto block = blockOf (text);
            courier->set (block.getData(), (int) block.getSize());
        }
        courier->get (got);
        hostReturned = true;
    });
    while (! hostReturned)   // the message thread is blocked on the host: its loop does not run
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    host.join();

    EXPECT_TRUE (owner.applied.empty()) << "nothing is applied off the message thread";
    EXPECT_EQ (textOf (got), "NEW") << "a read answers the newest state still queued";
    EXPECT_TRUE (courier->isStalled());

    // Free again, the message thread applies the newest state, once.
    pump (50);
    EXPECT_EQ (owner.applied, std::vector<juce::String> { "NEW" });
    EXPECT_FALSE (courier->isStalled());

    // Later calls from the host wait again and are served.
    onHostThreadWhilePumping ([&] { courier->get (got); });
    EXPECT_EQ (textOf (got), "MADE FROM NEW");
}

TEST (StateCourier, AStateSetOnTheMessageThreadSupersedesAQueuedOne)
{
    Owner owner;
    auto courier = owner.courier (50);
    std::thread host ([&] {
        const auto block = blockOf ("QUEUED");
        courier->set (block.getData(), (int) block.getSize());
    });
    host.join();   // the message thread did not run its loop meanwhile

    const auto block = blockOf ("DIRECT");
    courier->set (block.getData(), (int) block.getSize());
    pump (50);
    EXPECT_EQ (owner.applied, std::vector<juce::String> { "DIRECT" });
}

TEST (StateCourier, WorkStillQueuedWhenTheOwnerLeavesDoesNothing)
{
    auto owner = std::make_unique<Owner>();
    auto courier = owner->courier (50);
    std::thread host ([&] {
        const auto block = blockOf ("LATE");
        courier->set (block.getData(), (int) block.getSize());
    });
    host.join();

    courier->detach();
    owner.reset();
    courier.reset();   // the queued work alone keeps the courier now
    pump (50);         // and runs without touching the owner (ASan would see it)
    SUCCEED();
}
