#pragma once
// The File Station request and URL that more than one family sends: a folder's
// listing (the File Station commands' and the media library scan's) and the Download
// URL (a File Station download link and a media stream).

#include "session/device_address.h"
#include "session/request.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

// SYNO.FileStation.List 2 list of `folder_path`: a read, every field sent as given (an
// empty text included); `additional` is the JSON array text of the extra members of
// each entry.
DsmRequest folder_listing(std::string const& folder_path, std::uint32_t offset, std::uint32_t limit,
    std::string const& sort_by, std::string const& sort_direction, std::string const& additional);

// "{scheme}://{host}:{port}/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2
// &method=download&path={path percent-encoded}&_sid={sid, or nothing}".
std::string download_url(DeviceAddress const& device, std::string_view path);

}
