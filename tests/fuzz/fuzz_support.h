#pragma once
// Shared by the fuzz targets of this folder (libFuzzer, built by the `fuzz` preset).
// A target states what must hold for every input with `require`; a broken promise
// aborts, which libFuzzer reports as a crash with the input that caused it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tarvelo::fuzzing {

inline std::string_view text_of(std::uint8_t const* data, std::size_t size)
{
    return { reinterpret_cast<char const*>(data), size };
}

[[noreturn]] inline void broken(char const* promise, char const* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, promise);
    std::abort();
}

// Splits `text` at the first `separator`: the part before (all of it when there is
// none) and the rest after it.
inline std::pair<std::string_view, std::string_view> split_once(std::string_view text, char separator)
{
    auto const at = text.find(separator);
    if (at == std::string_view::npos)
        return { text, {} };
    return { text.substr(0, at), text.substr(at + 1) };
}

}

#define require(condition) ((condition) ? (void)0 : ::tarvelo::fuzzing::broken(#condition, __FILE__, __LINE__))
