#include "media/scan.h"

#include "base/json_read.h"

#include <unordered_set>
#include <vector>

namespace tarvelo::media {

namespace {

constexpr std::uint32_t listing_limit = 2000;

Json record_of(Json const& entry, std::string const& folder, std::string const* extension)
{
    auto const& additional = member_or_null(entry, "additional");
    Json record {
        { "folder", folder },
        { "mtime", member_or_null(member_or_null(additional, "time"), "mtime") },
        { "name", member_or_null(entry, "name") },
        { "path", member_or_null(entry, "path") },
        { "size", member_or_null(additional, "size") },
    };
    if (extension)
        record["ext"] = *extension;
    return record;
}

}

ErrorOr<Json> scan_library(SynologyApi const& session, std::string const& folder, Library library)
{
    std::vector<std::string> stack { folder };
    std::unordered_set<std::string> listed;
    Json records = Json::array();
    while (!stack.empty()) {
        auto current = std::move(stack.back());
        stack.pop_back();
        if (!listed.insert(current).second)
            continue;
        auto reply = TRY(session.get(folder_listing(current, listing_limit)));
        if (!is_success(reply))
            continue;
        auto const& files = member_or_null(member_or_null(reply, "data"), "files");
        if (!files.is_array() || files.empty())
            continue;
        for (auto const& entry : files) {
            auto const& is_directory = member_or_null(entry, "isdir");
            if (is_directory.is_boolean() && is_directory.get<bool>()) {
                auto const& path = member_or_null(entry, "path");
                stack.push_back(path.is_string() ? path.get<std::string>() : std::string());
                continue;
            }
            auto const& name = member_or_null(entry, "name");
            auto extension = extension_of(name.is_string() ? name.get_ref<std::string const&>() : std::string());
            if (!in_library(extension, library))
                continue;
            records.push_back(record_of(entry, current, library == Library::Audio ? &extension : nullptr));
        }
    }
    auto total = records.size();
    if (library == Library::Video)
        return Json { { "success", true }, { "total", total }, { "videos", std::move(records) } };
    return Json { { "files", std::move(records) }, { "success", true }, { "total", total } };
}

}
