// SYNO.Core.Share (list), SYNO.Core.Share.Permission (list_by_user, set),
// SYNO.Core.AppPriv.App (list) and SYNO.Core.AppPriv.Rule (list, set, delete).

#include "fake_nas/admin/admin_handlers.h"

#include <algorithm>

namespace tarvelo::fake::admin {

namespace {

// The uuid ends in 100000000000 plus the number of shares already added. The first share gets
// ...-100000000000 and the second ...-100000000001, so the suffix stays twelve digits long.
Json share_list(Call& call)
{
    Json shares = Json::array();
    for (auto const& share : call.state.admin.shares) {
        shares.push_back({ { "desc", share.desc }, { "enable_recycle_bin", false }, { "encryption", 0 }, { "hidden", false },
            { "is_aclmode", true }, { "is_usb_share", false }, { "name", share.name }, { "quota_value", 0 },
            { "uuid", "8d0c7e1a-0000-4000-8000-" + std::to_string(100000000000 + shares.size()) }, { "vol_path", share.vol_path } });
    }
    auto total = shares.size();
    return ok({ { "shares", std::move(shares) }, { "total", total } });
}

// Returns one entry per share for the named user, with flags taken from share.permissions. "deny"
// sets is_deny, "ro" sets is_readonly and "rw" sets is_writable. A user with no entry on a share
// gets all three false.
Json permission_list_by_user(Call& call)
{
    auto name = call.param("name");
    if (!call.state.admin.find_user(name))
        return fail(admin_error::no_such_user);
    Json shares = Json::array();
    for (auto const& share : call.state.admin.shares) {
        auto found = share.permissions.find(name);
        auto perm = found == share.permissions.end() ? std::string() : found->second;
        shares.push_back({ { "is_aclmode", true }, { "is_custom", false }, { "is_deny", perm == "deny" }, { "is_mask", false },
            { "is_readonly", perm == "ro" }, { "is_sync_share", false }, { "is_unite_permission", false },
            { "is_writable", perm == "rw" }, { "name", share.name }, { "share_path", share.vol_path + "/" + share.name } });
    }
    auto total = shares.size();
    return ok({ { "shares", std::move(shares) }, { "total", total } });
}

// Applies the permissions array in order and changes the share as it goes. An invalid entry
// partway through returns an error, but the entries before it stay applied.
Json permission_set(Call& call)
{
    auto* share = call.state.admin.find_share(call.param("name"));
    if (!share)
        return fail(admin_error::no_such_share);
    auto entries = json_param(call, "permissions");
    if (!entries || !entries->is_array())
        return fail(dsm_error::bad_parameter);
    for (auto const& entry : *entries) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
            return fail(dsm_error::bad_parameter);
        auto user = entry["name"].get<std::string>();
        if (!call.state.admin.find_user(user))
            return fail(admin_error::no_such_user);
        // A key that is missing or does not hold true counts as unset.
        auto flag = [&](char const* key) { return entry.contains(key) && entry[key] == true; };
        // is_deny wins over is_writable, which wins over is_readonly, and an entry with none of
        // them removes the user's permission. For example, an entry with both is_readonly and
        // is_writable true stores "rw".
        if (flag("is_deny"))
            share->permissions[user] = "deny";
        else if (flag("is_writable"))
            share->permissions[user] = "rw";
        else if (flag("is_readonly"))
            share->permissions[user] = "ro";
        else
            share->permissions.erase(user);
    }
    return Json { { "success", true } };
}

Json app_list(Call& call)
{
    Json applications = Json::array();
    for (auto const& app : call.state.admin.apps)
        applications.push_back({ { "app_id", app.app_id }, { "grant_by_default", true }, { "name", app.name }, { "supportIP", true } });
    auto total = applications.size();
    return ok({ { "applications", std::move(applications) }, { "total", total } });
}

Json rule_record(AppRule const& rule)
{
    return { { "allow_ip", rule.allow_ip }, { "app_id", rule.app_id }, { "deny_ip", rule.deny_ip },
        { "entity_name", rule.entity_name }, { "entity_type", rule.entity_type } };
}

// An unknown app_id fails with bad_parameter instead of returning an empty list. For a known app,
// only its rules are returned, in stored order.
Json rule_list(Call& call)
{
    auto app_id = call.param("app_id");
    auto& admin = call.state.admin;
    if (std::ranges::none_of(admin.apps, [&](App const& app) { return app.app_id == app_id; }))
        return fail(dsm_error::bad_parameter);
    Json rules = Json::array();
    for (auto const& rule : admin.rules) {
        if (rule.app_id == app_id)
            rules.push_back(rule_record(rule));
    }
    auto total = rules.size();
    return ok({ { "rules", std::move(rules) }, { "total", total } });
}

bool known_app(AdminState const& admin, std::string const& app_id)
{
    return std::ranges::any_of(admin.apps, [&](App const& app) { return app.app_id == app_id; });
}

// Returns nullopt unless value is an array made only of strings, so one non-string item rejects
// the whole list. An empty array gives an empty vector.
std::optional<std::vector<std::string>> text_list(Json const& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    for (auto const& item : value) {
        if (!item.is_string())
            return std::nullopt;
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// A rule is identified by app_id, entity_type and entity_name. A stored rule with the same three
// is replaced whole; otherwise the new rule is appended. A failing entry stops processing, but
// earlier entries stay stored.
Json rule_set(Call& call)
{
    auto& admin = call.state.admin;
    auto rules = json_param(call, "rules");
    if (!rules || !rules->is_array())
        return fail(dsm_error::bad_parameter);
    for (auto const& entry : *rules) {
        if (!entry.is_object())
            return fail(dsm_error::bad_parameter);
        // Missing fields default to empty text, including entity_type, which overrides the
        // struct's "user" default. Missing allow_ip or deny_ip count as empty lists.
        AppRule rule { entry.value("app_id", ""), entry.value("entity_type", ""), entry.value("entity_name", "") };
        auto allow = text_list(entry.value("allow_ip", Json::array()));
        auto deny = text_list(entry.value("deny_ip", Json::array()));
        // Rejects unknown apps, empty entity names, and IP lists that are not arrays of strings.
        if (!known_app(admin, rule.app_id) || rule.entity_name.empty() || !allow || !deny)
            return fail(dsm_error::bad_parameter);
        rule.allow_ip = *allow;
        rule.deny_ip = *deny;
        auto same = std::ranges::find_if(admin.rules, [&](AppRule const& r) {
            return r.app_id == rule.app_id && r.entity_type == rule.entity_type && r.entity_name == rule.entity_name;
        });
        if (same == admin.rules.end())
            admin.rules.push_back(rule);
        else
            *same = rule;
    }
    return ok();
}

// Removes every rule that matches app_id, entity_type and entity_name. Only app_id is checked, so
// deleting a rule that is not stored still succeeds.
Json rule_delete(Call& call)
{
    auto& admin = call.state.admin;
    auto app_id = call.param("app_id");
    if (!known_app(admin, app_id))
        return fail(dsm_error::bad_parameter);
    std::erase_if(admin.rules, [&](AppRule const& rule) {
        return rule.app_id == app_id && rule.entity_type == call.param("entity_type") && rule.entity_name == call.param("entity_name");
    });
    return ok();
}

}

void register_permissions(Registry& registry)
{
    registry.add("SYNO.Core.Share", "list", Access::Admin, share_list);
    registry.add("SYNO.Core.Share.Permission", "list_by_user", Access::Admin, permission_list_by_user);
    registry.add("SYNO.Core.Share.Permission", "set", Access::Admin, permission_set);
    registry.add("SYNO.Core.AppPriv.App", "list", Access::Admin, app_list);
    registry.add("SYNO.Core.AppPriv.Rule", "list", Access::Admin, rule_list);
    registry.add("SYNO.Core.AppPriv.Rule", "set", Access::Admin, rule_set);
    registry.add("SYNO.Core.AppPriv.Rule", "delete", Access::Admin, rule_delete);
}

}
