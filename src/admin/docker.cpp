#include "admin/docker.h"

#include "admin/session.h"
#include "shell/args.h"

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
    return request(Verb::Get, "SYNO.Docker.Container", "1", "start", { { "name", name } });
}

Request stop(std::string const& name)
{
    return request(Verb::Get, "SYNO.Docker.Container", "1", "stop", { { "name", name } });
}

Request resources()
{
    return request(Verb::Get, "SYNO.Docker.Container.Resource", "1", "get");
}

std::string failed_to_stop(Json const& stop_reply)
{
    return "Failed to stop container: " + stop_reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}

namespace {

template<Request (*build)(std::string const&)>
CommandResult by_name(Json const& args, AppState& state, std::string_view command)
{
    auto name = TRY(args::text(args, command, "name"));
    return pass_through(state, build(name));
}

// Stop, then start at once under the same hold of the session lock; the start goes
// out only when the device confirmed the stop.
CommandResult docker_restart(Json const& args, AppState& state)
{
    auto name = TRY(args::text(args, "docker_restart", "name"));
    auto session = TRY(open_session(state));
    auto stopped = TRY(send(**session, docker::stop(name)));
    if (!is_success(stopped))
        return std::unexpected(docker::failed_to_stop(stopped));
    return envelope(send(**session, docker::start(name)));
}

}

CommandList docker_commands()
{
    return {
        { "docker_list", RunMode::Task, [](Json const&, AppState& state) { return pass_through(state, docker::list()); } },
        { "docker_get_container", RunMode::Task, [](Json const& args, AppState& state) { return by_name<docker::get>(args, state, "docker_get_container"); } },
        { "docker_start", RunMode::Task, [](Json const& args, AppState& state) { return by_name<docker::start>(args, state, "docker_start"); } },
        { "docker_stop", RunMode::Task, [](Json const& args, AppState& state) { return by_name<docker::stop>(args, state, "docker_stop"); } },
        { "docker_restart", RunMode::Task, docker_restart },
        { "docker_get_resource", RunMode::Task, [](Json const&, AppState& state) { return pass_through(state, docker::resources()); } },
    };
}

}
