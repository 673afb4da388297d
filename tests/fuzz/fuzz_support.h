#pragma once
// Shared by the fuzz targets of this folder (libFuzzer, built by the `fuzz` preset).
// A target states what must hold for every input with `FUZZ_REQUIRE`; a broken promise
// aborts, which libFuzzer reports as a crash with the input that caused it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace tarvelo::fuzzing {

inline std::string_view text_of(std::uint8_t const* data, std::size_t size)
{
    return { reinterpret_cast<char const*>(data), size };
}

// The standard error of the program's start: libFuzzer sends the targets' own output
// (descriptor 2 included) to /dev/null, but a broken promise must reach the log.
inline int const promise_output = ::dup(2);

[[noreturn]] inline void broken(char const* promise, char const* file, int line)
{
    std::string const text = std::string(file) + ":" + std::to_string(line) + ": broken promise: " + promise + "\n";
    if (promise_output >= 0)
        (void)!::write(promise_output, text.data(), text.size());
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

#define FUZZ_REQUIRE(condition) ((condition) ? (void)0 : ::tarvelo::fuzzing::broken(#condition, __FILE__, __LINE__))
