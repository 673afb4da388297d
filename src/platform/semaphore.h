#pragma once
// A counting semaphore that hands its permits to waiters in the order in which
// they asked. A released permit goes straight to the longest waiter, so a fresh
// caller never overtakes the queue.

#include "platform/deadline.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvelo {

class Semaphore {
public:
    explicit Semaphore(std::size_t permits)
        : m_available(permits)
    {
    }
    Semaphore(Semaphore const&) = delete;
    Semaphore& operator=(Semaphore const&) = delete;

    // One permit, given back when the object ends.
    class Permit {
    public:
        explicit Permit(Semaphore& owner)
            : m_owner(&owner)
        {
        }
        Permit(Permit&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr))
        {
        }
        Permit(Permit const&) = delete;
        Permit& operator=(Permit const&) = delete;
        Permit& operator=(Permit&&) = delete;
        ~Permit() { release(); }

        void release()
        {
            if (m_owner)
                std::exchange(m_owner, nullptr)->release();
        }

    private:
        Semaphore* m_owner;
    };

    Permit take()
    {
        acquire(Deadline::never());
        return Permit(*this);
    }
    std::optional<Permit> take(Deadline deadline)
    {
        if (!acquire(deadline))
            return std::nullopt;
        return std::optional<Permit>(std::in_place, *this);
    }

    // True when a permit was taken before the deadline.
    bool acquire(Deadline deadline)
    {
        std::unique_lock lock(m_mutex);
        if (m_waiters.empty() && m_available > 0) {
            --m_available;
            return true;
        }
        Waiter waiter;
        m_waiters.push_back(&waiter);
        if (wait_until(waiter.granted_changed, lock, deadline, [&] { return waiter.granted; }))
            return true;
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
        return false;
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            ++m_available;
            return;
        }
        Waiter* next = m_waiters.front();
        m_waiters.pop_front();
        next->granted = true;
        // Notified under the lock: the waiter cannot return (and end its condition
        // variable) before the lock is free.
        next->granted_changed.notify_one();
    }

    std::size_t available() const
    {
        std::lock_guard lock(m_mutex);
        return m_available;
    }
    std::size_t waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiters.size();
    }

private:
    struct Waiter {
        std::condition_variable granted_changed;
        bool granted { false };
    };

    mutable std::mutex m_mutex;
    std::size_t m_available;
    std::deque<Waiter*> m_waiters;
};

}
