#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace GmServer {

// A fixed number of threads that run jobs from a bounded queue, and timers that run a job
// at a set time on the same threads. A job offered to a full queue is refused at once, so
// that an overloaded process answers "busy" instead of letting the wait grow without end.
class WorkerPool {
public:
    using Job = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    WorkerPool(int threads, std::size_t queueLimit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue already holds `queueLimit` jobs (the job is not kept).
    bool TrySubmit(Job job);
    // Runs `job` at `when` (or as soon as a thread is free after it). Timers are not bounded
    // by the queue: each stands for a request whose answer is already made.
    void At(Clock::time_point when, Job job);
    // Makes every timer due now, and those set later due at once.
    void ExpireTimers();
    // Runs what is queued and due, then ends the threads. Timers not yet due are dropped.
    void Stop();

    std::size_t Queued() const;

private:
    void Run();

    const std::size_t _queueLimit;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    std::multimap<Clock::time_point, Job> _timers;
    bool _timersExpired = false;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace GmServer
