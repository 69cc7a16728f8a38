#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <juce_events/juce_events.h>

namespace velk::morvast
{

// Carries plug-in state between a host's thread and the message thread.
//
// The state touches what only the message thread may touch (the parameter tree the pad engine and
// the editor read, the score, the undo history), so it is only ever read or applied there. A call
// made on the message thread (or on a thread holding the message manager's lock) works at once.
// A call from any other thread posts the work to the message thread and waits for it, but only for
// a while: the message thread may itself be waiting on the host, and waiting for it without end
// would deadlock. When the wait runs out:
//   - a state being set stays queued and the message thread applies it as soon as it is free (the
//     newest block wins); it is never applied on the calling thread, where it would race;
//   - a state being read is answered with the newest block still queued, or else the last block the
//     message thread made or applied.
// While such a wait has run out and the message thread has not caught up, further calls do not wait
// again.
//
// Work posted to the message thread holds the courier, not its owner: once the owner has detached,
// work that is still queued does nothing.
class StateCourier : public std::enable_shared_from_this<StateCourier>
{
public:
    using Apply = std::function<void (const juce::MemoryBlock&)>;
    using Make = std::function<void (juce::MemoryBlock&)>;

    static std::shared_ptr<StateCourier> create (Apply apply, Make make, int timeoutMs);

    // Any thread.
    void set (const void* data, int sizeInBytes);
    void get (juce::MemoryBlock& destination);

    // Message thread: applies a state still queued. Returns whether there was one.
    bool applyQueued();

    // The owner is going: no work runs after this returns (work running now is waited for).
    void detach();

    // True while a wait has run out and the message thread has not served the courier since.
    bool isStalled() const;

    // Whether the calling thread may do message-thread work itself.
    static bool mayWorkHere();

private:
    StateCourier (Apply, Make, int timeoutMs);

    void post();                      // callers hold `lock`
    void serve();                     // message thread: the posted work
    void remember (const juce::MemoryBlock& block);

    const int timeoutMs;

    std::recursive_mutex workLock;    // held while the owner's functions run (a host may call back in); guards apply and make
    Apply apply;
    Make make;

    mutable std::mutex lock;          // guards everything below
    std::condition_variable served;
    std::optional<juce::MemoryBlock> queued;
    std::uint64_t setsQueued = 0, setsApplied = 0;
    std::uint64_t getsWanted = 0, getsServed = 0;
    juce::MemoryBlock lastServed;     // the block made for the latest get served
    juce::MemoryBlock lastKnown;      // the last block made or applied on the message thread
    bool posted = false;              // a serve is queued and has not started
    bool stalled = false;

    JUCE_DECLARE_NON_COPYABLE (StateCourier)
};

} // namespace velk::morvast
