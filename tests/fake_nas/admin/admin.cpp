// The administration family of the fake device: its registration, its helpers and
// the content of a fresh device.

#include "fake_nas/admin/admin_handlers.h"

#include <algorithm>

namespace tarvelo::fake {

// Returns the first user with exactly this name, or null when none has it. The pointer points into
// the state's own users, so changes made through it change the state.
User* AdminState::find_user(std::string const& name)
{
    auto found = std::ranges::find_if(users, [&](User const& user) { return user.name == name; });
    return found == users.end() ? nullptr : &*found;
}

Share* AdminState::find_share(std::string const& name)
{
    auto found = std::ranges::find_if(shares, [&](Share const& share) { return share.name == name; });
    return found == shares.end() ? nullptr : &*found;
}

// Containers are found the same way; the docker start and stop handlers change running and
// started_at through this pointer.
Container* AdminState::find_container(std::string const& name)
{
    auto found = std::ranges::find_if(containers, [&](Container const& container) { return container.name == name; });
    return found == containers.end() ? nullptr : &*found;
}

// A fresh device has one admin user in both default groups, two shares of which only public grants
// admin rw, and one app entry.
AdminState default_admin_state()
{
    AdminState admin;
    admin.users = { { "admin", 1024, "", "System default user", "normal", 20'300 } };
    admin.groups = {
        { "administrators", 101, "System default admin group", { "admin" } },
        { "users", 100, "System default group", { "admin" } },
    };
    admin.shares = { { "home", "/volume1", "", {} }, { "public", "/volume1", "", { { "admin", "rw" } } } };
    admin.apps = { { "SYNO.SDS.App.FileStation3.Instance", "File Station" } };
    return admin;
}

namespace admin {

std::optional<Json> json_param(Call const& call, std::string const& name)
{
    if (!call.params.contains(name))
        return std::nullopt;
    auto text = call.param(name);
    // With exceptions off, bad JSON gives a discarded value instead of a throw. That case falls
    // back to the raw text as a JSON string, so abc gives "abc" while [1,2] gives an array.
    auto parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return Json(text);
    return parsed;
}

std::optional<std::string> quoted_text_param(Call const& call, std::string const& name)
{
    if (!call.params.contains(name))
        return std::nullopt;
    // An unquoted abc fails to parse and 5 parses as a number, so both give none; a quoted "abc"
    // gives abc.
    auto parsed = Json::parse(call.param(name), nullptr, false);
    if (!parsed.is_string())
        return std::nullopt;
    return parsed.get<std::string>();
}

}

void register_admin(Registry& registry)
{
    admin::register_users(registry);
    admin::register_permissions(registry);
    admin::register_docker(registry);
    admin::register_package_admin(registry);
}

}
