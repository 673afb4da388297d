// SYNO.Docker.Container (list, get, start, stop) and SYNO.Docker.Container.Resource.

#include "fake_nas/admin/admin_handlers.h"

namespace tarvelo::fake::admin {

namespace {

// Pid is 24000 plus the name's length while running, so an eight-character name gives 24008, and 0
// when stopped. created is always one day before started_at, so it moves whenever start resets
// that time.
Json container_record(Container const& container)
{
    // The top-level status says stopped, while State.Status and up_status say exited.
    auto status = container.running ? "running" : "stopped";
    return {
        { "State", { { "Dead", false }, { "Error", "" }, { "ExitCode", 0 }, { "OOMKilled", false }, { "Paused", false }, { "Pid", container.running ? 24000 + static_cast<int>(container.name.size()) : 0 }, { "Restarting", false }, { "Running", container.running }, { "StartedTs", container.started_at }, { "Status", container.running ? "running" : "exited" } } },
        { "cmd", "/init" },
        { "created", container.started_at - 86'400 },
        { "enable_service_portal", false },
        { "exporting", false },
        { "id", container.id },
        { "image", container.image },
        { "is_ddsm", false },
        { "is_package", false },
        { "name", container.name },
        { "services", nullptr },
        { "status", status },
        { "up_status", container.running ? "Up" : "Exited (0)" },
        { "up_time", container.started_at },
    };
}

Json list(Call& call)
{
    Json containers = Json::array();
    for (auto const& container : call.state.admin.containers)
        containers.push_back(container_record(container));
    // total is counted over the whole list before page receives it, so it stays the full count
    // whatever offset and limit ask for. limit defaults to -1 and offset to 0, and both are echoed
    // back.
    auto total = containers.size();
    return ok({ { "containers", page(containers, int_param(call, "offset", 0), int_param(call, "limit", -1)) },
        { "limit", int_param(call, "limit", -1) }, { "offset", int_param(call, "offset", 0) }, { "total", total } });
}

Json get(Call& call)
{
    // An unknown name fails with no_such_container before any record is built.
    auto* container = call.state.admin.find_container(call.param("name"));
    if (!container)
        return fail(admin_error::no_such_container);
    return ok({ { "details", container_record(*container) }, { "profile", { { "image", container->image }, { "name", container->name } } } });
}

Json figures(Container const& container)
{
    // A stopped container reports zero cpu, memory and percentage. The percentage divides by
    // 8'589'934'592 (8 << 30), so a memory figure of 612'368'384 gives about 7.13.
    return { { "cpu", container.running ? container.cpu : 0.0 }, { "memory", container.running ? container.memory : 0 },
        { "memoryPercent", container.running ? static_cast<double>(container.memory) / 8'589'934'592.0 * 100.0 : 0.0 },
        { "name", container.name } };
}

Json start(Call& call)
{
    auto* container = call.state.admin.find_container(call.param("name"));
    if (!container)
        return fail(admin_error::no_such_container);
    // Starting a running container fails with container_state and leaves it untouched.
    if (container->running)
        return fail(admin_error::container_state);
    container->running = true;
    // The new start time feeds StartedTs, up_time and created in later records.
    container->started_at = static_cast<std::int64_t>(std::time(nullptr));
    auto data = figures(*container);
    data["start_dependent_container"] = false;
    // The answer is built directly with data, httpd_restart and success at the top; data adds
    // start_dependent_container to the usual figures.
    return Json { { "data", data }, { "httpd_restart", false }, { "success", true } };
}

Json stop(Call& call)
{
    auto* container = call.state.admin.find_container(call.param("name"));
    if (!container)
        return fail(admin_error::no_such_container);
    // Stopping a stopped container also fails with container_state.
    if (!container->running)
        return fail(admin_error::container_state);
    // started_at is left as it was, so a stopped record still shows the last start time.
    container->running = false;
    return Json { { "data", figures(*container) }, { "httpd_restart", false }, { "success", true } };
}

// Gives figures for every container, running or not, with the stopped ones at zero.
Json resources(Call& call)
{
    Json list = Json::array();
    for (auto const& container : call.state.admin.containers)
        list.push_back(figures(container));
    return Json { { "data", { { "resources", std::move(list) } } }, { "httpd_restart", false }, { "success", true } };
}

}

void register_docker(Registry& registry)
{
    // All five calls need Access::Admin, and the Resource API maps its get method to resources.
    registry.add("SYNO.Docker.Container", "list", Access::Admin, list);
    registry.add("SYNO.Docker.Container", "get", Access::Admin, get);
    registry.add("SYNO.Docker.Container", "start", Access::Admin, start);
    registry.add("SYNO.Docker.Container", "stop", Access::Admin, stop);
    registry.add("SYNO.Docker.Container.Resource", "get", Access::Admin, resources);
}

}
