/*
 * Builds the shared-folder permission and application-privilege requests and turns the device's
 * compound replies into the commands' answers. The two list commands relay one request each. The
 * other four build JSON sub-requests, send them together in one compound_get on the session and
 * read `data.result` back by position, so the n-th result belongs to the n-th sub-request.
 * permission_commands registers the six commands, all run as tasks.
 */
#include "admin/permissions.h"

#include "admin/relay.h"
#include "command/args.h"

namespace tarvelo::admin {

namespace permissions {

Request share_list()
{
    return request(Verb::Get, "SYNO.Core.Share", "1", "list");
}

Request app_list()
{
    return request(Verb::Get, "SYNO.Core.AppPriv.App", "2", "list");
}

Json list_by_user(std::string const& name)
{
    return { { "api", "SYNO.Core.Share.Permission" }, { "method", "list_by_user" }, { "name", name },
        { "user_group_type", "local_user" }, { "version", 1 } };
}

Json set(std::string const& share, std::string const& user, std::string const& perm)
{
    // Each flag is an exact, case-sensitive comparison: "rw" gives is_writable true and the other
    // two false, while "RW" or "" leave all three false.
    Json entry = { { "is_deny", perm == "deny" }, { "is_readonly", perm == "ro" }, { "is_writable", perm == "rw" }, { "name", user } };
    return { { "api", "SYNO.Core.Share.Permission" }, { "method", "set" }, { "name", share },
        { "permissions", Json::array({ entry }) }, { "user_group_type", "local_user" }, { "version", 1 } };
}

Json rules_of(std::string const& app_id)
{
    return { { "api", "SYNO.Core.AppPriv.Rule" }, { "app_id", app_id }, { "method", "list" }, { "version", 1 } };
}

Json set_rule(std::string const& app_id, std::string const& user, std::string const& action)
{
    // Any action other than exactly "allow" or "deny", an empty text included, becomes a delete of
    // the user's rule for this app rather than an error.
    if (action != "allow" && action != "deny")
        return { { "api", "SYNO.Core.AppPriv.Rule" }, { "app_id", app_id }, { "entity_name", user }, { "entity_type", "user" },
            { "method", "delete" }, { "version", 1 } };
    auto all = Json::array({ "all" });
    // Only one of the two lists carries ["all"]: "allow" gives allow_ip ["all"] and deny_ip [],
    // and "deny" gives the reverse.
    Json rule = { { "allow_ip", action == "allow" ? all : Json::array() }, { "app_id", app_id },
        { "deny_ip", action == "deny" ? all : Json::array() }, { "entity_name", user }, { "entity_type", "user" } };
    return { { "api", "SYNO.Core.AppPriv.Rule" }, { "method", "set" }, { "rules", Json::array({ rule }) }, { "version", 1 } };
}

Json permissions_answer(Json const& reply)
{
    if (!first_result_succeeded(reply))
        return { { "success", false } };
    // Indexing is in range because first_result_succeeded has already checked that the result list
    // exists and is not empty.
    auto const& first = (*compound_results(reply))[0];
    // A successful entry without a `data` member answers `data` null rather than failing.
    return { { "data", first.is_object() && first.contains("data") ? first["data"] : Json() }, { "success", true } };
}

Json rules_answer(Json const& reply, std::vector<std::string> const& app_ids)
{
    Json map = Json::object();
    // Results pair with app ids by position, and the loop stops at the shorter list. Ids beyond
    // the results get no key, and a reply without a result list answers an empty map that still
    // reports success true. For ids ["a","b"] and results [ok with rules [r], failed], the map is
    // {"a":[r],"b":[]}. A repeated id keeps the value from its last position.
    if (auto const* results = compound_results(reply)) {
        for (std::size_t i = 0; i < results->size() && i < app_ids.size(); ++i) {
            auto const& entry = (*results)[i];
            if (!is_success(entry)) {
                map[app_ids[i]] = Json::array();
                continue;
            }
            auto data = data_of(entry);
            // A successful entry without `rules` maps to null, which is not the same as the empty
            // list a failed entry gets.
            map[app_ids[i]] = data.is_object() && data.contains("rules") ? data["rules"] : Json();
        }
    }
    return { { "data", std::move(map) }, { "success", true } };
}

}

namespace {

CommandResult share_permissions_by_user(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto session = TRY(open_session(call));
    auto reply = TRY(session->compound_get(Json::array({ permissions::list_by_user(name) }), Effect::Reads));
    return Value(permissions::permissions_answer(reply));
}

CommandResult share_permission_set(Call const& call)
{
    auto share = TRY(args::text(call, "shareName"));
    auto user = TRY(args::text(call, "userName"));
    auto perm = TRY(args::text(call, "perm"));
    auto session = TRY(open_session(call));
    auto reply = TRY(session->compound_get(Json::array({ permissions::set(share, user, perm) }), Effect::Writes));
    // Only the first result's success flag is answered; the device's data is dropped.
    return Value(Json { { "success", first_result_succeeded(reply) } });
}

CommandResult app_priv_rules_batch(Call const& call)
{
    auto app_ids = TRY(args::text_list(call, "appIds"));
    Json requests = Json::array();
    for (auto const& id : app_ids)
        requests.push_back(permissions::rules_of(id));
    auto session = TRY(open_session(call));
    auto reply = TRY(session->compound_get(requests, Effect::Reads));
    return Value(permissions::rules_answer(reply, app_ids));
}

CommandResult app_priv_set_rule(Call const& call)
{
    auto app_id = TRY(args::text(call, "appId"));
    auto user = TRY(args::text(call, "userName"));
    auto action = TRY(args::text(call, "action"));
    auto session = TRY(open_session(call));
    auto reply = TRY(session->compound_get(Json::array({ permissions::set_rule(app_id, user, action) }), Effect::Writes));
    return Value(Json { { "success", first_result_succeeded(reply) } });
}

}

CommandList permission_commands()
{
    return {
        { "share_permissions_by_user", RunMode::Task, share_permissions_by_user },
        { "share_permission_set", RunMode::Task, share_permission_set },
        { "share_list", RunMode::Task, [](Call const& call) { return relay(call, permissions::share_list()); } },
        { "app_priv_list", RunMode::Task, [](Call const& call) { return relay(call, permissions::app_list()); } },
        { "app_priv_rules_batch", RunMode::Task, app_priv_rules_batch },
        { "app_priv_set_rule", RunMode::Task, app_priv_set_rule },
    };
}

}
