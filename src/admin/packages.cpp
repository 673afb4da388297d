#include "admin/packages.h"

#include "admin/session.h"
#include "shell/args.h"

namespace tarvelo::admin {

namespace packages {

Request list_installed()
{
    return request(Verb::Get, "SYNO.Core.Package", "2", "list", { { "additional", installed_fields } });
}

Request list_server()
{
    return request(Verb::Get, "SYNO.Core.Package.Server", "2", "list", { { "blforcereload", "false" } });
}

Request uninstall(std::string const& id)
{
    return request(Verb::Post, "SYNO.Core.Package.Uninstallation", "1", "uninstall", { { "id", id } });
}

Request start(std::string const& id)
{
    return request(Verb::Post, "SYNO.Core.Package.Control", "1", "start", { { "id", id } });
}

Request stop(std::string const& id)
{
    return request(Verb::Post, "SYNO.Core.Package.Control", "1", "stop", { { "id", id } });
}

Request start_download(InstallRequest const& install)
{
    DsmParameters own {
        { "name", json_quoted(install.id) },
        { "url", json_quoted(install.url) },
        { "filesize", std::to_string(install.size) },
        { "type", "0" },
        { "blqinst", "false" },
        { "operation", json_quoted("install") },
    };
    if (!install.checksum.empty())
        own["checksum"] = json_quoted(install.checksum);
    return request(Verb::Post, "SYNO.Core.Package.Installation", "1", "install", std::move(own));
}

Request check_download(std::string const& taskid)
{
    return request(Verb::Post, "SYNO.Core.Package.Installation.Download", "1", "check", { { "taskid", json_quoted(taskid) } });
}

Request install_file(std::string const& filename, std::string const& volume)
{
    return request(Verb::Post, "SYNO.Core.Package.Installation", "1", "install",
        { { "path", json_quoted(filename) }, { "volume", json_quoted(volume) } });
}

}

namespace {

template<Request (*build)(std::string const&)>
CommandResult by_id(Json const& args, AppState& state, std::string_view command)
{
    auto id = TRY(args::text(args, command, "id"));
    return pass_through(state, build(id));
}

CommandResult package_install(Json const& args, AppState& state)
{
    constexpr std::string_view command = "package_install";
    packages::InstallRequest install {
        TRY(args::text(args, command, "id")),
        TRY(args::text(args, command, "url")),
        TRY(args::text(args, command, "volume")),
        TRY(args::size(args, command, "size")),
        TRY(args::text(args, command, "checksum")),
    };
    auto session = TRY(open_session(state));
    return envelope(packages::install(**session, install));
}

}

CommandList package_commands()
{
    return {
        { "package_list_installed", RunMode::Task, [](Json const&, AppState& state) { return pass_through(state, packages::list_installed()); } },
        { "package_list_server", RunMode::Task, [](Json const&, AppState& state) { return pass_through(state, packages::list_server()); } },
        { "package_install", RunMode::Task, package_install },
        { "package_uninstall", RunMode::Task, [](Json const& args, AppState& state) { return by_id<packages::uninstall>(args, state, "package_uninstall"); } },
        { "package_start", RunMode::Task, [](Json const& args, AppState& state) { return by_id<packages::start>(args, state, "package_start"); } },
        { "package_stop", RunMode::Task, [](Json const& args, AppState& state) { return by_id<packages::stop>(args, state, "package_stop"); } },
    };
}

}
