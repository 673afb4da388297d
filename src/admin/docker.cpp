/*
 * Builds the container requests and registers the six container commands that use them. Each
 * builder returns a request value for one container method. The command table hands these to relay
 * or with_name, while docker_restart chains a stop and a start on one opened session and turns an
 * unconfirmed stop into the error text from failed_to_stop.
 */
#include "admin/docker.h"

#include "admin/relay.h"
#include "command/args.h"

namespace tarvelo::admin {

namespace docker {

Request list()
{
    return request(Verb::Get, "SYNO.Docker.Container", "1", "list", { { "limit", "-1" }, { "offset", "0" }, { "type", "all" } });
}

Request get(std::string const& name)
{
    return request(Verb::Get, "SYNO.Docker.Container", "1", "get", { { "name", name } });
}

Request start(std::string const& name)
{
    // Start and stop are built with get_that_writes, not request, which marks them as GETs that
    // change state, unlike list and get.
    return get_that_writes("SYNO.Docker.Container", "1", "start", { { "name", name } });
}

Request stop(std::string const& name)
{
    return get_that_writes("SYNO.Docker.Container", "1", "stop", { { "name", name } });
}

Request resources()
{
    return request(Verb::Get, "SYNO.Docker.Container.Resource", "1", "get");
}

std::string failed_to_stop(Json const& stop_reply)
{
    // Dumps the reply on one line with no indentation and replaces invalid UTF-8 instead of
    // throwing, so the error text can always be built.
    return "Failed to stop container: " + stop_reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}

namespace {

// Stop, then start at once under the same hold of the session lock; the start goes
// out only when the device confirmed the stop.
CommandResult docker_restart(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    auto session = TRY(open_session(call));
    auto stopped = TRY(send(*session, docker::stop(name)));
    if (!is_success(stopped))
        return std::unexpected(docker::failed_to_stop(stopped));
    // Unlike the stop, whose reply is inspected, the start's reply or error is passed through
    // envelope and returned.
    return envelope(send(*session, docker::start(name)));
}

}

CommandList docker_commands()
{
    return {
        { "docker_list", RunMode::Task, [](Call const& call) { return relay(call, docker::list()); } },
        { "docker_get_container", RunMode::Task, with_name<docker::get> },
        { "docker_start", RunMode::Task, with_name<docker::start> },
        { "docker_stop", RunMode::Task, with_name<docker::stop> },
        { "docker_restart", RunMode::Task, docker_restart },
        { "docker_get_resource", RunMode::Task, [](Call const& call) { return relay(call, docker::resources()); } },
    };
}

}
