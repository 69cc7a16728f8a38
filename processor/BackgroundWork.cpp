#include "processor/BackgroundWork.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <juce_events/juce_events.h>

namespace velk::morvast
{

struct BackgroundWork::Reach::Shared
{
    // Held only for a look at the queue or a post, never while a job runs.
    mutable std::mutex lock;
    std::deque<Job> queue;
    bool threadRunning = false;
    bool jobRunning = false;
    std::atomic<bool> stopping { false };
};

namespace
{
std::atomic<int> threadCount { 0 };

using Shared = BackgroundWork::Reach::Shared;
}

BackgroundWork::Reach::Reach (std::shared_ptr<Shared> s)
    : shared (std::move (s)), stop ([raw = shared.get()] { return raw->stopping.load(); })
{
}

void BackgroundWork::Reach::post (std::function<void()> call) const
{
    // Under the lock, so that an owner's stop either comes before the post (nothing is posted) or waits
    // for it to be queued: nothing reaches the message thread once the owner is gone, not even while the
    // application that owned it is ending.
    const std::lock_guard<std::mutex> held (shared->lock);
    if (! shared->stopping)
        juce::MessageManager::callAsync (std::move (call));
}

namespace
{
// The thread's loop: one job after another until the queue runs dry or the owner goes.
void serve (std::shared_ptr<Shared> shared)
{
    {
        const BackgroundWork::Reach reach { shared };
        for (;;)
        {
            BackgroundWork::Job job;
            {
                const std::lock_guard<std::mutex> held (shared->lock);
                shared->jobRunning = false;
                if (shared->stopping || shared->queue.empty())
                {
                    shared->threadRunning = false;
                    break;
                }
                job = std::move (shared->queue.front());
                shared->queue.pop_front();
                shared->jobRunning = true;
            }
            // Nothing ends this thread by force, so catching everything stops no unwinding; an exception
            // let out of a thread's function would end the whole process.
            try
            {
                job (reach);
            }
            catch (...)
            {
            }
        }   // the job and what it held are let go here, on this thread
    }
    shared.reset();
    threadCount.fetch_sub (1);
}
} // namespace

BackgroundWork::BackgroundWork() : shared (std::shared_ptr<Shared> (new Shared()))
{
}

BackgroundWork::~BackgroundWork()
{
    stop();
}

void BackgroundWork::stop()
{
    std::deque<Job> dropped;
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        shared->stopping = true;
        dropped.swap (shared->queue);
    }
}   // the dropped jobs go here, outside the lock

bool BackgroundWork::add (Job job)
{
    const std::lock_guard<std::mutex> held (shared->lock);
    if (shared->stopping)
        return false;
    shared->queue.push_back (std::move (job));
    if (shared->threadRunning)
        return true;

    threadCount.fetch_add (1);
    try
    {
        // Left to end on its own: joining it would wait on whatever read its job is stuck in.
        std::thread (serve, shared).detach();
    }
    catch (const std::exception&)
    {
        threadCount.fetch_sub (1);
        shared->queue.pop_back();
        return false;
    }
    shared->threadRunning = true;
    return true;
}

bool BackgroundWork::isRunning() const
{
    const std::lock_guard<std::mutex> held (shared->lock);
    return shared->jobRunning;
}

int BackgroundWork::numQueued() const
{
    const std::lock_guard<std::mutex> held (shared->lock);
    return (int) shared->queue.size();
}

int BackgroundWork::threadsAlive()
{
    return threadCount.load();
}

} // namespace velk::morvast
