#pragma once
// A bounded channel between tasks. `send` waits while the channel is full;
// `receive` waits for a value, a deadline or the end of the channel.
//
// A Channel is a handle: copies share one channel, so a task that outlives the
// code that made the channel (a race's losing probe) still sends safely, and its
// send simply fails once the channel is closed.
//
// The channel closes when `close` is called, or when the last of the registered
// senders (`sender()`) ends. Values already in it can still be received; then
// receivers see `ReceiveFailure::Closed`.

#include "platform/deadline.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvelo {

enum class ReceiveFailure {
    TimedOut,
    Closed,
};

template<typename T>
class Channel {
    struct State;

public:
    explicit Channel(std::size_t capacity)
        : m_state(std::make_shared<State>())
    {
        m_state->capacity = capacity > 0 ? capacity : 1;
    }

    // False when the channel is closed (before or while waiting for room); the
    // value is then dropped.
    bool send(T value) const
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->closed || m_state->values.size() < m_state->capacity; });
        if (m_state->closed)
            return false;
        m_state->values.push_back(std::move(value));
        m_state->changed.notify_all();
        return true;
    }

    std::expected<T, ReceiveFailure> receive(Deadline deadline = Deadline::never()) const
    {
        std::unique_lock lock(m_state->mutex);
        bool const ready = wait_until(m_state->changed, lock, deadline,
            [&] { return m_state->closed || !m_state->values.empty(); });
        if (!m_state->values.empty()) {
            T value = std::move(m_state->values.front());
            m_state->values.pop_front();
            m_state->changed.notify_all();
            return value;
        }
        return std::unexpected(ready ? ReceiveFailure::Closed : ReceiveFailure::TimedOut);
    }

    // Refuses further sends and wakes every waiter. Values already sent stay receivable.
    void close() const
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        m_state->changed.notify_all();
    }

    bool is_closed() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->closed;
    }

    // A sending side whose end counts toward closing: when every Sender made by
    // this call and its copies has ended, the channel closes.
    class Sender {
    public:
        Sender(Sender const& other)
            : m_channel(other.m_channel)
        {
            std::lock_guard lock(m_channel.m_state->mutex);
            ++m_channel.m_state->senders;
        }
        Sender(Sender&& other) noexcept = default;
        Sender& operator=(Sender const&) = delete;
        Sender& operator=(Sender&&) = delete;
        ~Sender()
        {
            if (!m_channel.m_state)
                return;
            std::lock_guard lock(m_channel.m_state->mutex);
            if (--m_channel.m_state->senders == 0) {
                m_channel.m_state->closed = true;
                m_channel.m_state->changed.notify_all();
            }
        }

        bool send(T value) const { return m_channel.send(std::move(value)); }

    private:
        friend class Channel;
        explicit Sender(Channel channel)
            : m_channel(std::move(channel))
        {
        }
        Channel m_channel;
    };

    Sender sender() const
    {
        {
            std::lock_guard lock(m_state->mutex);
            ++m_state->senders;
        }
        return Sender(*this);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<T> values;
        std::size_t capacity { 1 };
        std::size_t senders { 0 };
        bool closed { false };
    };

    std::shared_ptr<State> m_state;
};

}
