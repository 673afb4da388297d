/*
 * Holds the helpers the File Station handlers share: reading the tree, paths and asked-for fields
 * from a call, shaping error and entry replies, and checking names and paths. Paths and fields
 * arrive either as JSON array text or as plain text, and both readers fall back to the plain form
 * when parsing yields no array. entry_of and share_of build the same base members and add an
 * `additional` object only when fields were asked for, with each member switched on by wants. The
 * path checks all go through components_of, so repeated or trailing slashes never change their
 * answers.
 */
#include "fake_nas/file_station/replies.h"

#include <algorithm>
#include <cctype>

namespace tarvelo::fake::files {

FileTree& tree_of(Call& call)
{
    return call.state.file_station.files;
}

Json path_error(int code, std::string const& path)
{
    return { { "code", code }, { "path", path } };
}

Json fail_with(int code, Json errors)
{
    return fail(code, { { "errors", std::move(errors) } });
}

// `path` is one path, or a JSON array text of paths.
std::vector<std::string> paths_of(std::string const& text)
{
    // Text that starts with '[' but does not parse as an array falls through and is taken as one
    // path.
    if (text.starts_with('[')) {
        auto list = Json::parse(text, nullptr, false);
        std::vector<std::string> paths;
        if (list.is_array()) {
            for (auto const& item : list) {
                // Items that are not strings are skipped, and an empty array yields no paths at
                // all.
                if (item.is_string())
                    paths.push_back(item.get<std::string>());
            }
            return paths;
        }
    }
    return { text };
}

// `additional` is a JSON array text or a comma-separated list.
std::vector<std::string> additional_of(Call const& call)
{
    auto text = call.param("additional");
    std::vector<std::string> fields;
    // Parsing without exceptions yields a discarded value for plain text such as "size,time",
    // which then takes the comma path below.
    auto list = Json::parse(text, nullptr, false);
    if (list.is_array()) {
        for (auto const& item : list) {
            if (item.is_string())
                fields.push_back(item.get<std::string>());
        }
        return fields;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        auto comma = text.find(',', start);
        auto field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty pieces are dropped: "size,,time," gives size and time, and an empty parameter
        // gives no fields.
        if (!field.empty())
            fields.push_back(field);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

bool wants(std::vector<std::string> const& fields, std::string_view field)
{
    return std::ranges::find(fields, field) != fields.end();
}

std::string extension_of(FileNode const& node)
{
    if (node.is_directory)
        return {};
    auto dot = node.name.rfind('.');
    // A leading dot is not an extension, so ".profile" gives empty. "a." also gives empty, because
    // the substring past the dot is empty.
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension = node.name.substr(dot + 1);
    for (auto& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

std::string real_path_of(FileTree const& tree, std::string const& path)
{
    return tree.volume + path;
}

Json owner_of(FileNode const& node)
{
    // Fixed ids: uid 1024 for "admin", 1026 for every other owner, and group 100 for all.
    return { { "gid", 100 }, { "group", "users" }, { "uid", node.owner == "admin" ? 1024 : 1026 }, { "user", node.owner } };
}

Json time_of(FileNode const& node)
{
    // Only two times are kept, so the access and change times repeat the modification time.
    return { { "atime", node.modified }, { "crtime", node.created }, { "ctime", node.modified }, { "mtime", node.modified } };
}

Json acl_all()
{
    return { { "append", true }, { "del", true }, { "exec", true }, { "read", true }, { "write", true } };
}

// One entry of a listing or of getinfo.
Json entry_of(FileTree const& tree, FileNode const& node, std::string const& path, std::vector<std::string> const& fields)
{
    Json entry = { { "isdir", node.is_directory }, { "name", node.name }, { "path", path } };
    // Without fields no `additional` member is sent at all, not even an empty one.
    if (fields.empty())
        return entry;
    Json additional = Json::object();
    if (wants(fields, "real_path"))
        additional["real_path"] = real_path_of(tree, path);
    if (wants(fields, "size"))
        additional["size"] = node.is_directory ? std::uint64_t { 4096 } : node.size;
    if (wants(fields, "owner"))
        additional["owner"] = owner_of(node);
    if (wants(fields, "time"))
        additional["time"] = time_of(node);
    if (wants(fields, "perm"))
        additional["perm"] = { { "acl", acl_all() }, { "is_acl_mode", true }, { "posix", node.is_directory ? 777 : 644 } };
    if (wants(fields, "type"))
        additional["type"] = extension_of(node);
    entry["additional"] = std::move(additional);
    return entry;
}

Json share_of(FileTree const& tree, FileNode const& share, std::vector<std::string> const& fields)
{
    auto path = "/" + share.name;
    Json entry = { { "isdir", true }, { "name", share.name }, { "path", path } };
    if (fields.empty())
        return entry;
    Json additional = Json::object();
    if (wants(fields, "real_path"))
        additional["real_path"] = real_path_of(tree, path);
    // Unlike entry_of, a share's size is the recursive sum of its files through total_size.
    if (wants(fields, "size"))
        additional["size"] = share.total_size();
    if (wants(fields, "owner"))
        additional["owner"] = owner_of(share);
    if (wants(fields, "time"))
        additional["time"] = time_of(share);
    if (wants(fields, "perm")) {
        additional["perm"] = {
            { "acl", acl_all() },
            { "acl_enable", true },
            { "adv_right", { { "disable_download", false }, { "disable_list", false }, { "disable_modify", false } } },
            { "is_acl_mode", true },
            { "is_share_readonly", false },
            { "posix", 777 },
            { "share_right", "RW" },
        };
    }
    if (wants(fields, "volume_status"))
        additional["volume_status"] = { { "freespace", 2'576'904'247'552 }, { "readonly", false }, { "totalspace", 3'838'562'123'776 } };
    entry["additional"] = std::move(additional);
    return entry;
}

bool is_legal_name(std::string const& name)
{
    // Only single names pass; any slash, "." or ".." fails.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool is_share(std::string const& path)
{
    // Slashes do not count: "/docs/" and "docs" are shares, and "/" is not.
    return components_of(path).size() == 1;
}

// True when `path` is `ancestor` or lies below it.
bool is_within(std::string const& path, std::string const& ancestor)
{
    auto inner = components_of(path), outer = components_of(ancestor);
    // Compares whole components, so "/docsx" is not within "/docs", and every path is within "/".
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

std::string canonical(std::string const& path)
{
    std::string text;
    // Only empty components are dropped; "." and ".." stay as they are.
    for (auto const& part : components_of(path))
        text += "/" + part;
    return text.empty() ? "/" : text;
}

}
