#pragma once
// What the HTTP client and server share about a message: header lists, looked up by
// name as HTTP compares names (without regard to ASCII case), and the reason phrases
// of status codes.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvelo::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Whether two header names name the same header: equal but for ASCII case.
bool same_header_name(std::string_view a, std::string_view b);

// The value of the first header of that name; null when there is none.
std::string const* find_header(Headers const& headers, std::string_view name);

// The registered reason phrase of a status code ("Not Found"); none for a code
// without one.
std::optional<std::string_view> reason_phrase(long status);

// "404 Not Found"; "599 <unknown status code>" for a code without a registered phrase.
std::string status_text(long status);

}
