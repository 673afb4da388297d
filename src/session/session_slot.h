#pragma once
// The slot of the signed-in session (`AppState.session`).
//
// A stored session is a shared handle: a command takes a reference to the session
// that is current when it asks, together with a turn in that session's own FIFO
// queue (the session lock), and works on it while it holds the turn. Commands of one
// session thus run one at a time, in their order of arrival. Signing in and signing
// out only swap the handle in the slot, under the slot's own lock, which nobody holds
// for longer than a swap or a copy: they never wait behind a command of the old
// session, which finishes on its own handle, its answer still going to its caller.
//
//     auto session = slot.lock();            // this command's turn on the current session
//     if (!*session) return "Not connected";
//     (*session)->send(request);
//
// A stored session is never changed; a new one replaces it whole. Where the slot's
// lock and the proxy session lock are both held, the slot's is taken first.

#include "platform/deadline.h"
#include "platform/fifo_mutex.h"
#include "session/synology_api.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvelo {

class SessionSlot {
    struct Entry {
        explicit Entry(std::optional<SynologyApi> value)
            : session(std::move(value))
        {
        }
        std::optional<SynologyApi> const session;
        FifoMutex turns;
        std::atomic<bool> signed_out { false };
    };

public:
    // A command's turn on the session that was current when it asked, held until
    // released or dropped.
    class Lock {
    public:
        Lock(Lock&& other) noexcept
            : m_entry(std::move(other.m_entry))
            , m_open(other.m_open)
        {
        }
        Lock(Lock const&) = delete;
        Lock& operator=(Lock const&) = delete;
        Lock& operator=(Lock&&) = delete;
        ~Lock() { release(); }

        // The session; none when the slot was empty, or when the session was signed
        // out before this turn came.
        std::optional<SynologyApi> const& operator*() const { return m_open ? m_entry->session : no_session(); }
        std::optional<SynologyApi> const* operator->() const { return &**this; }

        void release()
        {
            if (auto entry = std::exchange(m_entry, nullptr))
                entry->turns.unlock();
        }

    private:
        friend SessionSlot;
        explicit Lock(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry))
            , m_open(m_entry->session && !m_entry->signed_out)
        {
        }
        static std::optional<SynologyApi> const& no_session()
        {
            static std::optional<SynologyApi> const none;
            return none;
        }

        std::shared_ptr<Entry> m_entry;
        bool m_open;
    };

    SessionSlot() = default;
    SessionSlot(SessionSlot const&) = delete;
    SessionSlot& operator=(SessionSlot const&) = delete;

    // Joins the queue of the current session (or of the empty slot) and waits for
    // this caller's turn.
    Lock lock()
    {
        std::shared_ptr<Entry> entry;
        FifoMutex::Place place;
        {
            std::lock_guard guard(m_slot);
            entry = m_current;
            place = entry->turns.join();
        }
        entry->turns.wait(place);
        return Lock(std::move(entry));
    }

    // Makes `session` the current one at once (none empties the slot). Commands of
    // the session it replaces still run on that one, in their order.
    void store(std::optional<SynologyApi> session)
    {
        auto entry = std::make_shared<Entry>(std::move(session));
        std::lock_guard guard(m_slot);
        m_current = std::move(entry);
    }

    // Empties the slot and answers the session it held, for its sign-out. A command
    // still running on that session finishes on it; those still waiting for their
    // turn find no session when it comes.
    std::optional<SynologyApi> take()
    {
        auto empty = std::make_shared<Entry>(std::nullopt);
        std::lock_guard guard(m_slot);
        auto taken = std::exchange(m_current, std::move(empty));
        taken->signed_out = true;
        return taken->session;
    }

    // A copy of the current session (copies share its HTTP client).
    std::optional<SynologyApi> current() const
    {
        std::lock_guard guard(m_slot);
        return m_current->session;
    }

    // Runs `function` with the current session while the slot's lock is held, so that
    // no sign-in or sign-out swaps it meanwhile.
    template<typename Function>
    void with_current(Function&& function)
    {
        std::lock_guard guard(m_slot);
        function(m_current->session);
    }

    // Commands holding or waiting for a turn on the current session.
    std::uint64_t queue_length() const { return current_entry()->turns.queue_length(); }
    // Waits until `queue_length()` of the session current now is at least `length`;
    // false when the deadline passes first.
    bool wait_for_queue_length_at_least(std::uint64_t length, Deadline deadline) const
    {
        return current_entry()->turns.wait_for_queue_length_at_least(length, deadline);
    }
    // The slot's own lock, held only while the handle is swapped or read.
    FifoMutex& slot_mutex() const { return m_slot; }

private:
    std::shared_ptr<Entry> current_entry() const
    {
        std::lock_guard guard(m_slot);
        return m_current;
    }

    mutable FifoMutex m_slot;
    std::shared_ptr<Entry> m_current = std::make_shared<Entry>(std::nullopt);
};

}
