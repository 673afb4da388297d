#pragma once
// What the media commands and the media proxy ask of the device: the library rules by
// extension, the scan's folder listing and the File Station thumbnail URL. Pure
// functions, tested from tables.

#include "session/device_address.h"
#include "session/request.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo::media {

// The most a buffered device body may hold: a File Station thumbnail (a picture of a
// few hundred KB), and a whole file fetched into memory.
inline constexpr std::size_t thumbnail_limit = std::size_t(16) << 20;
inline constexpr std::size_t whole_file_limit = std::size_t(256) << 20;

enum class Library {
    Video,
    Audio,
};

// The text after the last "." (the whole name when it holds none), lower-cased.
std::string extension_of(std::string_view name);
// Whether a lower-cased extension belongs to the library.
bool in_library(std::string_view extension, Library library);

// One folder's listing for a library scan: name order, at most `limit` entries, with
// the size, time, type, permission, owner and real path of each.
DsmRequest folder_listing(std::string const& folder, std::uint32_t limit);

// "{scheme}://{host}:{port}/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path={path}&size={size}&_sid={sid, or nothing}"
std::string thumbnail_url(DeviceAddress const& device, std::string_view path, std::string_view size);

}
