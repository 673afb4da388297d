/*
 * Builds the package requests, from listing and control to the three steps of installing from a
 * link, and registers the six package commands. Simple commands hand a builder to relay or
 * with_id. package_install gathers its five arguments into an InstallRequest, runs the install
 * flow on one opened session and passes the result through envelope.
 */
#include "admin/packages.h"

#include "admin/relay.h"
#include "command/args.h"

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
    // Text values are JSON-quoted, while the size and flags go as bare literals; a size of 1024,
    // for example, is sent as 1024 without quotes.
    DsmParameters own {
        { "name", json_quoted(install.id) },
        { "url", json_quoted(install.url) },
        { "filesize", std::to_string(install.size) },
        { "type", "0" },
        { "blqinst", "false" },
        { "operation", json_quoted("install") },
    };
    // An empty checksum leaves the parameter out instead of sending it empty.
    if (!install.checksum.empty())
        own["checksum"] = json_quoted(install.checksum);
    return request(Verb::Post, "SYNO.Core.Package.Installation", "1", "install", std::move(own));
}

Request check_download(std::string const& taskid)
{
    // The taskid taken from the first step's reply, quoted as JSON text.
    return request(Verb::Post, "SYNO.Core.Package.Installation.Download", "1", "check", { { "taskid", json_quoted(taskid) } });
}

Request install_file(std::string const& filename, std::string const& volume)
{
    // Uses the same method and version as start_download; only the parameters differ, here the
    // downloaded filename and the target volume.
    return request(Verb::Post, "SYNO.Core.Package.Installation", "1", "install",
        { { "path", json_quoted(filename) }, { "volume", json_quoted(volume) } });
}

}

namespace {

CommandResult package_install(Call const& call)
{
    // Fields are read in declaration order, so the first missing or invalid argument is the one
    // reported, before any session opens.
    packages::InstallRequest install {
        TRY(args::text(call, "id")),
        TRY(args::text(call, "url")),
        TRY(args::text(call, "volume")),
        TRY(args::size(call, "size")),
        TRY(args::text(call, "checksum")),
    };
    auto session = TRY(open_session(call));
    // The flow's result, whether success or error, is passed through envelope.
    return envelope(packages::install(*session, install, call.state.install_polling));
}

}

CommandList package_commands()
{
    return {
        { "package_list_installed", RunMode::Task, [](Call const& call) { return relay(call, packages::list_installed()); } },
        { "package_list_server", RunMode::Task, [](Call const& call) { return relay(call, packages::list_server()); } },
        { "package_install", RunMode::Task, package_install },
        { "package_uninstall", RunMode::Task, with_id<packages::uninstall> },
        { "package_start", RunMode::Task, with_id<packages::start> },
        { "package_stop", RunMode::Task, with_id<packages::stop> },
    };
}

}
