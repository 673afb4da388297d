// SYNO.FileStation.List: shared folders, a folder's entries (paged and sorted, with
// `total`), and information on paths.

#include "fake_nas/file_station/replies.h"

#include <algorithm>

namespace tarvelo::fake::files {

namespace {

// Answers the three list methods of the fake File Station, each reading the call's file tree
// through tree_of and shaping nodes with share_of or entry_of. list_share pages the top-level
// folders sorted by name. list finds one folder, filters its children by filetype, orders them
// with sort_entries and slices them by offset and limit. getinfo looks up each path it is given.
// register_listing ties the three to their method names with session access, and the pages report
// `total` as the count before slicing.
Json list_share(Call& call)
{
    auto const& tree = tree_of(call);
    auto fields = additional_of(call);
    std::vector<FileNode const*> shares;
    shares.reserve(tree.root.children.size());
    for (auto const& share : tree.root.children)
        shares.push_back(&share);
    // Sorted by exact name, so letter case counts here: "Photo" comes before "docs", unlike in
    // folder listings.
    std::ranges::sort(shares, {}, &FileNode::name);
    Json items = Json::array();
    for (auto const* share : shares)
        items.push_back(share_of(tree, *share, fields));
    auto total = items.size();
    auto offset = int_param(call, "offset", 0);
    auto limit = int_param(call, "limit", 0);
    // A limit of zero or less is passed on as -1, and `total` counts every share, not just the
    // page.
    return ok({ { "offset", offset }, { "shares", page(items, offset, limit <= 0 ? -1 : limit) }, { "total", total } });
}

// Orders the entries of a folder by `sort_by` (name, size, user, mtime, crtime, atime,
// ctime, type), then by name; names compare without regard to letter case.
void sort_entries(std::vector<FileNode const*>& entries, std::string const& sort_by, bool descending)
{
    // Answers -1, 0 or 1 for the chosen key; "name" or any unknown key gives 0, which leaves the
    // order to the names alone.
    auto key_order = [&](FileNode const* a, FileNode const* b) -> int {
        auto compare = [](auto const& x, auto const& y) { return x < y ? -1 : (y < x ? 1 : 0); };
        if (sort_by == "size")
            return compare(a->is_directory ? 0 : a->size, b->is_directory ? 0 : b->size);
        if (sort_by == "user")
            return compare(a->owner, b->owner);
        // The tree keeps only created and modified times, so all three of these keys order by
        // modification.
        if (sort_by == "mtime" || sort_by == "atime" || sort_by == "ctime")
            return compare(a->modified, b->modified);
        if (sort_by == "crtime")
            return compare(a->created, b->created);
        if (sort_by == "type")
            return compare(extension_of(*a), extension_of(*b));
        return 0;
    };
    // Names in lower case, made once: a folder of thousands sorts without allocating.
    std::map<FileNode const*, std::string> lower_names;
    for (auto const* entry : entries)
        lower_names.emplace(entry, lower(entry->name));
    auto less = [&](FileNode const* a, FileNode const* b) {
        if (int order = key_order(a, b); order != 0)
            return order < 0;
        auto const& left = lower_names.at(a);
        auto const& right = lower_names.at(b);
        // Equal lower-case names fall back to exact comparison, so "B.txt" precedes "b.txt" and
        // the order stays strict.
        return left != right ? left < right : a->name < b->name;
    };
    // Descending swaps the arguments, so the name tie-break is reversed as well as the key.
    std::ranges::sort(entries, [&](FileNode const* a, FileNode const* b) { return descending ? less(b, a) : less(a, b); });
}

Json list(Call& call)
{
    auto const& tree = tree_of(call);
    auto folder_path = call.param("folder_path");
    auto const* folder = tree.find(folder_path);
    // The root is refused like a missing path; the shares are listed by list_share instead.
    if (folder_path.empty() || !folder || !folder->is_directory || folder == &tree.root)
        return fail(file_error::no_such_file);
    auto filetype = call.param("filetype", "all");
    std::vector<FileNode const*> entries;
    entries.reserve(folder->children.size());
    for (auto const& entry : folder->children) {
        // "dir" keeps only folders, "all" keeps everything, and any other value keeps only files,
        // because the test compares against being a folder.
        if (filetype == "all" || (filetype == "dir") == entry.is_directory)
            entries.push_back(&entry);
    }
    sort_entries(entries, call.param("sort_by", "name"), call.param("sort_direction", "asc") == "desc");
    // A negative offset reads as 0.
    auto offset = std::max<std::int64_t>(0, int_param(call, "offset", 0));
    auto limit = int_param(call, "limit", 0);
    auto const size = static_cast<std::int64_t>(entries.size());
    auto start = std::min(offset, size);
    // For example, 5 entries with offset 3 and limit 10 give start 3 and end min(5, 13) = 5, so
    // two files. Offset 8 gives start = end = 5, an empty page, still with total 5.
    auto end = limit <= 0 ? size : std::min(size, start + limit);
    auto fields = additional_of(call);
    auto base = folder_path;
    // Trailing slashes go, so for "/docs/" the children come out as "/docs/readme.txt". The size
    // check keeps a lone "/" whole.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    Json files = Json::array();
    for (auto i = start; i < end; ++i) {
        auto const& entry = *entries[static_cast<std::size_t>(i)];
        files.push_back(entry_of(tree, entry, join_path(base, entry.name), fields));
    }
    return ok({ { "files", std::move(files) }, { "offset", offset }, { "total", size } });
}

Json getinfo(Call& call)
{
    auto const& tree = tree_of(call);
    auto fields = additional_of(call);
    Json files = Json::array();
    for (auto const& path : paths_of(call.param("path"))) {
        auto const* node = tree.find(path);
        // Errors are recorded per path inside the list, so one bad path does not fail the whole
        // call.
        if (!node || node == &tree.root)
            files.push_back({ { "code", file_error::no_such_file }, { "path", path } });
        else if (parent_of(path) == "/")
            files.push_back(share_of(tree, *node, fields));
        else
            files.push_back(entry_of(tree, *node, path, fields));
    }
    return ok({ { "files", std::move(files) } });
}

}

void register_listing(Registry& registry)
{
    registry.add("SYNO.FileStation.List", "list_share", Access::Session, list_share);
    registry.add("SYNO.FileStation.List", "list", Access::Session, list);
    registry.add("SYNO.FileStation.List", "getinfo", Access::Session, getinfo);
}

}
