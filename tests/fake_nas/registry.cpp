/*
 * Stores routes in a map ordered by (api, method) and sends each call through access checks before
 * its handler runs. add fills the map, and register_all calls every family's registration
 * function. dispatch looks the call up, checks the session, token and admin rights against
 * call.state, and then runs the handler. Failures come back as error envelopes from fail rather
 * than as exceptions. The rest are small parsing, token and paging helpers shared by handlers.
 */
#include "fake_nas/registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

namespace tarvelo::fake {

void Registry::add(std::string api, std::string method, Access access, Handler handler)
{
    // Adding the same (api, method) again replaces both its access and its handler.
    m_routes[{ std::move(api), std::move(method) }] = Route { access, std::move(handler) };
}

Route const* Registry::find(std::string const& api, std::string const& method) const
{
    auto found = m_routes.find({ api, method });
    return found == m_routes.end() ? nullptr : &found->second;
}

bool Registry::knows_api(std::string const& api) const
{
    // The empty method sorts before every other method, so lower_bound lands on the API's first
    // route if it has one. With routes (A,get) and (B,list), knows_api("B") finds (B,list).
    auto found = m_routes.lower_bound({ api, std::string() });
    return found != m_routes.end() && found->first.first == api;
}

std::vector<std::string> Registry::apis() const
{
    std::vector<std::string> names;
    for (auto const& [key, route] : m_routes) {
        // The map keeps routes with the same API next to each other, so comparing with the last
        // name removes duplicates and the names come out sorted.
        if (names.empty() || names.back() != key.first)
            names.push_back(key.first);
    }
    return names;
}

Json Registry::dispatch(Call& call) const
{
    auto const* route = find(call.api, call.method);
    if (!route) {
        call.unhandled = true;
        return fail(knows_api(call.api) ? dsm_error::no_such_method : dsm_error::no_such_api);
    }
    if (route->access != Access::Public) {
        auto session = call.state.auth.sessions.find(call.sid);
        // An empty sid is rejected even if some session were stored under an empty key.
        if (call.sid.empty() || session == call.state.auth.sessions.end())
            return fail(dsm_error::sid_not_found);
        if (session->second.expired)
            return fail(dsm_error::session_timeout);
        // A session that was given a token accepts only calls that carry it back.
        if (session->second.synotoken && route->access != Access::SessionIdOnly && call.synotoken != *session->second.synotoken)
            return fail(dsm_error::sid_not_found);
        // The account is set before the admin check so that handlers always see who made the call.
        call.account = session->second.account;
        if (route->access == Access::Admin) {
            // The lookup may find nothing if the account was removed after the session began, and
            // that case is denied as well.
            auto const* account = call.state.auth.find_account(*call.account);
            if (!account || !account->admin)
                return fail(dsm_error::permission_denied);
        }
    }
    return route->handler(call);
}

void register_all(Registry& registry)
{
    register_api_info(registry);
    register_auth(registry);
    register_system(registry);
    register_storage(registry);
    register_admin(registry);
    register_logs(registry);
    register_connections(registry);
    register_file_station(registry);
    register_media(registry);
    register_photos(registry);
    register_compound(registry);
}

std::int64_t int_param(Call const& call, std::string const& name, std::int64_t fallback)
{
    auto text = call.param(name);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only the whole text counts as a number: "42" gives 42 and "-5" gives -5, while "", "12abc"
    // or an out-of-range value give fallback.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return fallback;
    return value;
}

std::string random_token(std::size_t length)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // Each thread seeds its own generator once, so concurrent handlers never share one.
    thread_local std::mt19937_64 generator { std::random_device {}() };
    // sizeof counts the terminating null, so subtracting 2 gives indices 0..63 over the 64
    // symbols.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);
    std::string token;
    token.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        token.push_back(alphabet[pick(generator)]);
    return token;
}

std::string lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Json page(Json const& items, std::int64_t offset, std::int64_t limit)
{
    Json result = Json::array();
    auto size = static_cast<std::int64_t>(items.size());
    // With 10 items, offset 8 and limit 5, start is 8 and end is min(10, 13) = 10, giving two
    // items. An offset of -3 starts at 0, and an offset of 20 gives an empty array.
    auto start = std::clamp<std::int64_t>(offset, 0, size);
    auto end = limit < 0 ? size : std::min(size, start + limit);
    for (auto i = start; i < end; ++i)
        result.push_back(items[static_cast<std::size_t>(i)]);
    return result;
}

}
