/*
 * Tells QuickConnect IDs from other addresses, reduces a typed portal address to its ID and runs a
 * whole resolution. Each one-argument overload reads Settings from the environment on every call
 * and passes them to its two-argument twin, where the work is done.
 */
#include "signin/quickconnect.h"

#include "base/ascii.h"
#include "signin/quickconnect_texts.h"

#include <cctype>
#include <regex>

namespace tarvelo::quickconnect {

std::string QuickConnectResult::identity() const
{
    return host + ":" + std::to_string(port) + ":" + (https ? "true" : "false");
}

static std::string_view trim(std::string_view text)
{
    // The cast to unsigned char keeps std::isspace defined for bytes above 0x7f, which are
    // negative when char is signed.
    auto is_space = [](char character) { return std::isspace(static_cast<unsigned char>(character)) != 0; };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_quickconnect(std::string_view text)
{
    return is_quickconnect(text, Settings::from_environment().portal_domain);
}

bool is_quickconnect(std::string_view typed, std::string_view portal_domain)
{
    std::string const lowered = ascii::lower(trim(typed));
    if (!portal_domain.empty() && lowered.find(portal_domain) != std::string::npos)
        return true;
    std::regex const id_pattern("^[a-zA-Z0-9][a-zA-Z0-9\\-]{0,62}$");
    return std::regex_match(lowered, id_pattern);
}

std::string extract_id(std::string_view text)
{
    return extract_id(text, Settings::from_environment().portal_domain);
}

std::string extract_id(std::string_view typed, std::string_view portal_domain)
{
    std::string_view text = trim(typed);
    auto remove_prefix = [&](std::string_view prefix) {
        if (text.starts_with(prefix))
            text.remove_prefix(prefix.size());
    };
    remove_prefix("https://");
    remove_prefix("http://");
    if (!portal_domain.empty() && text.starts_with(portal_domain) && text.substr(portal_domain.size()).starts_with('/'))
        text.remove_prefix(portal_domain.size() + 1);
    while (text.ends_with('/'))
        text.remove_suffix(1);
    return std::string(text);
}

ErrorOr<QuickConnectResult> resolve(std::string const& id)
{
    return resolve(id, Settings::from_environment());
}

ErrorOr<QuickConnectResult> resolve(std::string const& id, Settings const& settings)
{
    auto server_info = TRY(get_server_info(id, settings.directory_host));

    // A failed tunnel request becomes nothing, so it only leaves the tunnel candidate out instead
    // of failing the whole resolution.
    auto tunnel = [&](std::string const& control_host) -> std::optional<QuickConnectResult> {
        auto endpoint = request_tunnel(id, control_host);
        if (!endpoint)
            return std::nullopt;
        return *endpoint;
    };
    auto candidates = build_candidates(server_info, settings.control_host, tunnel);
    if (candidates.empty())
        return std::unexpected(std::string(texts::no_endpoints));
    return probe_first(candidates);
}

}
