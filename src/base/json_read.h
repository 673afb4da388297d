#pragma once
// The one way the process turns outside text into JSON: device and service replies,
// request lines, the page's calls and stored files all go through `read_json`.
//
// The tree is built exactly as the library's own reader builds it, but no deeper than
// `json_depth_limit` levels of objects and arrays. The library reads without
// recursion, but writing, copying and comparing a tree recurse once per level, so a
// reply nested tens of thousands of levels deep would end the process with a stack
// overflow. Every tree the process holds therefore comes from bounded input, and
// writing it (a few levels of wrapping at most) never recurses much deeper.

#include "base/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelo {

// Far beyond any real reply (DSM's deepest replies nest about a dozen levels).
inline constexpr std::size_t json_depth_limit = 512;

// The tree, or the reader's description of why the text is not JSON: the library's
// own text for syntax errors (which may quote the token it stopped at), and
// "nesting deeper than 512 levels" for input beyond the limit.
ErrorOr<Json> read_json(std::string_view text);

// Removes the quoted token ("; last read: '...'") and the "[json.exception...] "
// tag from a reader's description, leaving the position and the kind of failure.
std::string without_quoted_input(std::string description);

// The member `name` of an object, or null when it is absent or `object` is no object.
// The member itself, not a copy: a large reply read member by member copies nothing.
Json const& member_or_null(Json const& object, std::string_view name);

}
