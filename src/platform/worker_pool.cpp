#include "platform/worker_pool.h"

#include "base/diagnostics.h"
#include "platform/allocator.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <linux/futex.h>
#include <mutex>
#include <optional>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvelo {

namespace {

using Job = std::function<void()>;
using Clock = std::chrono::steady_clock;

// One idle worker's doorbell. The pool gives a job to exactly one worker and
// rings only that worker's bell: one wake per job, no herd, and the woken worker
// never finds the pool's lock still held by the thread that woke it.
//
// An idle worker sleeps at once, without spinning first: on a loaded machine a
// spinning thread takes the processor that the caller and the device's server are
// woken on, and calls get slower.
class Doorbell {
public:
    // Sleeps until rung. False when `timeout` passes first.
    bool wait(std::optional<std::chrono::milliseconds> timeout) noexcept
    {
        std::optional<Clock::time_point> const end = timeout
            ? std::optional(Clock::now() + *timeout)
            : std::nullopt;
        std::uint32_t expected = quiet;
        if (!m_state.compare_exchange_strong(expected, sleeping, std::memory_order_acq_rel) && expected == rung)
            return true; // rung meanwhile
        for (;;) {
            timespec relative {};
            timespec* limit = nullptr;
            if (end) {
                auto const left = *end - Clock::now();
                if (left <= Clock::duration::zero())
                    return m_state.load(std::memory_order_acquire) == rung;
                auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
                relative.tv_sec = static_cast<time_t>(seconds.count());
                relative.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
                limit = &relative;
            }
            ::syscall(SYS_futex, &m_state, FUTEX_WAIT_PRIVATE, sleeping, limit, nullptr, 0);
            if (m_state.load(std::memory_order_acquire) == rung)
                return true;
        }
    }

    void ring() noexcept
    {
        if (m_state.exchange(rung, std::memory_order_acq_rel) == sleeping)
            ::syscall(SYS_futex, &m_state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }

    void reset() noexcept { m_state.store(quiet, std::memory_order_relaxed); }

private:
    static constexpr std::uint32_t quiet = 0;
    static constexpr std::uint32_t sleeping = 1;
    static constexpr std::uint32_t rung = 2;
    std::atomic<std::uint32_t> m_state { quiet };
};

// An idle worker as the pool sees it. Shared, so that a spawner still ringing the
// bell never touches a worker that has already ended.
struct Idler {
    Doorbell doorbell;
    Job job; // set under the pool's lock before the bell rings; empty: look again
};

}

// Workers hold the state by shared_ptr, so a worker that is still unwinding after
// the pool's destructor has seen it leave never touches freed memory.
struct WorkerPool::State {
    std::size_t core_workers { 0 };
    std::chrono::milliseconds idle_timeout { 0 };

    mutable std::mutex mutex;
    mutable std::condition_variable workers_changed;
    // Jobs no idle worker took: those of a thread that could not start, and those
    // spawned while the pool drains. Busy workers take them when next free.
    std::deque<Job> queue;
    // The most recently idle worker is last: it gets the next job, as its stack and
    // caches are the warmest.
    std::vector<std::shared_ptr<Idler>> idle;
    std::size_t workers { 0 }; // alive, including threads still starting
    bool stopping { false };

    std::function<void()> after_work;
    std::chrono::milliseconds after_work_spacing { 0 };
    bool worked { false }; // a job has run since `after_work` last ran
    std::optional<std::chrono::steady_clock::time_point> after_work_ran; // none: never
};

namespace {

void run_job(Job& job) noexcept
{
    try {
        job();
    } catch (std::exception const& error) {
        write_prefixed_diagnostic(std::string("A background job failed: ") + error.what());
    } catch (...) {
        write_prefixed_diagnostic("A background job failed with an unknown fault");
    }
    // The job's captures end here, outside the pool's lock.
    job = nullptr;
}

// Under the pool's lock, as a worker joins the idle ones: whether it is the last
// one to, after work, and `after_work` is due now (`due`), or once the spacing since
// its last run has passed (`later`: the worker wakes once then, so that the step after
// the last burst is never left out for good).
struct AfterWork {
    bool due { false };
    std::optional<std::chrono::steady_clock::duration> later;
};

AfterWork after_work_due(WorkerPool::State& state)
{
    if (!state.after_work || !state.worked || state.stopping || state.idle.size() != state.workers)
        return {};
    auto const now = std::chrono::steady_clock::now();
    if (state.after_work_ran && now - *state.after_work_ran < state.after_work_spacing)
        return { .due = false, .later = *state.after_work_ran + state.after_work_spacing - now };
    state.worked = false;
    state.after_work_ran = now;
    return { .due = true, .later = std::nullopt };
}

void work(std::shared_ptr<WorkerPool::State> const& state, Job first_job)
{
    run_job(first_job);

    auto const self = std::make_shared<Idler>();
    std::unique_lock lock(state->mutex);
    state->worked = true;
    for (;;) {
        if (!state->queue.empty()) {
            Job job = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            run_job(job);
            lock.lock();
            state->worked = true;
            continue;
        }
        if (state->stopping)
            break;

        bool const surplus = state->workers > state->core_workers;
        self->doorbell.reset();
        state->idle.push_back(self);
        auto const after_work = after_work_due(*state);
        lock.unlock();
        if (after_work.due) {
            // A job spawned meanwhile rings this worker's bell: the wait below
            // returns at once.
            try {
                state->after_work();
            } catch (...) {
            }
        }

        std::optional<std::chrono::milliseconds> wait;
        if (surplus)
            wait = state->idle_timeout;
        bool waking_for_step = false; // the wait ends when `after_work` falls due
        if (after_work.later) {
            auto const until_due = std::chrono::ceil<std::chrono::milliseconds>(*after_work.later);
            waking_for_step = !wait || until_due < *wait;
            if (waking_for_step)
                wait = until_due;
        }
        bool const rung = self->doorbell.wait(wait);
        if (!rung) {
            lock.lock();
            auto const found = std::find(state->idle.begin(), state->idle.end(), self);
            if (found != state->idle.end()) {
                // Timed out with nobody ringing: end only while there are more
                // workers than the core count (others may have ended meanwhile,
                // making this one a core worker).
                state->idle.erase(found);
                if (!waking_for_step && state->workers > state->core_workers)
                    break;
                continue;
            }
            // A spawner took this worker off the list just now: its bell rings soon.
            lock.unlock();
            (void)self->doorbell.wait(std::nullopt);
        }

        bool const ran = bool(self->job);
        if (ran)
            run_job(self->job);
        lock.lock();
        state->worked = state->worked || ran;
    }
    --state->workers;
    lock.unlock();
    state->workers_changed.notify_all();
}

}

WorkerPool& WorkerPool::shared()
{
    static auto* pool = new WorkerPool(Options { .after_work = give_back_free_memory });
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
    m_state->after_work = std::move(options.after_work);
    m_state->after_work_spacing = options.after_work_spacing;
}

WorkerPool::~WorkerPool()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    // Idle workers wake with no job, find the pool stopping and end; busy ones end
    // after their queue is drained.
    auto idle = std::move(m_state->idle);
    m_state->idle.clear();
    lock.unlock();
    for (auto const& worker : idle)
        worker->doorbell.ring();
    lock.lock();
    m_state->workers_changed.wait(lock, [&] { return m_state->workers == 0; });
}

void WorkerPool::spawn(std::function<void()> job)
{
    std::unique_lock lock(m_state->mutex);
    if (!m_state->idle.empty()) {
        auto worker = std::move(m_state->idle.back());
        m_state->idle.pop_back();
        worker->job = std::move(job);
        lock.unlock();
        // Rung outside the lock, so the worker never wakes only to wait for it.
        worker->doorbell.ring();
        return;
    }
    if (m_state->stopping) {
        // Draining: a worker that is still busy runs it before it ends.
        if (m_state->workers != 0) {
            m_state->queue.push_back(std::move(job));
            return;
        }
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
        write_prefixed_diagnostic(std::string("Could not start a worker thread: ") + error.what());
        lock.lock();
        --m_state->workers;
        // A running worker takes it when it is next free; an idle one now.
        if (!m_state->idle.empty()) {
            auto worker = std::move(m_state->idle.back());
            m_state->idle.pop_back();
            worker->job = std::move(*first_job);
            delete first_job;
            lock.unlock();
            worker->doorbell.ring();
        } else {
            m_state->queue.push_back(std::move(*first_job));
            delete first_job;
            lock.unlock();
        }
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
