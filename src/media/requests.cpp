/*
 * Applies the library rules by extension, builds the scan's folder listing and the File Station
 * thumbnail URL, and leaves lower-casing, the listing request and the device URL base to shared
 * helpers. Each function is stateless.
 */
#include "media/requests.h"

#include "base/ascii.h"
#include "base/url.h"
#include "session/files.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tarvelo::media {

namespace {

constexpr std::array<std::string_view, 13> video_extensions { "mp4", "mkv", "avi", "mov", "wmv", "flv", "m4v", "mpg", "3gp", "ogv", "webm", "mpeg", "ts" };
constexpr std::array<std::string_view, 12> audio_extensions { "mp3", "aac", "ogg", "m4a", "wav", "wma", "ape", "dsf", "flac", "opus", "alac", "aiff" };

}

std::string extension_of(std::string_view name)
{
    auto dot = name.rfind('.');
    // "Song.FLAC" gives "flac"; a name without a dot is lower-cased whole.
    return ascii::lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

bool in_library(std::string_view extension, Library library)
{
    auto matches = [&](auto const& list) { return std::ranges::find(list, extension) != list.end(); };
    return library == Library::Video ? matches(video_extensions) : matches(audio_extensions);
}

DsmRequest folder_listing(std::string const& folder, std::uint32_t limit)
{
    // Offset 0, ascending by name, so only the first `limit` entries are listed.
    return tarvelo::folder_listing(folder, 0, limit, "name", "asc", R"(["size","time","type","perm","owner","real_path"])");
}

std::string thumbnail_url(DeviceAddress const& device, std::string_view path, std::string_view size)
{
    return webapi_url(device, entry_script) + "?api=SYNO.FileStation.Thumb&version=2&method=get&path=" + url::percent_encode(path)
        + "&size=" + url::percent_encode(size) + "&_sid=" + device.sid.value_or("");
}

}
