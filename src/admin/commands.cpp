// The 29 administration commands: Docker containers, packages, users, groups and
// quotas, shared-folder permissions and application privileges. Most send one
// request and answer the device's envelope as it is; the compound ones answer objects
// of their own from the reply's result list.

#include "admin/commands.h"

#include "admin/package_install.h"
#include "admin/requests.h"
#include "admin/texts.h"
#include "command/args.h"
#include "command/session.h"

#include <vector>

namespace tarvelo {

namespace admin {

namespace {

// `data.result` of a compound reply when it is a list; null otherwise.
Json const* compound_results(Json const& reply)
{
    // Each check guards the next lookup, so a reply of another shape, such as a list or an object
    // without `data`, gives null instead of throwing.
    if (!reply.is_object())
        return nullptr;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        return nullptr;
    auto result = data->find("result");
    return result != data->end() && result->is_array() ? &*result : nullptr;
}

// A compound answer's first entry succeeded: `data.result` is a non-empty list whose
// first element's `success` is the JSON value true.
bool first_result_succeeded(Json const& reply)
{
    auto const* results = compound_results(reply);
    return results && !results->empty() && is_success((*results)[0]);
}

// One compound write of `entry`; the answer says whether the device's first result
// succeeded.
CommandResult compound_write(SynologyApi const& session, Json entry)
{
    // The entry goes out as a one-element compound list. The answer is only {"success": true} or
    // {"success": false}, whatever else the device returned, and a failed send passes its error up
    // through TRY.
    auto reply = TRY(session.compound_get(Json::array({ std::move(entry) }), Effect::Writes));
    return Value(Json { { "success", first_result_succeeded(reply) } });
}

// share_permissions_by_user's answer: the first entry's `data`, or a failure.
Json permissions_answer(Json const& reply)
{
    // This check ensures that the result list on the next line exists and is non-empty.
    if (!first_result_succeeded(reply))
        return { { "success", false } };
    auto const& first = (*compound_results(reply))[0];
    // A successful entry with no `data` still answers success true, with data null.
    return { { "data", first.is_object() && first.contains("data") ? first["data"] : Json() }, { "success", true } };
}

// app_priv_rules_batch's answer: each application's rules by its entry's position,
// an empty list for a failed entry.
Json rules_answer(Json const& reply, std::vector<std::string> const& app_ids)
{
    Json map = Json::object();
    // A reply without a result list gives an empty map that still reports success.
    if (auto const* results = compound_results(reply)) {
        // Results match ids by position, up to the shorter list. With 3 ids and 2 results, the
        // third id gets no key at all, whereas a failed entry gets an empty list.
        for (std::size_t i = 0; i < results->size() && i < app_ids.size(); ++i) {
            auto const& entry = (*results)[i];
            if (!is_success(entry)) {
                map[app_ids[i]] = Json::array();
                continue;
            }
            auto data = data_of(entry);
            // A successful entry without `rules` maps to null.
            map[app_ids[i]] = data.is_object() && data.contains("rules") ? data["rules"] : Json();
        }
    }
    return { { "data", std::move(map) }, { "success", true } };
}

// Stop, then start at once under the same hold of the session lock; the start goes
// out only when the device confirmed the stop.
CommandResult docker_restart(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto session = TRY(open_session(call));
    auto stopped = TRY(session->send(docker::stop(name)));
    if (!is_success(stopped))
        return std::unexpected(texts::failed_to_stop(stopped));
    return session->send(docker::start(name));
}

CommandResult package_install(Call const& call)
{
    // Braced initialisation reads the arguments in field order, so the first missing or invalid
    // one is the one reported, before a session is opened.
    packages::InstallRequest install {
        TRY(args::text(call, "id")),
        TRY(args::text(call, "url")),
        TRY(args::text(call, "volume")),
        TRY(args::size(call, "size")),
        TRY(args::text(call, "checksum")),
    };
    auto session = TRY(open_session(call));
    // The polling pace comes from the call's shared state and is not fixed here.
    return packages::install(*session, install, call.state.install_polling);
}

CommandResult user_create(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto password = TRY(args::text(call, "password"));
    auto email = TRY(args::text(call, "email"));
    auto description = TRY(args::text(call, "description"));
    // All four are required text arguments and are read before relay is called.
    return relay(call, users::create(name, password, email, description));
}

CommandResult user_edit(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    // Both are optional and are passed on as they are, so either may be absent.
    auto email = TRY(args::optional_text(call, "email"));
    auto description = TRY(args::optional_text(call, "description"));
    return relay(call, users::edit(name, email, description));
}

CommandResult user_set_enabled(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto enabled = TRY(args::flag(call, "enabled"));
    return relay(call, users::set_enabled(name, enabled));
}

// A page of the users; without `offset` and `limit`, the first 200.
CommandResult user_list(Call const& call)
{
    auto offset = TRY(args::optional_count(call, "offset"));
    auto limit = TRY(args::optional_count(call, "limit"));
    // For example, giving only `offset` 50 calls list(50, 200).
    return relay(call, users::list(offset.value_or(0), limit.value_or(200)));
}

CommandResult group_member_list(Call const& call)
{
    auto group = TRY(args::text(call, "group"));
    return relay(call, groups::members(group));
}

// The quota in bytes must fit in 64 bits: a larger one is refused before anything
// is sent, never wrapped.
CommandResult user_quota_set(Call const& call)
{
    auto user = TRY(args::text(call, "userName"));
    auto volume = TRY(args::text(call, "volume"));
    auto quota_mb = TRY(args::size(call, "quotaMb"));
    // The bound is checked after every argument is read and before a session is opened, so a quota
    // that is too large never reaches the device.
    if (quota_mb > quotas::largest_mb)
        return std::unexpected(args::rejection("quotaMb", call.name, texts::quota_too_large(quota_mb, quotas::largest_mb)));
    auto session = TRY(open_session(call));
    return compound_write(*session, quotas::set(user, volume, quota_mb));
}

CommandResult share_permissions_by_user(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto session = TRY(open_session(call));
    // A read, unlike the writes through compound_write; permissions_answer rebuilds the answer
    // instead of relaying the envelope.
    auto reply = TRY(session->compound_get(Json::array({ permissions::list_by_user(name) }), Effect::Reads));
    return Value(permissions_answer(reply));
}

CommandResult share_permission_set(Call const& call)
{
    auto share = TRY(args::text(call, "shareName"));
    auto user = TRY(args::text(call, "userName"));
    auto perm = TRY(args::text(call, "perm"));
    auto session = TRY(open_session(call));
    return compound_write(*session, permissions::set(share, user, perm));
}

CommandResult app_priv_rules_batch(Call const& call)
{
    // One entry per id, in list order, which rules_answer relies on to map results back to ids.
    // Duplicate ids become one key, and the later result wins; an empty list still sends an empty
    // compound request.
    auto app_ids = TRY(args::text_list(call, "appIds"));
    Json requests = Json::array();
    for (auto const& id : app_ids)
        requests.push_back(permissions::rules_of(id));
    auto session = TRY(open_session(call));
    auto reply = TRY(session->compound_get(requests, Effect::Reads));
    return Value(rules_answer(reply, app_ids));
}

CommandResult app_priv_set_rule(Call const& call)
{
    auto app_id = TRY(args::text(call, "appId"));
    auto user = TRY(args::text(call, "userName"));
    auto action = TRY(args::text(call, "action"));
    auto session = TRY(open_session(call));
    return compound_write(*session, permissions::set_rule(app_id, user, action));
}

}

}

// Each entry pairs a command name with its run mode and handler, and every entry runs as a task.
// Entries that need more than one request or a reshaped answer point to the functions above; the
// rest build their request inline.
CommandList admin_commands()
{
    return {
        { "docker_list", RunMode::Task, [](Call const& call) { return relay(call, admin::docker::list()); } },
        { "docker_get_container", RunMode::Task, relay_with_name<admin::docker::get> },
        { "docker_start", RunMode::Task, relay_with_name<admin::docker::start> },
        { "docker_stop", RunMode::Task, relay_with_name<admin::docker::stop> },
        { "docker_restart", RunMode::Task, admin::docker_restart },
        { "docker_get_resource", RunMode::Task, [](Call const& call) { return relay(call, admin::docker::resources()); } },
        { "package_list_installed", RunMode::Task, [](Call const& call) { return relay(call, admin::packages::list_installed()); } },
        { "package_list_server", RunMode::Task, [](Call const& call) { return relay(call, admin::packages::list_server()); } },
        { "package_install", RunMode::Task, admin::package_install },
        { "package_uninstall", RunMode::Task, relay_with_id<admin::packages::uninstall> },
        { "package_start", RunMode::Task, relay_with_id<admin::packages::start> },
        { "package_stop", RunMode::Task, relay_with_id<admin::packages::stop> },
        { "user_list", RunMode::Task, admin::user_list },
        { "user_get", RunMode::Task, relay_with_name<admin::users::get> },
        { "user_quota", RunMode::Task, relay_with_name<admin::quotas::by_user> },
        { "user_create", RunMode::Task, admin::user_create },
        { "user_edit", RunMode::Task, admin::user_edit },
        { "user_delete", RunMode::Task, relay_with_name<admin::users::remove> },
        { "user_set_enabled", RunMode::Task, admin::user_set_enabled },
        { "user_quota_dsm", RunMode::Task, relay_with_name<admin::quotas::by_name> },
        { "user_quota_set", RunMode::Task, admin::user_quota_set },
        { "group_list", RunMode::Task, [](Call const& call) { return relay(call, admin::groups::list()); } },
        { "group_member_list", RunMode::Task, admin::group_member_list },
        { "share_permissions_by_user", RunMode::Task, admin::share_permissions_by_user },
        { "share_permission_set", RunMode::Task, admin::share_permission_set },
        { "share_list", RunMode::Task, [](Call const& call) { return relay(call, admin::permissions::share_list()); } },
        { "app_priv_list", RunMode::Task, [](Call const& call) { return relay(call, admin::permissions::app_list()); } },
        { "app_priv_rules_batch", RunMode::Task, admin::app_priv_rules_batch },
        { "app_priv_set_rule", RunMode::Task, admin::app_priv_set_rule },
    };
}

}
