#pragma once
// A mutex that serves its waiters strictly in the order in which they asked.
//
// Waiting blocks only the waiting task's own thread; the worker pool grows when its
// threads are busy, so a holder that keeps the lock for minutes never starves
// commands that do not need it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace tarvelo {

class FifoMutex {
public:
    void lock()
    {
        std::unique_lock guard(m_state);
        std::uint64_t const ticket = m_next_ticket++;
        m_turn_changed.wait(guard, [&] { return m_now_serving == ticket; });
    }

    void unlock()
    {
        {
            std::lock_guard guard(m_state);
            ++m_now_serving;
        }
        m_turn_changed.notify_all();
    }

    // Number of tasks holding or waiting for the lock.
    std::uint64_t queue_length() const
    {
        std::lock_guard guard(m_state);
        return m_next_ticket - m_now_serving;
    }

private:
    mutable std::mutex m_state;
    std::condition_variable m_turn_changed;
    std::uint64_t m_next_ticket { 0 };
    std::uint64_t m_now_serving { 0 };
};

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
