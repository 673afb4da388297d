// SYNO.Core.User, SYNO.Core.Group, SYNO.Core.Group.Member and SYNO.Core.Quota.

#include "fake_nas/admin/admin_handlers.h"

#include <algorithm>

namespace tarvelo::fake::admin {

namespace {

// Builds a record of name and uid plus only the requested additional fields; unknown or non-string
// field names are ignored. For example, ["email","x"] gives name, email and uid. "groups" is left
// as an empty array for the caller to fill.
Json user_record(User const& user, Json const& fields)
{
    Json record = { { "name", user.name } };
    for (auto const& field : fields) {
        auto name = field.is_string() ? field.get<std::string>() : std::string();
        if (name == "email")
            record["email"] = user.email;
        else if (name == "description")
            record["description"] = user.description;
        else if (name == "expired")
            record["expired"] = user.expired;
        else if (name == "password_last_change")
            record["password_last_change"] = user.password_last_change;
        else if (name == "groups")
            record["groups"] = Json::array();
    }
    record["uid"] = user.uid;
    return record;
}

Json requested_fields(Call const& call)
{
    auto fields = json_param(call, "additional");
    // A missing or non-array additional parameter means no extra fields.
    return fields && fields->is_array() ? *fields : Json::array();
}

Json user_list(Call& call)
{
    auto fields = requested_fields(call);
    Json users = Json::array();
    for (auto const& user : call.state.admin.users)
        users.push_back(user_record(user, fields));
    auto total = users.size();
    // total counts all users before paging, and the reply repeats the offset it was given.
    return ok({ { "offset", int_param(call, "offset", 0) }, { "total", total },
        { "users", page(users, int_param(call, "offset", 0), int_param(call, "limit", -1)) } });
}

Json user_get(Call& call)
{
    auto* user = call.state.admin.find_user(call.param("name"));
    if (!user)
        return fail(admin_error::no_such_user);
    auto fields = requested_fields(call);
    auto record = user_record(*user, fields);
    // Group names are added only when "groups" was requested. Every group's member list is
    // scanned, so a user in two groups gets both names, in group order.
    if (record.contains("groups")) {
        for (auto const& group : call.state.admin.groups) {
            if (std::ranges::find(group.members, user->name) != group.members.end())
                record["groups"].push_back(group.name);
        }
    }
    record["cannot_chg_passwd"] = false;
    record["is_password_pending"] = false;
    record["passwd_never_expire"] = true;
    return ok({ { "users", Json::array({ record }) } });
}

bool weak(std::string const& password)
{
    // A password is weak if it is shorter than 8 characters or lacks a lowercase letter, an
    // uppercase letter or a digit. The checks cover plain ASCII ranges only. "Passw0rd" passes,
    // while "password1" fails because it has no uppercase letter.
    bool lower = std::ranges::any_of(password, [](unsigned char c) { return c >= 'a' && c <= 'z'; });
    bool upper = std::ranges::any_of(password, [](unsigned char c) { return c >= 'A' && c <= 'Z'; });
    bool digit = std::ranges::any_of(password, [](unsigned char c) { return c >= '0' && c <= '9'; });
    return password.size() < 8 || !lower || !upper || !digit;
}

Json user_create(Call& call)
{
    auto& admin = call.state.admin;
    auto name = call.param("name");
    if (name.empty())
        return fail(dsm_error::bad_parameter);
    // A name already used by an admin user or by a sign-in account is refused, which keeps the two
    // lists in step.
    if (admin.find_user(name) || call.state.auth.find_account(name))
        return fail(admin_error::user_exists);
    auto password = call.param("password");
    if (weak(password))
        return fail(admin_error::weak_password);
    // next_uid advances on each creation, so uids of deleted users are not handed out again by
    // this counter. With next_uid 1030, the first user created gets 1030 and the next gets 1031.
    User user { name, admin.next_uid++, call.param("email"), call.param("description") };
    admin.users.push_back(user);
    // The new user joins every group named "users" and also gets a sign-in account with the given
    // password.
    for (auto& group : admin.groups) {
        if (group.name == "users")
            group.members.push_back(name);
    }
    call.state.auth.accounts.push_back({ name, password, false, std::nullopt, false });
    return ok({ { "name", user.name }, { "uid", user.uid } });
}

Json user_set(Call& call)
{
    auto* user = call.state.admin.find_user(call.param("name"));
    if (!user)
        return fail(admin_error::no_such_user);
    if (call.params.contains("email"))
        user->email = call.param("email");
    if (call.params.contains("description"))
        user->description = call.param("description");
    // expired must be the text "true" or "false". "true" stores "now" and disables every matching
    // account so it cannot sign in; "false" restores "normal" and re-enables it. Email and
    // description changes made just above stay even if expired is then rejected.
    if (call.params.contains("expired")) {
        auto expired = call.param("expired");
        if (expired != "true" && expired != "false")
            return fail(dsm_error::bad_parameter);
        user->expired = expired == "true" ? "now" : "normal";
        for (auto& account : call.state.auth.accounts) {
            if (account.username == user->name)
                account.disabled = expired == "true";
        }
    }
    return ok({ { "name", user->name }, { "password_last_change", user->password_last_change }, { "uid", user->uid } });
}

Json user_delete(Call& call)
{
    auto& admin = call.state.admin;
    auto name = call.param("name");
    auto* user = admin.find_user(name);
    if (!user)
        return fail(admin_error::no_such_user);
    // Deleting "admin" or the calling account is refused.
    if (name == "admin" || name == *call.account)
        return fail(dsm_error::permission_denied);
    // The reply is built before erasing, because user points into admin.users and is no longer
    // valid after erase_if.
    Json reply = { { "name", user->name }, { "uid", user->uid } };
    // Every trace of the name is removed: group memberships, quotas on any volume, share
    // permissions, user rules and the sign-in account.
    std::erase_if(admin.users, [&](User const& u) { return u.name == name; });
    for (auto& group : admin.groups)
        std::erase(group.members, name);
    std::erase_if(admin.quotas, [&](auto const& entry) { return entry.first.first == name; });
    for (auto& share : admin.shares)
        share.permissions.erase(name);
    // Only rules with entity_type "user" are removed, so a group or everyone rule with the same
    // name stays.
    std::erase_if(admin.rules, [&](AppRule const& rule) { return rule.entity_type == "user" && rule.entity_name == name; });
    std::erase_if(call.state.auth.accounts, [&](Account const& account) { return account.username == name; });
    return ok(reply);
}

Json group_list(Call& call)
{
    Json groups = Json::array();
    for (auto const& group : call.state.admin.groups)
        groups.push_back({ { "description", group.description }, { "gid", group.gid }, { "name", group.name } });
    auto total = groups.size();
    return ok({ { "groups", page(groups, int_param(call, "offset", 0), int_param(call, "limit", -1)) },
        { "offset", int_param(call, "offset", 0) }, { "total", total } });
}

Json group_members(Call& call)
{
    auto& admin = call.state.admin;
    // An unknown group name fails with bad_parameter.
    auto group = std::ranges::find_if(admin.groups, [&](Group const& g) { return g.name == call.param("group"); });
    if (group == admin.groups.end())
        return fail(dsm_error::bad_parameter);
    Json users = Json::array();
    for (auto const& member : group->members) {
        auto* user = admin.find_user(member);
        // Members are listed by name even when no user has that name; such entries get an empty
        // description and uid 0.
        users.push_back({ { "description", user ? user->description : "" }, { "name", member }, { "uid", user ? user->uid : 0 } });
    }
    auto total = users.size();
    return ok({ { "offset", int_param(call, "offset", 0) }, { "total", total },
        { "users", page(users, int_param(call, "offset", 0), int_param(call, "limit", -1)) } });
}

// The account is named `name` on current devices; older clients send `user`.
Json quota_get(Call& call)
{
    auto& state = call.state;
    // When both parameters are sent, name wins.
    auto name = call.params.contains("name") ? call.param("name") : call.param("user");
    if (!state.admin.find_user(name))
        return fail(admin_error::no_such_user);
    Json volumes = Json::array();
    for (auto const& volume : state.system.storage.volumes) {
        auto found = state.admin.quotas.find({ name, volume.vol_path });
        // There is one entry per storage volume; a volume with no stored quota reports limit 0 and
        // used 0.
        auto quota = found == state.admin.quotas.end() ? Quota {} : found->second;
        volumes.push_back({ { "deduped", false }, { "quota_status", "v1" }, { "quota_value", quota.limit },
            { "shares", Json::array() }, { "support_share_quota", true }, { "used_size", quota.used }, { "volume", volume.vol_path } });
    }
    return ok({ { "user_quota", std::move(volumes) } });
}

Json quota_set(Call& call)
{
    auto& state = call.state;
    auto name = call.param("name");
    if (!state.admin.find_user(name))
        return fail(admin_error::no_such_user);
    auto entries = json_param(call, "user_quota");
    // An empty or non-array user_quota is rejected. Each entry needs an unsigned numeric quota and
    // the path of an existing volume. A later bad entry fails the call, but earlier entries stay
    // applied.
    if (!entries || !entries->is_array() || entries->empty())
        return fail(dsm_error::bad_parameter);
    for (auto const& entry : *entries) {
        if (!entry.is_object() || !entry.contains("quota") || !entry["quota"].is_number_unsigned() || !entry.contains("volume")
            || !entry["volume"].is_string())
            return fail(dsm_error::bad_parameter);
        auto volume = entry["volume"].get<std::string>();
        if (std::ranges::none_of(state.system.storage.volumes, [&](Volume const& v) { return v.vol_path == volume; }))
            return fail(dsm_error::bad_parameter);
        // Only limit is written, so used is kept. operator[] creates the quota with used 0 when
        // none existed for this user and volume.
        state.admin.quotas[{ name, volume }].limit = entry["quota"].get<std::uint64_t>();
    }
    return ok();
}

}

// Every user, group and quota method requires Access::Admin.
void register_users(Registry& registry)
{
    registry.add("SYNO.Core.User", "list", Access::Admin, user_list);
    registry.add("SYNO.Core.User", "get", Access::Admin, user_get);
    registry.add("SYNO.Core.User", "create", Access::Admin, user_create);
    registry.add("SYNO.Core.User", "set", Access::Admin, user_set);
    registry.add("SYNO.Core.User", "delete", Access::Admin, user_delete);
    registry.add("SYNO.Core.Group", "list", Access::Admin, group_list);
    registry.add("SYNO.Core.Group.Member", "list", Access::Admin, group_members);
    registry.add("SYNO.Core.Quota", "get", Access::Admin, quota_get);
    registry.add("SYNO.Core.Quota", "set", Access::Admin, quota_set);
}

}
