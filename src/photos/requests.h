#pragma once
// What the photo commands send: each request (pure functions of their inputs, testable
// without a device; the photo service takes every call as a posted form) and the two
// URLs of the photo service.
//
// The space rule: the personal space's APIs start "SYNO.Foto.", the shared space's
// "SYNO.FotoTeam."; album edits always address the personal space.

#include "session/request.h"
#include "session/synology_api.h"
#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::photos {

enum class Space {
    Personal,
    Shared,
};

// `shared` true selects the shared space; false, null or absent the personal one.
Space space_of(std::optional<bool> shared);
// "SYNO.Foto.Browse.Item", "SYNO.FotoTeam.Browse.Item", ...
std::string api_name(Space, std::string_view suffix);

// The `additional` lists: of a listing (69 characters) and of item details (80).
inline constexpr char const* listing_details = R"(["thumbnail","resolution","orientation","video_convert","video_meta"])";
inline constexpr char const* item_details = R"(["thumbnail","resolution","orientation","exif","video_meta","tag","description"])";

struct Paging {
    std::optional<std::uint32_t> offset; // 0 when not given
    std::optional<std::uint32_t> limit;  // 100 when not given
};

// "[3,5,8]", "[]".
std::string id_list(std::vector<std::int64_t> const& ids);
// "[42]".
std::string bracketed_id(std::int64_t id);

DsmRequest list_items(Space, Paging, std::optional<std::int64_t> album_id);
DsmRequest count_items(Space);
DsmRequest search_items(Space, std::string const& keyword, Paging);
DsmRequest list_albums(Space, Paging);
// Names are sent without their leading and trailing Unicode white space.
DsmRequest create_album(std::string_view name);
DsmRequest rename_album(std::int64_t id, std::string_view name);
DsmRequest delete_album(std::int64_t id);
DsmRequest add_to_album(std::int64_t album_id, std::vector<std::int64_t> const& item_ids);
DsmRequest remove_from_album(std::int64_t album_id, std::vector<std::int64_t> const& item_ids);
DsmRequest delete_items(Space, std::vector<std::int64_t> const& ids);
DsmRequest item_info(Space, std::vector<std::int64_t> const& ids);
// Ratings above 5 are sent as 5.
DsmRequest set_rating(Space, std::int64_t id, std::uint8_t rating);
DsmRequest share_items(Space, std::vector<std::int64_t> const& ids);

// "sm", "m" and "xl" stay; anything else, an empty text and no size become "m".
std::string thumbnail_size(std::optional<std::string> const& size);

// The two URLs start with the session's entry.cgi URL as URLs are serialised
// (`serialised_webapi_url`), or fail with the reason the host forms no URL.
// ...?api=SYNO.Foto[Team].Thumbnail&version=2&method=get&id=&cache_key=&size=&type=unit[&_sid=]
ErrorOr<std::string> thumbnail_url(DeviceAddress const&, std::int64_t id, std::string_view cache_key, std::string_view size, Space);
// ...?api=SYNO.Foto[Team].Download&version=2&method=download&unit_id=[..][&_sid=]
ErrorOr<std::string> download_url(DeviceAddress const&, std::vector<std::int64_t> const& ids, Space);

}
