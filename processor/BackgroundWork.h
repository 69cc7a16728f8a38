#pragma once

#include <functional>
#include <memory>

namespace velk::morvast
{

// Work an owner hands to a thread of its own, one job after another, that is never waited for and
// never ended by force.
//
// A job may sit in a read that does not return for minutes (a recording on a stalled network drive).
// Waiting for it would freeze whoever closes the owner (a host removing the plug-in, the standalone
// quitting), and ending its thread by force unwinds it from inside the read whenever the drive answers,
// which aborts the whole process. So the owner's going only asks: the running job is told to stop
// (`shouldStop` answers true from then on), the jobs still queued are dropped unrun, and the thread is
// left to come out of its read and end on its own. A job owns what it works on (it holds it by value or
// shared pointer, never the owner), and it reaches the owner only through `post`, which delivers to the
// message thread while the owner is there and does nothing once it has gone.
//
// The thread is started when a job comes and ends when the queue runs dry, so an owner with nothing to
// do holds no thread.
class BackgroundWork
{
public:
    // What a job is handed while it runs. Both calls are safe on the job's thread at any time.
    class Reach
    {
    public:
        // What the owner and its thread share (defined with the work; opaque to anyone else).
        struct Shared;
        explicit Reach (std::shared_ptr<Shared> s);

        // True once the owner is going: the job should end at its next chance.
        const std::function<bool()>& shouldStop() const { return stop; }
        // Hands `call` to the message thread, unless the owner is going (then `call` is dropped here, on
        // the job's thread). Whatever `call` touches of the owner must still be checked there: the owner
        // may go between the post and the call.
        void post (std::function<void()> call) const;

    private:
        std::shared_ptr<Shared> shared;
        std::function<bool()> stop;
    };

    using Job = std::function<void (const Reach&)>;

    BackgroundWork();
    ~BackgroundWork();   // stops, as below

    // The owner is going: asks the running job to stop, drops the queued ones unrun and returns at once,
    // without waiting for anything. Nothing is posted after this returns; later jobs are dropped too.
    void stop();

    // Queues a job (message thread). False, with the job dropped, when no thread could be started for it.
    bool add (Job job);

    // Whether a job is under way, and how many wait behind it (any thread).
    bool isRunning() const;
    int numQueued() const;

    // Threads of every owner, gone or not, whose job has not come back yet (any thread). A thread counts
    // until it has let go of everything it held.
    static int threadsAlive();

private:
    std::shared_ptr<Reach::Shared> shared;

    BackgroundWork (const BackgroundWork&) = delete;
    BackgroundWork& operator= (const BackgroundWork&) = delete;
};

} // namespace velk::morvast
