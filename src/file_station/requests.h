#pragma once
// The File Station requests as plain values (the Download URL, which the media
// family hands out too, is session/files.h's).
//
// These only build what goes to the device; they take no lock and check nothing: the
// commands hold the session lock while the session sends them, and the device judges
// paths, names and destinations.

#include "session/request.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelo::file_station {

// The additional fields asked for with a listing of shared folders, and with a
// listing of a folder or information on paths.
inline constexpr char const* share_fields = R"(["size","time","perm","owner"])";
inline constexpr char const* entry_fields = R"(["size","time","type","perm","owner"])";

// The compact JSON array text of the paths, in order, as nlohmann/json writes it (each
// path a JSON string, joined by "," with no blank anywhere; "[]" for no paths), except
// that a path that is not UTF-8 is sent exactly as the page gave it, where the JSON
// writer would throw.
std::string path_list_text(std::vector<std::string> const& paths);

enum class Overwrite {
    No,
    Yes,
};

enum class RemoveSource {
    No, // copy
    Yes, // move
};

DsmRequest list_shares();
// A field that is given is used as it is, an empty text included.
DsmRequest list(std::string const& folder_path, std::uint32_t offset, std::uint32_t limit,
    std::string const& sort_by, std::string const& sort_direction);
DsmRequest create_folder(std::string const& folder_path, std::string const& name);
DsmRequest rename(std::string const& path, std::string const& name);
DsmRequest delete_paths(std::vector<std::string> const& paths);
DsmRequest copy_move(std::vector<std::string> const& paths, std::string const& destination_folder, Overwrite, RemoveSource);
DsmRequest compress(std::vector<std::string> const& paths, std::string const& destination_file_path);
DsmRequest get_info(std::vector<std::string> const& paths);
// One path, sent as plain text.
DsmRequest share_link(std::string const& path);

}
