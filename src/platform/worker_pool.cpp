#include "platform/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace tarvelo {

// Workers hold the state by shared_ptr, so a worker that is still unwinding after
// the pool's destructor has seen it leave never touches freed memory.
struct WorkerPool::State {
    std::size_t core_workers { 0 };
    std::chrono::milliseconds idle_timeout { 0 };

    mutable std::mutex mutex;
    std::condition_variable job_ready;
    mutable std::condition_variable workers_changed;
    std::deque<std::function<void()>> queue;
    std::size_t idle_workers { 0 };  // waiting for a job; each queued job has one
    std::size_t workers { 0 };       // alive, including threads still starting
    bool stopping { false };
};

namespace {

using Job = std::function<void()>;

void run_job(Job& job) noexcept
{
    try {
        job();
    } catch (std::exception const& error) {
        std::fprintf(stderr, "[Tarvelo Pro] A background job failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "[Tarvelo Pro] A background job failed with an unknown fault\n");
    }
    // The job's captures end here, outside the pool's lock.
    job = nullptr;
}

void work(std::shared_ptr<WorkerPool::State> const& state, Job first_job)
{
    run_job(first_job);

    std::unique_lock lock(state->mutex);
    auto const has_work = [&] { return !state->queue.empty() || state->stopping; };
    for (;;) {
        ++state->idle_workers;
        bool woken = true;
        if (state->workers > state->core_workers)
            woken = state->job_ready.wait_for(lock, state->idle_timeout, has_work);
        else
            state->job_ready.wait(lock, has_work);
        --state->idle_workers;

        if (!state->queue.empty()) {
            Job job = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            run_job(job);
            lock.lock();
            continue;
        }
        if (state->stopping)
            break;
        // Timed out: end only while there are more workers than the core count
        // (others may have ended meanwhile, making this one a core worker).
        if (!woken && state->workers > state->core_workers)
            break;
    }
    --state->workers;
    state->workers_changed.notify_all();
}

}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool* pool = new WorkerPool();
    return *pool;
}

WorkerPool::WorkerPool()
    : WorkerPool(Options {})
{
}

WorkerPool::WorkerPool(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->core_workers = options.core_workers != 0
        ? options.core_workers
        : std::max<std::size_t>(2, std::thread::hardware_concurrency());
    m_state->idle_timeout = options.idle_timeout;
}

WorkerPool::~WorkerPool()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->job_ready.notify_all();
    m_state->workers_changed.wait(lock, [&] { return m_state->workers == 0; });
}

void WorkerPool::spawn(std::function<void()> job)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->idle_workers > m_state->queue.size()) {
        m_state->queue.push_back(std::move(job));
        m_state->job_ready.notify_one();
        return;
    }
    ++m_state->workers;
    lock.unlock();

    // The job travels by pointer so that it survives a thread that cannot start.
    auto* first_job = new Job(std::move(job));
    try {
        std::thread([state = m_state, first_job] {
            Job own_job = std::move(*first_job);
            delete first_job;
            work(state, std::move(own_job));
        }).detach();
    } catch (std::system_error const& error) {
        std::fprintf(stderr, "[Tarvelo Pro] Could not start a worker thread: %s\n", error.what());
        lock.lock();
        --m_state->workers;
        // A running worker takes it when it is next free.
        m_state->queue.push_back(std::move(*first_job));
        delete first_job;
        m_state->job_ready.notify_one();
        m_state->workers_changed.notify_all();
    }
}

std::size_t WorkerPool::worker_count() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->workers;
}

bool WorkerPool::wait_for_worker_count_at_most(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->workers_changed.wait_for(lock, timeout, [&] { return m_state->workers <= count; });
}

}
