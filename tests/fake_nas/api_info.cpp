// SYNO.API.Info: which APIs the device offers, at which script and versions.

#include "fake_nas/registry.h"

#include <sstream>

namespace tarvelo::fake {

namespace {

// With the defaults, an API missing from the table answers version 1 to 1 at entry.cgi.
struct Versions {
    int min { 1 };
    int max { 1 };
    char const* path { "entry.cgi" };
};

// Version ranges of a DSM 7.2 device; APIs not listed answer 1..1 at entry.cgi.
Versions versions_of(std::string const& api)
{
    // Built once on the first call and shared afterwards. Entries that give only two numbers keep
    // the default entry.cgi path.
    static std::map<std::string, Versions> const known {
        { "SYNO.API.Info", { 1, 1, "query.cgi" } },
        { "SYNO.API.Auth", { 1, 7, "entry.cgi" } },
        { "SYNO.DSM.Info", { 1, 2 } },
        { "SYNO.Core.System", { 1, 3 } },
        { "SYNO.Core.Package", { 1, 2 } },
        { "SYNO.Entry.Request", { 1, 2 } },
        { "SYNO.FileStation.List", { 1, 2 } },
        { "SYNO.FileStation.CreateFolder", { 1, 2 } },
        { "SYNO.FileStation.Rename", { 1, 2 } },
        { "SYNO.FileStation.Delete", { 1, 2 } },
        { "SYNO.FileStation.CopyMove", { 1, 3 } },
        { "SYNO.FileStation.Compress", { 1, 3 } },
        { "SYNO.FileStation.Sharing", { 1, 3 } },
        { "SYNO.FileStation.Download", { 1, 2 } },
    };
    auto found = known.find(api);
    return found == known.end() ? Versions {} : found->second;
}

Json api_info(Call& call, Registry const& registry)
{
    // `query` is "all" or a comma-separated list of names or name prefixes ending in ".".
    auto query = call.param("query", "all");
    std::vector<std::string> wanted;
    std::stringstream list(query);
    // Splitting keeps empty pieces, e.g. "a,,b" gives "a", "" and "b"; an empty item matches
    // nothing.
    for (std::string item; std::getline(list, item, ',');)
        wanted.push_back(item);
    auto is_wanted = [&](std::string const& api) {
        for (auto const& item : wanted) {
            // An item ending in "." matches every API that starts with it. "SYNO.FileStation."
            // selects all FileStation APIs, while an item without the dot matches only that exact
            // name.
            if (item == "all" || item == api || (!item.empty() && item.back() == '.' && api.starts_with(item)))
                return true;
        }
        return false;
    };
    Json data = Json::object();
    // Only registered APIs are reported, so the version table alone never adds an API to the
    // answer.
    for (auto const& api : registry.apis()) {
        if (!is_wanted(api))
            continue;
        auto versions = versions_of(api);
        data[api] = Json { { "maxVersion", versions.max }, { "minVersion", versions.min }, { "path", versions.path }, { "requestFormat", "JSON" } };
    }
    return ok(std::move(data));
}

}

void register_api_info(Registry& registry)
{
    // registry is captured by reference, so it must outlive every call. Each answer lists the APIs
    // registered at the moment of the call.
    registry.add("SYNO.API.Info", "query", Access::Public, [&registry](Call& call) { return api_info(call, registry); });
}

}
