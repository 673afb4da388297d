#pragma once
// What the File Station handlers share: their error codes, how they read paths and
// fields from a call, and how they render entries in the shapes devices answer.

#include "fake_nas/file_station/tree.h"
#include "fake_nas/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::fake::files {

// File Station error codes, under the names DSM documents for them.
namespace file_error {
inline constexpr int operation_not_permitted = 407;
inline constexpr int no_such_file = 408;
inline constexpr int file_exists = 414;
inline constexpr int illegal_name_or_path = 418;
inline constexpr int illegal_file_name = 419;
inline constexpr int no_such_task = 599;
inline constexpr int delete_failed = 900;
inline constexpr int copy_failed = 1000;
inline constexpr int move_failed = 1001;
inline constexpr int destination_error = 1002;
inline constexpr int overwrite_not_given = 1003;
inline constexpr int file_folder_conflict = 1004;
inline constexpr int create_folder_failed = 1100;
inline constexpr int rename_failed = 1200;
inline constexpr int compress_failed = 1300;
inline constexpr int sharing_failed = 2000;
}

FileTree& tree_of(Call& call);
Json path_error(int code, std::string const& path);
// A refusal whose `error.errors` lists the paths at fault.
Json fail_with(int code, Json errors);

// `path` is one path, or a JSON array text of paths.
std::vector<std::string> paths_of(std::string const& text);
// `additional` is a JSON array text or a comma-separated list.
std::vector<std::string> additional_of(Call const& call);

// The upper-case extension of a file ("MP4"); empty for folders.
std::string extension_of(FileNode const& node);

// One entry of a listing or of getinfo, with the asked-for `additional` members.
Json entry_of(FileTree const& tree, FileNode const& node, std::string const& path, std::vector<std::string> const& fields);
// One shared folder, with the members DSM gives shares.
Json share_of(FileTree const& tree, FileNode const& share, std::vector<std::string> const& fields);

bool is_legal_name(std::string const& name);
bool is_share(std::string const& path);
// True when `path` is `ancestor` or lies below it.
bool is_within(std::string const& path, std::string const& ancestor);
// "/a//b/" → "/a/b"; "/" for the root.
std::string canonical(std::string const& path);

void register_listing(Registry&);
void register_edits(Registry&);
void register_links(Registry&);

}
