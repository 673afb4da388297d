#pragma once
// Every text that the window shell and its bridge show the page, in one place.

#include <string>
#include <string_view>

namespace tarvelo::shell_texts {

inline std::string join(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string text(a);
    text.append(b).append(c);
    return text;
}

inline std::string not_allowed_by_acl(std::string_view command) { return join("Command ", command, " not allowed by ACL"); }
inline std::string ended_without_answer(std::string_view command) { return join("Command ", command, " ended without an answer"); }
inline std::string url_not_allowed(std::string_view url) { return join("Not allowed to open url ", url); }
inline std::string window_not_found(std::string_view label) { return join("window not found: ", label); }
inline std::string open_failed(std::string_view reason) { return join("Failed to open: ", reason); }
// Diagnostic line when a followed link cannot be handed to the default handler.
inline std::string link_not_opened(std::string_view reason) { return join("Could not open a link in the default handler: ", reason); }
inline constexpr char const* malformed_message = "malformed bridge message";

}
