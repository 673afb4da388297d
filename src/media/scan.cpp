/*
 * Walks a folder tree depth first from an explicit stack, sending one listing per folder through
 * the session and collecting the library's files as records. Sets of listed paths and real paths
 * keep any folder from being listed twice. The depth and folder-count bounds end the whole walk,
 * and the reply then names the stop.
 */
#include "media/scan.h"

#include "base/json_read.h"
#include "media/texts.h"

#include <optional>
#include <unordered_set>
#include <vector>

namespace tarvelo::media {

namespace {

// A folder with more entries contributes only its first 2000 in name order, and subfolders past
// that point are never walked.
constexpr std::uint32_t listing_limit = 2000;

struct PendingFolder {
    std::string path;
    std::string real_path; // empty when the device gave none
    std::size_t depth { 0 };
};

// Members the entry lacks become null, and "ext" is added only when an extension is passed.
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

std::string text_or_empty(Json const& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

}

ErrorOr<Json> scan_library(SynologyApi const& session, std::string const& folder, Library library, ScanBounds bounds)
{
    // Last in, first out: the last subfolder pushed, the last-named one, is listed next.
    std::vector<PendingFolder> stack { { folder, {}, 0 } };
    std::unordered_set<std::string> listed;
    std::unordered_set<std::string> listed_real_paths;
    std::size_t listings = 0;
    Json records = Json::array();
    std::optional<std::string> stopped;
    while (!stack.empty()) {
        auto current = std::move(stack.back());
        stack.pop_back();
        // The duplicate check comes before the bounds, so a repeated folder never causes a stop.
        if (listed.contains(current.path) || (!current.real_path.empty() && listed_real_paths.contains(current.real_path)))
            continue;
        // Exceeding the bound stops the whole scan, not just this branch: with depth 64, a folder
        // at depth 65 ends it and the rest of the stack goes unlisted.
        if (current.depth > bounds.depth) {
            stopped = texts::scan_too_deep_text(bounds.depth);
            break;
        }
        // Checked before listing, so with 250000 allowed the 250001st folder stops the scan; with
        // 0 allowed nothing is listed.
        if (listings == bounds.folders) {
            stopped = texts::scan_too_large_text(bounds.folders);
            break;
        }
        // A folder is marked before its request, so one the device refuses is still counted and
        // never retried.
        listed.insert(current.path);
        if (!current.real_path.empty())
            listed_real_paths.insert(current.real_path);
        ++listings;
        // A transport failure ends the scan with its error, and the records found so far are
        // dropped.
        auto reply = TRY(session.send(folder_listing(current.path, listing_limit)));
        if (!is_success(reply))
            continue;
        auto const& files = member_or_null(member_or_null(reply, "data"), "files");
        if (!files.is_array() || files.empty())
            continue;
        for (auto const& entry : files) {
            auto const& is_directory = member_or_null(entry, "isdir");
            if (is_directory.is_boolean() && is_directory.get<bool>()) {
                auto real_path = text_or_empty(member_or_null(member_or_null(entry, "additional"), "real_path"));
                // A subfolder without a string path is pushed with an empty path.
                stack.push_back({ text_or_empty(member_or_null(entry, "path")), std::move(real_path), current.depth + 1 });
                continue;
            }
            auto const& name = member_or_null(entry, "name");
            // A non-string name gives an empty extension, which is in neither list.
            auto extension = extension_of(name.is_string() ? name.get_ref<std::string const&>() : std::string());
            if (!in_library(extension, library))
                continue;
            records.push_back(record_of(entry, current.path, library == Library::Audio ? &extension : nullptr));
        }
    }
    // The total is taken before the records are moved into the reply.
    auto total = records.size();
    Json reply = library == Library::Video ? Json { { "success", true }, { "total", total }, { "videos", std::move(records) } }
                                           : Json { { "files", std::move(records) }, { "success", true }, { "total", total } };
    if (stopped)
        reply["stopped"] = std::move(*stopped);
    return reply;
}

}
