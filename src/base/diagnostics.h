#pragma once
// The one writer of diagnostic lines: "[Tarvelo Pro] ..." on standard error, one whole
// line per write so that lines from concurrent tasks never interleave. Standard
// output stays free for tarvelo-host's answers.

#include <cstdio>
#include <string>
#include <string_view>

namespace tarvelo {

inline constexpr char const* diagnostic_prefix = "[Tarvelo Pro] ";

// Writes `line` as it is (callers that build a "[Tarvelo Pro] " line themselves).
inline void write_diagnostic(std::string line)
{
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Writes "[Tarvelo Pro] {message}".
inline void write_prefixed_diagnostic(std::string_view message)
{
    write_diagnostic(std::string(diagnostic_prefix).append(message));
}

}
