/*
 * Implements the commands that read the signed-in device's state. Each one takes the lock on
 * `state.api` and refuses with the not-connected text when no session is held. Otherwise it sends
 * DSM Web API parameters to "entry.cgi" or to a session helper and returns the reply. Argument
 * checks run before the lock is taken, so a malformed argument never waits on the session. A
 * failed read becomes the command's error, except in system info, where it only empties its own
 * member.
 */
#include "connection/system_commands.h"

#include "connection/errors.h"
#include "connection/synology.h"
#include "shell/args.h"

namespace tarvelo {

namespace {

// The `data` member of a read's reply; null when the read failed, was refused (and so
// carries no `data`) or answered something other than an object.
Json data_or_null(ErrorOr<Json> const& outcome)
{
    return outcome ? data_of(*outcome) : Json();
}

// Turns a read into the command's result: the error text on failure, otherwise the whole reply,
// not just its `data` member.
CommandResult pass_through(ErrorOr<Json> outcome)
{
    if (!outcome)
        return std::unexpected(std::move(outcome.error()));
    return Value(std::move(*outcome));
}

}

CommandResult nas_get_system_info(Json const&, AppState& state)
{
    auto session = state.api->lock();
    // The lock is taken even when nobody is signed in; with no client behind it, the command fails
    // before any request is sent.
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    // This reference is only good while `session` holds the lock, which lasts until the function
    // returns.
    SynologyApi const& api = **session;

    // One after another: a refused or broken read only empties its own member.
    Json dsm = data_or_null(api.get_dsm_info());
    Json utilization = data_or_null(api.get("entry.cgi",
        { { "api", "SYNO.Core.System.Utilization" }, { "version", "1" }, { "method", "get" } }));
    Json storage = data_or_null(api.get("entry.cgi",
        { { "api", "SYNO.Storage.CGI.Storage" }, { "version", "1" }, { "method", "load_info" } }));
    Json packages = data_or_null(api.get_packages());

    // All four members are always present, and a failed read shows as null; for example, a refused
    // storage read still answers `dsm`, `packages` and `utilization`.
    Json reply = Json::object();
    reply["dsm"] = std::move(dsm);
    reply["packages"] = std::move(packages);
    reply["storage"] = std::move(storage);
    reply["utilization"] = std::move(utilization);
    return Value(std::move(reply));
}

CommandResult nas_get_logs(Json const& args, AppState& state)
{
    // A bad offset, limit or log type fails here, without touching the session.
    auto offset = TRY(args::optional_count(args, "nas_get_logs", "offset"));
    auto limit = TRY(args::optional_count(args, "nas_get_logs", "limit"));
    auto logtype = TRY(args::optional_text(args, "nas_get_logs", "logtype"));

    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));

    // With no arguments this asks for offset "0" and limit "100".
    DsmParameters parameters {
        { "api", "SYNO.Core.SyslogClient.Log" },
        { "version", "1" },
        { "method", "list" },
        { "offset", std::to_string(offset.value_or(0)) },
        { "limit", std::to_string(limit.value_or(100)) },
    };
    // An absent log type becomes "general"; only an explicitly empty text drops the parameter.
    std::string const type = logtype.value_or("general");
    // An empty log type asks for every type, which the device expresses by its absence.
    if (!type.empty())
        parameters["logtype"] = type;
    return pass_through((*session)->get("entry.cgi", std::move(parameters)));
}

CommandResult nas_get_log_status(Json const&, AppState& state)
{
    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    return pass_through((*session)->get("entry.cgi",
        { { "api", "SYNO.Core.SyslogClient.Status" }, { "version", "1" }, { "method", "cnt_get" } }));
}

CommandResult nas_get_latest_logs(Json const&, AppState& state)
{
    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    return pass_through((*session)->get("entry.cgi",
        { { "api", "SYNO.Core.SyslogClient.Status" }, { "version", "1" }, { "method", "latestlog_get" } }));
}

CommandResult nas_get_connections(Json const& args, AppState& state)
{
    auto offset = TRY(args::optional_count(args, "nas_get_connections", "offset"));
    auto limit = TRY(args::optional_count(args, "nas_get_connections", "limit"));

    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    // With no arguments this asks for offset "0" and limit "50".
    return pass_through((*session)->get("entry.cgi",
        {
            { "api", "SYNO.Core.CurrentConnection" },
            { "version", "1" },
            { "method", "list" },
            { "offset", std::to_string(offset.value_or(0)) },
            { "limit", std::to_string(limit.value_or(50)) },
        }));
}

}
