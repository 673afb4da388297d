#pragma once
// A large answer can reach the page as a script instead of a string reply. A script
// that is only a call with one JSON argument, `name.r([id,<JSON>])`, is built by
// JavaScriptCore's literal parser straight into objects, as fast as JSON.parse, and
// the page never holds the answer's text. A string reply must be serialised by WebKit
// into the web process and then parsed there a second time.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

// Answers shorter than this go as a string reply: the script's extra round trip
// costs more than the string's carriage at that size.
inline constexpr std::size_t answer_script_minimum_bytes = 32 * 1024;

// Whether the answer `json` (a JSON text) may travel as a script. An object literal
// differs from JSON only where a member is named "__proto__" (it would set the
// object's prototype), so a text that holds that name keeps the string reply, and so
// does one with an escape that could spell it (`\u` of anything but a control
// character, which the program's JSON writers never write).
bool answer_may_go_as_script(std::string_view json);

// The page's resolver of script answers: a property of the page's window whose name
// carries the bridge's token, so that no other script of the page meets it by
// chance and no frame that lacks the token can name it.
std::string answer_resolver_name(std::string_view token);

// The script that hands answer `id` to the resolver.
std::string answer_script(std::string_view resolver_name, std::uint64_t id, std::string_view json);

}
