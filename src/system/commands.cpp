/*
 * Registers five commands that read the device, each run as a task. Four of them build a single
 * request from system/requests.h and hand it to relay together with the call. nas_get_system_info
 * instead opens one session, sends four reads one after another, and merges their outcomes into
 * one object. In that object each member is its reply's data, or null. Paging arguments are
 * optional counts.
 */
#include "system/commands.h"

#include "command/args.h"
#include "command/session.h"
#include "system/requests.h"

namespace tarvelo::system {

namespace {

// The `data` member of a read's reply; null when the read failed, was refused (and so
// carries no `data`) or answered something other than an object.
Json data_or_null(ErrorOr<Json> const& outcome)
{
    // An error outcome becomes a default Json (null). A successful outcome is passed to data_of.
    return outcome ? data_of(*outcome) : Json();
}

CommandResult nas_get_system_info(Call const& call)
{
    // When the session cannot be opened, TRY returns that failure from the command before any read
    // is sent.
    auto session = TRY(open_session(call));

    // One after another: a refused or broken read only empties its own member.
    auto dsm = session->send(system::dsm_info());
    auto utilization = session->send(system::utilization());
    auto storage = session->send(system::storage());
    auto packages = session->send(system::packages());
    // The four results are passed on as ErrorOr values rather than unwrapped with TRY, so a failed
    // read does not stop the reads after it.
    return Value(system_information(dsm, utilization, storage, packages));
}

CommandResult nas_get_logs(Call const& call)
{
    auto offset = TRY(args::optional_count(call, "offset"));
    auto limit = TRY(args::optional_count(call, "limit"));
    auto logtype = TRY(args::optional_text(call, "logtype"));
    // Missing arguments default to offset 0, limit 100 and logtype "general". An empty logtype
    // that is given explicitly is passed on as it is.
    return relay(call, logs(offset.value_or(0), limit.value_or(100), logtype.value_or("general")));
}

CommandResult nas_get_log_status(Call const& call)
{
    return relay(call, log_status());
}

CommandResult nas_get_latest_logs(Call const& call)
{
    return relay(call, latest_logs());
}

CommandResult nas_get_connections(Call const& call)
{
    auto offset = TRY(args::optional_count(call, "offset"));
    auto limit = TRY(args::optional_count(call, "limit"));
    // Missing arguments default to offset 0 and limit 50.
    return relay(call, connections(offset.value_or(0), limit.value_or(50)));
}

}

Json system_information(ErrorOr<Json> const& dsm, ErrorOr<Json> const& utilization, ErrorOr<Json> const& storage,
    ErrorOr<Json> const& packages)
{
    Json reply = Json::object();
    reply["dsm"] = data_or_null(dsm);
    reply["packages"] = data_or_null(packages);
    reply["storage"] = data_or_null(storage);
    reply["utilization"] = data_or_null(utilization);
    return reply;
}

}

namespace tarvelo {

CommandList system_commands()
{
    using namespace system;
    return {
        { "nas_get_system_info", RunMode::Task, nas_get_system_info },
        { "nas_get_logs", RunMode::Task, nas_get_logs },
        { "nas_get_log_status", RunMode::Task, nas_get_log_status },
        { "nas_get_latest_logs", RunMode::Task, nas_get_latest_logs },
        { "nas_get_connections", RunMode::Task, nas_get_connections },
    };
}

}
