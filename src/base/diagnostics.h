#pragma once
// The one writer of diagnostic lines: "[Tarvelo Pro] ..." on standard error, one whole
// line per write so that lines from concurrent tasks never interleave. Standard
// output stays free for tarvelo-host's answers.
//
// A line often carries values that a device or the page chose (task ids, file names,
// error texts). Every control character in a line is written as an escape, so a value
// can neither start a line of its own nor send a terminal its escape sequences.

#include <string>
#include <string_view>

namespace tarvelo {

inline constexpr char const* diagnostic_prefix = "[Tarvelo Pro] ";

// `text` with its control characters escaped: \0, \t, \n, \r, and \u{hex} (lower-case
// digits) for the other C0 controls, DEL, the C1 controls U+0080..U+009F and the line
// and paragraph separators U+2028 and U+2029. A byte that is not part of well-formed
// UTF-8 is written as \x{hex}. Everything else stays as it is.
std::string escape_controls(std::string_view text);

// `text` between double quotes, escaped as `escape_controls` does, with its double
// quotes and backslashes escaped by a backslash as well: the form in which texts
// appear in renderings of values and in argument errors.
std::string quoted_text(std::string_view text);

// Writes `line` (callers that build a "[Tarvelo Pro] " line themselves), its control
// characters escaped.
void write_diagnostic(std::string_view line);

// Writes "[Tarvelo Pro] {message}".
void write_prefixed_diagnostic(std::string_view message);

}
