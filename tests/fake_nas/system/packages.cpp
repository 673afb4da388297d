// SYNO.Core.Package: the installed packages.

#include "fake_nas/registry.h"

namespace tarvelo::fake {

namespace {

Json list(Call& call)
{
    Json packages = Json::array();
    // Timestamps are made up in milliseconds, one day apart in list order: the first package gets
    // this value and the third gets 1,765,172,800,000.
    std::int64_t timestamp = 1'765'000'000'000;
    for (auto const& package : call.state.system.packages) {
        // The status code is 0 only for "running" and 263 for any other status; the install path
        // is built from the package id.
        packages.push_back({
            { "additional", {
                                { "install_type", package.install_type },
                                { "installed_info", { { "is_brick", false }, { "is_broken", false }, { "path", "/volume1/@appstore/" + package.id } } },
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
    auto total = packages.size();
    // Only "offset" sets the start here, not "start"; the total counts every package before
    // paging.
    return ok({ { "packages", page(packages, int_param(call, "offset", 0), int_param(call, "limit", -1)) }, { "total", total } });
}

}

void register_packages(Registry& registry)
{
    registry.add("SYNO.Core.Package", "list", Access::Admin, list);
}

}
