/*
 * Builds the File Station List read, with every parameter sent as text, and the Download URL. That
 * URL carries the percent-encoded path and the session id (empty when none), so another client can
 * fetch it.
 */
#include "session/files.h"

#include "base/url.h"

namespace tarvelo {

DsmRequest folder_listing(std::string const& folder_path, std::uint32_t offset, std::uint32_t limit,
    std::string const& sort_by, std::string const& sort_direction, std::string const& additional)
{
    return entry_read("SYNO.FileStation.List", "2", "list",
        {
            { "folder_path", folder_path },
            { "offset", std::to_string(offset) },
            { "limit", std::to_string(limit) },
            { "sort_by", sort_by },
            { "sort_direction", sort_direction },
            { "additional", additional },
        });
}

std::string download_url(DeviceAddress const& device, std::string_view path)
{
    return webapi_url(device, entry_script) + "?api=SYNO.FileStation.Download&version=2&method=download&path="
        + url::percent_encode(path) + "&_sid=" + device.sid.value_or("");
}

}
