#pragma once
// The File Station requests as DSM parameters, and the Download URL.
//
// These build what goes to the device and send it through the session client; they
// take no lock and check nothing: the commands of file_station.h hold the session
// lock around them, and the device judges paths, names and destinations.

#include "connection/synology.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::file_station {

// The additional fields asked for with a listing of shared folders, and with a
// listing of a folder or information on paths.
inline constexpr char const* share_fields = R"(["size","time","perm","owner"])";
inline constexpr char const* entry_fields = R"(["size","time","type","perm","owner"])";

// The compact JSON array text of the paths, in order: each path a JSON string with
// quotation marks, reverse solidi and control characters escaped, joined by ","
// with no blank anywhere; "[]" for no paths.
std::string path_list_text(std::vector<std::string> const& paths);

// "{scheme}://{host}:{port}/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2
// &method=download&path={path percent-encoded}&_sid={sid, or nothing}".
std::string download_url(SynologyApi const& session, std::string_view path);

enum class Overwrite {
    No,
    Yes,
};

enum class RemoveSource {
    No, // copy
    Yes, // move
};

// The client operations that build a path list: one GET of entry.cgi each.
ErrorOr<Json> file_delete(SynologyApi const& session, std::vector<std::string> const& paths);
ErrorOr<Json> file_copy_move(SynologyApi const& session, std::vector<std::string> const& paths,
    std::string const& destination_folder, Overwrite, RemoveSource);
ErrorOr<Json> file_compress(SynologyApi const& session, std::vector<std::string> const& paths,
    std::string const& destination_file_path);
ErrorOr<Json> file_get_info(SynologyApi const& session, std::vector<std::string> const& paths);

}
