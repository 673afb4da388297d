#pragma once
// A point in time by which a wait gives up, on the monotonic clock.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarvelo {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    static Deadline after(Clock::duration duration) { return Deadline(Clock::now() + duration); }
    static Deadline never() { return Deadline(Clock::time_point::max()); }

    bool is_never() const { return m_time == Clock::time_point::max(); }
    bool has_passed() const { return !is_never() && Clock::now() >= m_time; }
    Clock::time_point time_point() const { return m_time; }
    // Zero once passed; `Clock::duration::max()` for a deadline that never comes.
    Clock::duration remaining() const
    {
        if (is_never())
            return Clock::duration::max();
        auto const left = m_time - Clock::now();
        return left > Clock::duration::zero() ? left : Clock::duration::zero();
    }

private:
    explicit Deadline(Clock::time_point time)
        : m_time(time)
    {
    }
    Clock::time_point m_time;
};

// Waits on `condition` until `predicate` holds or `deadline` passes; answers the
// predicate's last value. A deadline that never comes waits without a timer, since
// the largest time point does not survive conversion to the system's timespec.
template<typename Predicate>
bool wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Deadline deadline, Predicate predicate)
{
    if (deadline.is_never()) {
        condition.wait(lock, predicate);
        return true;
    }
    return condition.wait_until(lock, deadline.time_point(), predicate);
}

}
