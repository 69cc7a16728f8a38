/*
 * Runs the owner's apply and make functions directly where the caller may do message-thread work,
 * and otherwise through one posted serve. Other threads leave a block in `queued` or raise a
 * request counter, then sleep on `served` until the matching done counter reaches their number or
 * the time runs out. `lock` covers the queue, counters and kept blocks and is never held while an
 * owner's function runs; `workLock` is held for that instead, so a slow apply does not keep other
 * threads from queueing.
 */
#include "processor/StateCourier.h"

#include <chrono>

namespace velk::morvast
{

namespace
{
// The framework's copy of an empty block hands memcpy a null pointer: an empty block is made afresh.
void copyBlock (juce::MemoryBlock& destination, const juce::MemoryBlock& source)
{
    if (source.isEmpty())
        destination.reset();
    else
        destination = source;
}
} // namespace

std::shared_ptr<StateCourier> StateCourier::create (Apply applyState, Make makeState, int timeoutMs)
{
    // The constructor is private, so make_shared could not reach it; shared ownership is required
    // because post() calls shared_from_this().
    return std::shared_ptr<StateCourier> (new StateCourier (std::move (applyState), std::move (makeState), timeoutMs));
}

StateCourier::StateCourier (Apply applyState, Make makeState, int timeout)
    : timeoutMs (timeout), apply (std::move (applyState)), make (std::move (makeState))
{
}

bool StateCourier::mayWorkHere()
{
    // Without a message manager no timer runs, so nothing can race the caller.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->currentThreadHasLockedMessageManager();
}

void StateCourier::set (const void* data, int sizeInBytes)
{
    juce::MemoryBlock block;
    if (data != nullptr && sizeInBytes > 0)
        block.append (data, (size_t) sizeInBytes);

    if (mayWorkHere())
    {
        {
            // A state set here and now is newer than one still queued: that one is dropped.
            const std::lock_guard<std::mutex> guard (lock);
            queued.reset();
            // Counts the dropped block as applied, or a thread waiting on it would sleep until its
            // timeout.
            setsApplied = setsQueued;
        }
        served.notify_all();
        {
            const std::lock_guard<std::recursive_mutex> work (workLock);
            if (apply)
                apply (block);
        }
        remember (block);
        return;
    }

    std::unique_lock<std::mutex> guard (lock);
    queued = std::move (block);
    // Tickets let one serve answer several sets: if blocks 4 and 5 are queued before it runs, it
    // applies only 5 and raises setsApplied to 5, which wakes both callers.
    const auto mine = ++setsQueued;
    post();
    if (stalled)
        return;
    if (! served.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return setsApplied >= mine; }))
        stalled = true;
}

void StateCourier::get (juce::MemoryBlock& destination)
{
    if (mayWorkHere())
    {
        // A queued state goes in first, so the block made next already reflects it.
        applyQueued();
        {
            const std::lock_guard<std::recursive_mutex> work (workLock);
            if (make)
                make (destination);
        }
        remember (destination);
        return;
    }

    std::unique_lock<std::mutex> guard (lock);
    if (! stalled)
    {
        const auto mine = ++getsWanted;
        post();
        if (served.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return getsServed >= mine; }))
        {
            copyBlock (destination, lastServed);
            return;
        }
        stalled = true;
    }
    copyBlock (destination, queued.has_value() ? *queued : lastKnown);
}

bool StateCourier::applyQueued()
{
    std::optional<juce::MemoryBlock> block;
    std::uint64_t mark = 0;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! queued.has_value())
            return false;
        block = std::move (queued);
        // Moving out of an optional leaves it engaged, so it has to be emptied explicitly.
        queued.reset();
        // Read under the same lock as the block: a set that arrives during apply gets a higher
        // number and keeps waiting for its own turn.
        mark = setsQueued;
    }
    {
        const std::lock_guard<std::recursive_mutex> work (workLock);
        if (apply)
            apply (*block);
    }
    {
        const std::lock_guard<std::mutex> guard (lock);
        setsApplied = std::max (setsApplied, mark);
        copyBlock (lastKnown, *block);
    }
    served.notify_all();
    return true;
}

void StateCourier::detach()
{
    const std::lock_guard<std::recursive_mutex> work (workLock);
    apply = nullptr;
    make = nullptr;
}

bool StateCourier::isStalled() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return stalled;
}

void StateCourier::post()
{
    if (posted)
        return;
    // The captured shared pointer keeps the courier alive until the message runs. A failed post
    // leaves `posted` false, so the next call tries again.
    posted = juce::MessageManager::callAsync ([self = shared_from_this()] { self->serve(); });
}

void StateCourier::serve()
{
    std::optional<juce::MemoryBlock> block;
    std::uint64_t setMark = 0, getMark = 0;
    bool wantBlock = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        posted = false;   // a call from now on needs a serve of its own
        block = std::move (queued);
        queued.reset();
        setMark = setsQueued;
        getMark = getsWanted;
        wantBlock = getsWanted > getsServed;
    }

    juce::MemoryBlock made;
    {
        const std::lock_guard<std::recursive_mutex> work (workLock);
        if (block.has_value() && apply)
            apply (*block);
        // Runs after apply, so a get served together with a set returns the new state.
        if (wantBlock && make)
            make (made);
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        setsApplied = std::max (setsApplied, setMark);
        if (block.has_value())
            copyBlock (lastKnown, *block);
        if (wantBlock)
        {
            copyBlock (lastServed, made);
            copyBlock (lastKnown, made);
            getsServed = std::max (getsServed, getMark);
        }
        stalled = false;
    }
    served.notify_all();
}

// Work done directly also ends a stall, so calls from other threads wait again.
void StateCourier::remember (const juce::MemoryBlock& block)
{
    const std::lock_guard<std::mutex> guard (lock);
    copyBlock (lastKnown, block);
    stalled = false;
}

} // namespace velk::morvast
