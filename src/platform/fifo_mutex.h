#pragma once
// A mutex that serves its waiters strictly in the order in which they asked.
//
// Waiting blocks only the waiting task's own thread; the worker pool grows when its
// threads are busy, so a holder that keeps the lock for minutes never starves
// commands that do not need it.

#include "platform/deadline.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace tarvelo {

class FifoMutex {
public:
    FifoMutex() = default;
    FifoMutex(FifoMutex const&) = delete;
    FifoMutex& operator=(FifoMutex const&) = delete;

    class Place;

    void lock();

    // Takes a place in the queue now, without waiting; the lock is the caller's once
    // `wait` of that place returns. Lets a caller keep its order of arrival while it
    // lets go of another lock before it waits. Every place taken is waited for.
    Place join();
    void wait(Place& place);

    void unlock()
    {
        std::lock_guard guard(m_state);
        if (m_waiters.empty()) {
            m_held = false;
        } else {
            // The lock passes straight to the longest waiter, so nobody who asks
            // later can take it in between; only that waiter is woken.
            Waiter* next = m_waiters.front();
            m_waiters.pop_front();
            next->granted = true;
            next->turn_came.notify_one();
        }
        m_queue_changed.notify_all();
    }

    // Number of tasks holding or waiting for the lock.
    std::uint64_t queue_length() const
    {
        std::lock_guard guard(m_state);
        return (m_held ? 1 : 0) + m_waiters.size();
    }

    // Waits until `queue_length()` is at least `length`; false when the deadline
    // passes first. Lets a caller know that a task has really joined the queue.
    bool wait_for_queue_length_at_least(std::uint64_t length, Deadline deadline) const
    {
        std::unique_lock guard(m_state);
        return wait_until(m_queue_changed, guard, deadline,
            [&] { return (m_held ? 1 : 0) + m_waiters.size() >= length; });
    }

private:
    struct Waiter {
        std::condition_variable turn_came;
        bool granted { false };
    };

    mutable std::mutex m_state;
    mutable std::condition_variable m_queue_changed;
    std::deque<Waiter*> m_waiters;
    bool m_held { false };
};

// A place in a FifoMutex's queue; none is needed when the lock was free at `join`.
class FifoMutex::Place {
public:
    Place() = default;

private:
    friend FifoMutex;
    std::unique_ptr<Waiter> m_waiter;
};

inline FifoMutex::Place FifoMutex::join()
{
    Place place;
    std::lock_guard guard(m_state);
    if (!m_held && m_waiters.empty()) {
        m_held = true;
    } else {
        place.m_waiter = std::make_unique<Waiter>();
        m_waiters.push_back(place.m_waiter.get());
    }
    m_queue_changed.notify_all();
    return place;
}

inline void FifoMutex::lock()
{
    auto place = join();
    wait(place);
}

inline void FifoMutex::wait(Place& place)
{
    if (!place.m_waiter)
        return;
    std::unique_lock guard(m_state);
    place.m_waiter->turn_came.wait(guard, [&] { return place.m_waiter->granted; });
}

// A value that is only reached through its FIFO lock.
template<typename T>
class Guarded {
public:
    class Lock {
    public:
        explicit Lock(Guarded& owner)
            : m_owner(&owner)
        {
            m_owner->m_mutex.lock();
        }
        Lock(Lock&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr))
        {
        }
        Lock(Lock const&) = delete;
        Lock& operator=(Lock const&) = delete;
        Lock& operator=(Lock&&) = delete;
        ~Lock() { release(); }

        void release()
        {
            if (m_owner)
                std::exchange(m_owner, nullptr)->m_mutex.unlock();
        }

        T& operator*() const { return m_owner->m_value; }
        T* operator->() const { return &m_owner->m_value; }

    private:
        Guarded* m_owner;
    };

    Guarded() = default;
    explicit Guarded(T value)
        : m_value(std::move(value))
    {
    }

    Lock lock() { return Lock(*this); }
    FifoMutex& mutex() { return m_mutex; }

private:
    FifoMutex m_mutex;
    T m_value {};
};

}
