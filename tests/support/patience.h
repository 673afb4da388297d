#pragma once
// How long a test waits for something that happens at once when the code is right:
// far beyond any real delay, so only a hang reaches it.
//
//     ASSERT_TRUE(eventually([&] { return nas.open_connection_count() == 0; }));
//
// `eventually` waits for a condition that another thread makes true, so that a fault
// fails the test instead of hanging it.

#include <chrono>
#include <thread>

namespace tarvelo {

inline constexpr std::chrono::seconds patience { 30 };

// Whether `condition` holds within `limit`: it is checked at once, then every
// millisecond, and once more when the limit has passed.
template<typename Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds limit = patience)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}
