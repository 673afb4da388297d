#pragma once
// An elastic pool of worker threads for task commands and background work.
//
// A spawned job never waits for a free thread: when every worker is busy (for
// example waiting for the session lock) the pool starts another one, and idle
// workers beyond the core count end after a while. Blocking inside a job is
// therefore allowed; it costs one thread, never the progress of other jobs.
//
// A job goes to the most recently idle worker, which alone is woken; a thread is
// started only when no worker is idle.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace tarvelo {

class WorkerPool {
public:
    struct Options {
        // Workers that stay when idle; the pool starts with none and grows on demand.
        std::size_t core_workers { 0 }; // 0: the number of processor cores, at least 2
        // How long a worker beyond the core count waits for a job before it ends.
        std::chrono::milliseconds idle_timeout { std::chrono::seconds(5) };
        // Runs on the worker that leaves the whole pool idle after jobs have run, at
        // most once per `after_work_spacing`: when the pool goes idle sooner, that
        // worker wakes once when the spacing has passed and runs it then. The shared
        // pool gives the heaps' free pages back to the system there. Nothing runs
        // once that step has followed the last job.
        std::function<void()> after_work;
        std::chrono::milliseconds after_work_spacing { std::chrono::seconds(1) };
    };

    // The process-wide pool. It is never destroyed: jobs that outlive their caller
    // (race losers, servers) may still be running when the process ends.
    static WorkerPool& shared();

    WorkerPool();
    explicit WorkerPool(Options options);
    // Waits for every queued and running job, then for the workers to end.
    ~WorkerPool();
    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

    // Runs `job` on a worker thread; nobody waits for it. A job that throws ends
    // only itself (the fault is written to standard error).
    void spawn(std::function<void()> job);

    // Threads alive now, busy or idle.
    std::size_t worker_count() const;
    // Waits until at most `count` workers are alive; false when `timeout` passes first.
    bool wait_for_worker_count_at_most(std::size_t count, std::chrono::milliseconds timeout) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}
