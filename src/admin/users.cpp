/*
 * Builds the user, group and quota requests and wires them into the eleven user commands. Most
 * commands read their text arguments, build one Request and relay it, answering the device's reply
 * as it is. user_quota_set instead checks the size, sends a one-element compound write and answers
 * only whether its first result succeeded.
 */
#include "admin/users.h"

#include "admin/relay.h"
#include "command/args.h"

namespace tarvelo::admin {

namespace users {

Request list()
{
    // The page is fixed at offset 0 and limit 200, so only the first 200 local users are listed.
    return request(Verb::Get, "SYNO.Core.User", "1", "list",
        { { "type", "local" }, { "offset", "0" }, { "limit", "200" }, { "additional", list_fields } });
}

Request get(std::string const& name)
{
    return request(Verb::Get, "SYNO.Core.User", "1", "get", { { "name", name }, { "additional", get_fields } });
}

Request create(std::string const& name, std::string const& password, std::string const& email, std::string const& description)
{
    DsmParameters own { { "name", name }, { "password", password } };
    // An empty email or description is left out, so the device gets no member rather than an empty
    // one.
    if (!email.empty())
        own["email"] = email;
    if (!description.empty())
        own["description"] = description;
    return request(Verb::Post, "SYNO.Core.User", "1", "create", std::move(own));
}

Request edit(std::string const& name, std::optional<std::string> const& email, std::optional<std::string> const& description)
{
    DsmParameters own { { "name", name } };
    // An email or description given as empty text is still sent; only an absent one is left out.
    if (email)
        own["email"] = *email;
    if (description)
        own["description"] = *description;
    return request(Verb::Post, "SYNO.Core.User", "1", "set", std::move(own));
}

Request remove(std::string const& name)
{
    return request(Verb::Post, "SYNO.Core.User", "1", "delete", { { "name", name } });
}

Request set_enabled(std::string const& name, bool enabled)
{
    // The enabled flag is sent inverted as `expired`, so true becomes "false".
    return request(Verb::Post, "SYNO.Core.User", "1", "set", { { "name", name }, { "expired", enabled ? "false" : "true" } });
}

}

namespace groups {

Request list()
{
    return request(Verb::Get, "SYNO.Core.Group", "1", "list", { { "type", "local" }, { "offset", "0" }, { "limit", "200" } });
}

Request members(std::string const& group)
{
    // The group name goes under both `group` and `group_name`.
    return request(Verb::Get, "SYNO.Core.Group.Member", "1", "list",
        { { "group", group }, { "group_name", group }, { "offset", "0" }, { "limit", "200" } });
}

}

namespace quotas {

Request by_user(std::string const& name)
{
    return request(Verb::Get, "SYNO.Core.Quota", "1", "get", { { "user", name } });
}

Request by_name(std::string const& name)
{
    return request(Verb::Get, "SYNO.Core.Quota", "1", "get", { { "name", name } });
}

Json set(std::string const& user, std::string const& volume, std::uint64_t quota_mb)
{
    // MiB become bytes by a 20-bit shift, so 5 MiB becomes 5242880 bytes. Values above
    // quotas::largest_mb would lose their top bits, and user_quota_set refuses them before this is
    // built.
    return {
        { "api", "SYNO.Core.Quota" },
        { "method", "set" },
        { "name", user },
        { "user_quota", Json::array({ { { "quota", quota_mb << 20 }, { "volume", volume } } }) },
        { "version", 1 },
    };
}

}

namespace {

CommandResult user_create(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto password = TRY(args::text(call, "password"));
    auto email = TRY(args::text(call, "email"));
    auto description = TRY(args::text(call, "description"));
    return relay(call, users::create(name, password, email, description));
}

CommandResult user_edit(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    // These arrive as optionals, and edit sends only those that hold a value.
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
    // The check runs before the session opens, so a refused quota sends nothing and never takes
    // the lock. At the limit, 2^44 - 1 MiB shifts to 2^64 - 2^20 bytes, which fits. 2^44 MiB would
    // be 2^64 and wrap to 0.
    if (quota_mb > quotas::largest_mb)
        return std::unexpected(args::rejection("quotaMb", call.name,
            std::to_string(quota_mb) + " MiB is more than 64 bits of bytes hold (at most " + std::to_string(quotas::largest_mb) + ")"));
    auto session = TRY(open_session(call));
    // A single quota sub-request goes in a compound GET that counts as a write.
    auto reply = TRY(session->compound_get(Json::array({ quotas::set(user, volume, quota_mb) }), Effect::Writes));
    // The answer is only the first result's success flag, not the device's reply.
    return Value(Json { { "success", first_result_succeeded(reply) } });
}

}

CommandList user_commands()
{
    // Commands that need only `name` use with_name, which reads that argument and relays the built
    // request. user_quota and user_quota_dsm ask the same API, under `user` and under `name`
    // respectively.
    return {
        { "user_list", RunMode::Task, [](Call const& call) { return relay(call, users::list()); } },
        { "user_get", RunMode::Task, with_name<users::get> },
        { "user_quota", RunMode::Task, with_name<quotas::by_user> },
        { "user_create", RunMode::Task, user_create },
        { "user_edit", RunMode::Task, user_edit },
        { "user_delete", RunMode::Task, with_name<users::remove> },
        { "user_set_enabled", RunMode::Task, user_set_enabled },
        { "user_quota_dsm", RunMode::Task, with_name<quotas::by_name> },
        { "user_quota_set", RunMode::Task, user_quota_set },
        { "group_list", RunMode::Task, [](Call const& call) { return relay(call, groups::list()); } },
        { "group_member_list", RunMode::Task, group_member_list },
    };
}

}
