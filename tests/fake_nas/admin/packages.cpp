// SYNO.Core.Package (the installed packages), SYNO.Core.Package.Server (the
// catalogue), .Control (start, stop), .Uninstallation, and the installation from a
// download link: .Installation install with a url starts a download task, which
// .Installation.Download check reports as "downloading" a scripted number of times
// and then as "non_installed" with the downloaded file; .Installation install with
// that file's `path` and a `volume` installs it.

#include "fake_nas/admin/admin_handlers.h"

#include <algorithm>

namespace tarvelo::fake::admin {

namespace {

Package* find_package(NasState& state, std::string const& id)
{
    auto found = std::ranges::find_if(state.system.packages, [&](Package const& p) { return p.id == id; });
    return found == state.system.packages.end() ? nullptr : &*found;
}

Json package_list(Call& call)
{
    Json packages = Json::array();
    // Each package's timestamp is one day (86,400,000 ms) later than the one before it, so the
    // first is 1,765,000,000,000 and the third is 1,765,172,800,000.
    std::int64_t timestamp = 1'765'000'000'000;
    for (auto const& package : call.state.system.packages) {
        // ctl_uninstall is false exactly for system packages, matching uninstall, which refuses
        // them. installed_info.path joins the package's volume, "/@appstore/" and its id.
        // status_code is 0 only while the status is "running".
        packages.push_back({
            { "additional", {
                                { "ctl_uninstall", package.install_type != "system" },
                                { "description", package.description },
                                { "install_type", package.install_type },
                                { "installed_info", { { "is_brick", false }, { "is_broken", false }, { "path", package.volume + "/@appstore/" + package.id } } },
                                { "maintainer", "Synology Inc." },
                                { "startable", package.startable },
                                { "status", package.status },
                                { "status_code", package.status == "running" ? 0 : 263 },
                                { "status_origin", package.status },
                            } },
            { "id", package.id },
            { "name", package.name },
            { "timestamp", timestamp },
            { "version", package.version },
        });
        timestamp += 86'400'000;
    }
    // total is read before paging, so it counts every installed package even when offset and limit
    // return a shorter page.
    auto total = packages.size();
    return ok({ { "packages", page(packages, int_param(call, "offset", 0), int_param(call, "limit", -1)) }, { "total", total } });
}

// Builds the catalogue from admin.server_packages. Every entry goes into packages and beta entries
// also go into beta_packages. categories collects each non-empty category once, in order of first
// appearance.
Json server_list(Call& call)
{
    Json packages = Json::array();
    Json beta = Json::array();
    Json categories = Json::array();
    for (auto const& package : call.state.admin.server_packages) {
        Json entry = { { "beta", package.beta }, { "category", package.category }, { "desc", package.desc }, { "dname", package.dname },
            { "id", package.id }, { "link", package.link }, { "md5", package.md5 }, { "thumbnail", Json::array() }, { "version", package.version } };
        // With size_as_text, a size of 1024 is sent as the string "1024" instead of the number
        // 1024.
        if (package.size_as_text)
            entry["size"] = std::to_string(package.size);
        else
            entry["size"] = package.size;
        // beta receives a copy before entry is moved into packages. If these two steps were
        // swapped, beta would get a moved-from value.
        if (package.beta)
            beta.push_back(entry);
        packages.push_back(std::move(entry));
        // A linear search keeps categories free of duplicates. For packages with categories A, B,
        // A the list becomes A, B.
        if (!package.category.empty() && std::ranges::find(categories, Json(package.category)) == categories.end())
            categories.push_back(package.category);
    }
    return ok({ { "banners", Json::array() }, { "beta_packages", std::move(beta) }, { "categories", std::move(categories) },
        { "packages", std::move(packages) } });
}

// Shared by start and stop. It only sets status to "running" or "stop" and never looks at the
// current status, so starting an already running package succeeds. Packages that are not startable
// are refused before anything changes.
Json control(Call& call, bool start)
{
    auto* package = find_package(call.state, call.param("id"));
    if (!package)
        return fail(admin_error::no_such_package);
    if (!package->startable)
        return fail(admin_error::package_refused);
    package->status = start ? "running" : "stop";
    return ok();
}

Json uninstall(Call& call)
{
    auto* package = find_package(call.state, call.param("id"));
    if (!package)
        return fail(admin_error::no_such_package);
    if (package->install_type == "system")
        return fail(admin_error::package_refused);
    // The id is copied first because erase_if moves or destroys the element that package points
    // into. Comparing against package->id during the erase would read an element the erase is
    // changing.
    auto id = package->id;
    std::erase_if(call.state.system.packages, [&](Package const& p) { return p.id == id; });
    return ok({ { "message", "" }, { "worker_message", Json::array() } });
}

// Handles install with a url. name, url and operation must arrive as quoted text, and operation
// must be exactly "\"install\"". The url must equal the catalogue entry's link, and the result is
// a DownloadTask stored under taskid.
Json start_download(Call& call)
{
    auto& admin = call.state.admin;
    auto id = quoted_text_param(call, "name");
    auto url = quoted_text_param(call, "url");
    if (!id || !url || call.param("operation") != "\"install\"")
        return fail(dsm_error::bad_parameter);
    auto offered = std::ranges::find_if(admin.server_packages, [&](ServerPackage const& p) { return p.id == *id; });
    // An empty url is rejected here, so catalogue entries without a link can never be downloaded.
    if (offered == admin.server_packages.end() || url->empty() || *url != offered->link)
        return fail(admin_error::no_such_package);
    // checksum is optional, but when it is sent it must equal the offered md5.
    if (call.params.contains("checksum") && quoted_text_param(call, "checksum").value_or("") != offered->md5)
        return fail(dsm_error::bad_parameter);
    // The task id comes from the package id alone, e.g. name "X" gives "@SYNOPKG_DOWNLOAD_X". A
    // second download of the same package therefore replaces the first task.
    auto taskid = "@SYNOPKG_DOWNLOAD_" + *id;
    // With download_names_file off the filename stays empty. Such a task can never be installed by
    // path, because install_file skips tasks with empty filenames.
    auto filename = admin.download_names_file ? "/volume1/@tmp/synopkg/download." + random_token(6) + "/" + taskid : std::string();
    // The task takes a copy of the current download_checks, so changing that script later only
    // affects downloads started afterwards.
    admin.downloads[taskid] = DownloadTask { *id, admin.download_checks, filename };
    return ok({ { "progress", 1.0000000000000001e-05 }, { "taskid", taskid } });
}

// Handles install with a path. path and volume must be quoted text, and volume must name an
// existing storage volume. path must be the filename of a task that download_check has already
// reported finished, which is marked by checks_left below zero.
Json install_file(Call& call)
{
    auto& state = call.state;
    auto path = quoted_text_param(call, "path");
    auto volume = quoted_text_param(call, "volume");
    if (!path || !volume)
        return fail(dsm_error::bad_parameter);
    if (std::ranges::none_of(state.system.storage.volumes, [&](Volume const& v) { return v.vol_path == *volume; }))
        return fail(dsm_error::bad_parameter);
    auto task = std::ranges::find_if(state.admin.downloads, [&](auto const& entry) {
        return !entry.second.filename.empty() && entry.second.filename == *path && entry.second.checks_left < 0;
    });
    if (task == state.admin.downloads.end())
        return fail(admin_error::no_such_task);
    auto const& offered = *std::ranges::find_if(state.admin.server_packages, [&](ServerPackage const& p) { return p.id == task->second.package_id; });
    // Any installed package with the same id is removed first, so reinstalling replaces the
    // package instead of duplicating it. The new package takes its name, version and description
    // from the catalogue entry and starts "running" on the chosen volume.
    std::erase_if(state.system.packages, [&](Package const& p) { return p.id == offered.id; });
    Package package { offered.id, offered.dname, offered.version, "running", "", true };
    package.volume = *volume;
    package.description = offered.desc;
    state.system.packages.push_back(package);
    // Erasing the task means the same path cannot be installed twice; a second call fails with
    // no_such_task.
    state.admin.downloads.erase(task);
    return ok({ { "packageName", offered.dname }, { "worker_message", Json::array() } });
}

Json install(Call& call)
{
    // One method serves both forms: a path parameter selects installing a downloaded file, and
    // anything else is treated as starting a download.
    return call.params.contains("path") ? install_file(call) : start_download(call);
}

Json download_check(Call& call)
{
    auto& admin = call.state.admin;
    auto taskid = quoted_text_param(call, "taskid");
    // A missing or unquoted taskid becomes end(), so it fails the same way as an unknown id.
    auto task = taskid ? admin.downloads.find(*taskid) : admin.downloads.end();
    if (task == admin.downloads.end())
        return fail(admin_error::no_such_task);
    auto& download = task->second;
    auto const& offered = *std::ranges::find_if(admin.server_packages, [&](ServerPackage const& p) { return p.id == download.package_id; });
    Json data = { { "id", offered.id }, { "name", offered.dname }, { "version", offered.version }, { "taskid", *taskid } };
    // Each check decrements checks_left while it is above zero. With the default script of 2: the
    // first check answers downloading (2→1), the second answers downloading (1→0), and the third
    // answers non_installed.
    if (download.checks_left > 0) {
        --download.checks_left;
        data["status"] = "downloading";
        data["progress"] = 0.5;
        return ok(data);
    }
    download.checks_left = -1; // downloaded: the file may now be installed
    data["status"] = "non_installed";
    data["status_origin"] = "non_installed";
    data["install_type"] = "";
    data["startable"] = true;
    // The filename is only present when download_names_file was on when the download started.
    if (!download.filename.empty())
        data["filename"] = download.filename;
    return ok(data);
}

}

// Every package method requires Access::Admin; start and stop reuse control with a fixed flag.
void register_package_admin(Registry& registry)
{
    registry.add("SYNO.Core.Package", "list", Access::Admin, package_list);
    registry.add("SYNO.Core.Package.Server", "list", Access::Admin, server_list);
    registry.add("SYNO.Core.Package.Control", "start", Access::Admin, [](Call& call) { return control(call, true); });
    registry.add("SYNO.Core.Package.Control", "stop", Access::Admin, [](Call& call) { return control(call, false); });
    registry.add("SYNO.Core.Package.Uninstallation", "uninstall", Access::Admin, uninstall);
    registry.add("SYNO.Core.Package.Installation", "install", Access::Admin, install);
    registry.add("SYNO.Core.Package.Installation.Download", "check", Access::Admin, download_check);
}

}
