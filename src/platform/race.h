#pragma once
// A race of jobs on the worker pool: the first job to succeed wins.
//
// The losers are not cancelled. They run to their own end, and their results are
// dropped; everything they touch is held by shared_ptr, so they may outlive the
// call that started them.

#include "platform/deadline.h"
#include "platform/worker_pool.h"
#include "base/result.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvelo {

template<typename T>
using RaceJob = std::function<ErrorOr<T>()>;

// Starts every job at once and answers the first success, or nothing when every
// job failed (a job that throws counts as failed) or the deadline passed first.
template<typename T>
std::optional<T> first_success(std::vector<RaceJob<T>> jobs, Deadline deadline, WorkerPool& pool = WorkerPool::shared())
{
    struct Race {
        std::mutex mutex;
        std::condition_variable settled;
        std::optional<T> winner;
        std::size_t running { 0 };
    };
    auto race = std::make_shared<Race>();
    race->running = jobs.size();

    for (auto& job : jobs) {
        pool.spawn([race, job = std::move(job)] {
            std::optional<T> success;
            try {
                if (auto outcome = job())
                    success.emplace(std::move(*outcome));
            } catch (...) {
                // A job that breaks down only loses.
            }
            std::lock_guard lock(race->mutex);
            if (success && !race->winner)
                race->winner = std::move(success);
            --race->running;
            race->settled.notify_all();
        });
    }

    std::unique_lock lock(race->mutex);
    wait_until(race->settled, lock, deadline, [&] { return race->winner.has_value() || race->running == 0; });
    return std::move(race->winner);
}

}
