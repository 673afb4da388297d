#pragma once
// Large JSON documents written back the way nlohmann/json writes them, without building
// its tree.
//
// A device reply that only travels on to the page (a folder listing, a photo page)
// would otherwise be parsed into a `Json` tree and written back: most of a large
// listing's cost. This reads the text with a SAX parser made for speed and writes the
// compact text that reading it with `read_json` and writing it back gives: object
// members in ascending byte order of their names (of repeated names the last one),
// numbers as nlohmann/json reads and writes them, texts with its escapes. Anything it is not sure of (a
// document it cannot read, deeper than `read_json` reads, or with text that is not
// valid UTF-8) it leaves to the caller, which then takes `read_json`'s road with the
// same answer or the same error.

#include "base/json_read.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

inline constexpr std::size_t json_text_depth_limit = json_depth_limit;

// Appends `text` as a JSON string with nlohmann/json's escapes (quotation mark,
// reverse solidus, the five short control escapes, other control characters as
// \u00xx) and every other byte as it is, valid UTF-8 or not.
void append_json_string(std::string& out, std::string_view text);

// The compact text of the JSON document `text` as nlohmann/json writes it; none when
// the document is not read here (the caller parses it the usual way).
std::optional<std::string> canonical_json_text(std::string_view text);

}
