#pragma once
// An elastic pool of worker threads for task commands and background work.
//
// A spawned job never waits for a free thread: when every worker is busy (for
// example waiting for the session lock) the pool starts another one, and idle
// workers beyond the core count end after a while.

#include <functional>

namespace tarvelo {

class WorkerPool {
public:
    // The process-wide pool.
    static WorkerPool& shared();

    // Runs `job` on a worker thread; nobody waits for it. A job that throws ends
    // only itself.
    void spawn(std::function<void()> job);

    // Implemented in worker_pool.cpp.
    struct Impl;
    WorkerPool();
    ~WorkerPool();
    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

private:
    Impl* m_impl;
};

}
