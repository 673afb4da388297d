#pragma once
// Packages: the request builders, the installation flow and the six commands.

#include "admin/request.h"
#include "command/app_state.h"
#include "command/command.h"

#include <chrono>
#include <cstdint>

namespace tarvelo::admin {

namespace packages {

// The `additional` members asked with the installed list: those the Packages view
// reads (running state, whether it can start, system packages, the install volume).
inline constexpr char const* installed_fields = R"(["description","installed_info","status","startable","install_type","ctl_uninstall"])";

Request list_installed();
Request list_server();
Request uninstall(std::string const& id);
Request start(std::string const& id);
Request stop(std::string const& id);

struct InstallRequest {
    std::string id;
    std::string url;
    std::string volume;
    std::uint64_t size { 0 };
    std::string checksum;
};

Request start_download(InstallRequest const&);
Request check_download(std::string const& taskid);
Request install_file(std::string const& filename, std::string const& volume);

// The single-line rendering of a JSON value in the flow's progress lines and texts:
// Null, Bool(true), Number(1), String("a"), Array [..], Object {"key": ..}.
std::string render(Json const&);
std::string render_result(ErrorOr<Json> const&);

// The whole flow on a session the caller holds locked, its download checks at the
// pace `polling` sets (the state's `install_polling`: 40 checks, 3 s before each;
// tests shorten it).
ErrorOr<Json> install(SynologyApi const&, InstallRequest const&, InstallPolling const& polling);

}

CommandList package_commands();

}
