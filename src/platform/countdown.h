#pragma once
// A one-use counter that threads wait on until it reaches zero, with a time-out
// (std::latch has no timed wait).

#include "platform/deadline.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tarvelo {

class Countdown {
public:
    explicit Countdown(std::size_t count)
        : m_remaining(count)
    {
    }

    void count_down()
    {
        std::lock_guard lock(m_mutex);
        if (m_remaining == 0)
            return;
        --m_remaining;
        if (m_remaining == 0)
            m_reached_zero.notify_all();
    }

    // True when the count reached zero before the deadline.
    bool wait(Deadline deadline = Deadline::never())
    {
        std::unique_lock lock(m_mutex);
        return wait_until(m_reached_zero, lock, deadline, [&] { return m_remaining == 0; });
    }

    std::size_t remaining() const
    {
        std::lock_guard lock(m_mutex);
        return m_remaining;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_reached_zero;
    std::size_t m_remaining;
};

}
