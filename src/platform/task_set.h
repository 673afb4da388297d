#pragma once
// A set of jobs on the worker pool whose results are collected as they finish.
//
// `max_running` bounds how many of the set's jobs run at a time; the others wait
// inside the set, not on a pool thread, so a thousand probes limited to 48 at a
// time cost 48 threads rather than a thousand blocked ones.

#include "platform/worker_pool.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvelo {

template<typename T>
class TaskSet {
public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    explicit TaskSet(std::size_t max_running = unlimited, WorkerPool& pool = WorkerPool::shared())
        : m_state(std::make_shared<State>())
    {
        m_state->pool = &pool;
        m_state->max_running = max_running > 0 ? max_running : 1;
    }
    TaskSet(TaskSet const&) = delete;
    TaskSet& operator=(TaskSet const&) = delete;

    // Jobs that have not started when the set ends never start; running ones
    // finish on their own and their results are dropped.
    ~TaskSet()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->abandoned = true;
        m_state->waiting.clear();
    }

    void spawn(std::function<T()> job)
    {
        std::unique_lock lock(m_state->mutex);
        ++m_state->unfinished;
        if (m_state->running >= m_state->max_running) {
            m_state->waiting.push_back(std::move(job));
            return;
        }
        ++m_state->running;
        lock.unlock();
        start(m_state, std::move(job));
    }

    // The next result in the order the jobs finish; nothing once every job has
    // ended. Jobs that threw yield no result (see `broken_count`).
    std::optional<T> next()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return !m_state->results.empty() || m_state->unfinished == 0; });
        if (m_state->results.empty())
            return std::nullopt;
        T result = std::move(m_state->results.front());
        m_state->results.pop_front();
        return result;
    }

    std::size_t broken_count() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->broken;
    }

private:
    struct State {
        WorkerPool* pool { nullptr };
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::function<T()>> waiting;
        std::deque<T> results;
        std::size_t max_running { 1 };
        std::size_t running { 0 };
        std::size_t unfinished { 0 }; // spawned and not yet ended
        std::size_t broken { 0 };
        bool abandoned { false };
    };

    static void start(std::shared_ptr<State> const& state, std::function<T()> job)
    {
        state->pool->spawn([state, job = std::move(job)]() mutable {
            std::optional<T> result;
            try {
                result.emplace(job());
            } catch (...) {
                // A job that breaks down yields no result; the set goes on.
            }
            job = nullptr;

            std::unique_lock lock(state->mutex);
            if (result)
                state->results.push_back(std::move(*result));
            else
                ++state->broken;
            --state->unfinished;
            state->changed.notify_all();
            if (state->abandoned || state->waiting.empty()) {
                --state->running;
                return;
            }
            // This job's slot passes to the next waiting one.
            auto next_job = std::move(state->waiting.front());
            state->waiting.pop_front();
            lock.unlock();
            start(state, std::move(next_job));
        });
    }

    std::shared_ptr<State> m_state;
};

}
