#pragma once
// Diagnostic lines on standard error, one whole line per write so that lines from
// concurrent tasks never interleave.

#include <cstdio>
#include <string>

namespace tarvelo {

inline void write_diagnostic(std::string line)
{
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}
