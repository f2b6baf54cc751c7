/*
 * Runs submitted jobs and timed jobs on one set of threads, with both containers and both flags
 * guarded by a single mutex. Each thread loops in Run, which prefers a due timer to a queued job
 * and sleeps on the condition variable when it finds neither.
 */
#include "services/gm-server/WorkerPool.h"

#include <algorithm>
#include <utility>

namespace GmServer {

WorkerPool::WorkerPool(int threads, std::size_t queueLimit) : _queueLimit(queueLimit) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        _threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    Stop();
}

bool WorkerPool::TrySubmit(Job job) {
    {
        std::lock_guard lock(_mutex);
        // Once Stop has begun, jobs are refused whatever the queue's length.
        if (_stopping || _jobs.size() >= _queueLimit) return false;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

void WorkerPool::At(Clock::time_point when, Job job) {
    {
        std::lock_guard lock(_mutex);
        _timers.emplace(_timersExpired ? Clock::time_point::min() : when, std::move(job));
    }
    _wake.notify_all();
}

void WorkerPool::ExpireTimers() {
    {
        std::lock_guard lock(_mutex);
        _timersExpired = true;
        std::multimap<Clock::time_point, Job> due;
        // Equal keys keep their insertion order, so the jobs still start in the order of their
        // former times.
        for (auto& [when, job] : _timers)
            due.emplace(Clock::time_point::min(), std::move(job));
        _timers = std::move(due);
    }
    _wake.notify_all();
}

void WorkerPool::Stop() {
    {
        std::lock_guard lock(_mutex);
        if (_stopping && _threads.empty()) return;
        _stopping = true;
    }
    _wake.notify_all();
    // Must not be reached from a job, since its thread would then join itself.
    for (std::thread& t : _threads)
        t.join();
    _threads.clear();
}

std::size_t WorkerPool::Queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void WorkerPool::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        Job job;
        if (!_timers.empty() && _timers.begin()->first <= now) {
            job = std::move(_timers.begin()->second);
            _timers.erase(_timers.begin());
        } else if (!_jobs.empty()) {
            job = std::move(_jobs.front());
            _jobs.pop_front();
        } else if (_stopping) {
            return;
        } else if (_timers.empty()) {
            _wake.wait(lock);
            continue;
        } else {
            const Clock::time_point next = _timers.begin()->first;  // the map may change
            _wake.wait_until(lock, next);
            continue;
        }
        // Jobs run unlocked, so they may call TrySubmit or At, which take the same mutex.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace GmServer
