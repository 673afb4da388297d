#pragma once
// How long a test waits for something that happens at once when the code is right:
// far beyond any real delay, so only a hang reaches it.

#include <chrono>

namespace tarvelo {

inline constexpr std::chrono::seconds patience { 30 };

}
