#pragma once
// The map from DSM API and method to handler, and the checks every call passes
// before its handler runs (known API, valid session, anti-forgery token, admin rights).

#include "fake_nas/fake_nas.h"

#include <map>
#include <string>
#include <utility>

namespace tarvelo::fake {

struct Route {
    Access access { Access::Session };
    Handler handler;
};

class Registry {
public:
    void add(std::string api, std::string method, Access access, Handler handler);
    Route const* find(std::string const& api, std::string const& method) const;
    bool knows_api(std::string const& api) const;
    std::vector<std::string> apis() const;

    // Runs the call through the checks and its handler. Unknown APIs and methods
    // answer 102 / 103 and set `call.unhandled`.
    Json dispatch(Call& call) const;

private:
    std::map<std::pair<std::string, std::string>, Route> m_routes;
};

// One function per API family, each in its own file.
void register_api_info(Registry&);
void register_auth(Registry&);
void register_system(Registry&);
void register_storage(Registry&);
void register_admin(Registry&); // users, groups, shares, privileges, Docker, packages (admin/)
void register_logs(Registry&);
void register_connections(Registry&);
void register_file_station(Registry&);
void register_media(Registry&);
void register_photos(Registry&);
void register_compound(Registry&); // SYNO.Entry.Request runs its entries through the registry

void register_all(Registry&);

// The body of "/webman/info.cgi" (GET, no session): model, host name and DSM release.
inline constexpr char const* webman_info_path = "/webman/info.cgi";
Json webman_info(NasState const&);

// Small helpers for handlers.
std::int64_t int_param(Call const&, std::string const& name, std::int64_t fallback);
std::string random_token(std::size_t length);
// Entries [offset, offset + limit) of a list; a negative limit means "to the end".
Json page(Json const& items, std::int64_t offset, std::int64_t limit);
// The text with its ASCII letters in lower case.
std::string lower(std::string text);

}
