#pragma once
// What the media commands and the media proxy put on the wire and make of the
// device's replies: extensions, device URLs, content types, data URLs, status texts.
// Pure functions, tested from tables.

#include "platform/http_client.h"
#include "session/request.h"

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

// The device a URL points at.
struct DeviceAddress {
    bool https { true };
    std::string host;
    std::uint16_t port { 0 };
    std::string sid; // inserted unchanged; empty when the session holds none
};

// "{scheme}://{host}:{port}/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path={path}&size={size}&_sid={sid}"
std::string thumbnail_url(DeviceAddress const& device, std::string_view path, std::string_view size);
// "{scheme}://{host}:{port}/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path={path}&_sid={sid}"
std::string download_url(DeviceAddress const& device, std::string_view path);

// The reply's Content-Type when present and made of visible ASCII and tabs only (an
// empty value stays empty), else `fallback`.
std::string content_type_of(http::Headers const& headers, std::string_view fallback);

// "data:{type};base64,{body in standard Base64}"
std::string data_url(std::string_view type, std::string_view body);

// "404 Not Found"; "599 <unknown status code>" for a code without a standard phrase.
std::string status_text(long code);

}
