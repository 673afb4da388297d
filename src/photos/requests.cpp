/*
 * Builds each photo-service request as a DsmRequest from entry_post, and the thumbnail and
 * download URLs, purely from their inputs with no session. A Space selects the API prefix through
 * api_name, and shared helpers add paging, bracketed id lists and trimmed names before the request
 * goes back to the command that relays it. Album edits go through personal_album, so they always
 * address SYNO.Foto.Browse.NormalAlbum. Both URL builders share photo_url, which starts from the
 * serialised entry URL and appends the session id when the address carries one.
 */
#include "photos/requests.h"

#include "base/utf8.h"
#include "base/url.h"

#include <algorithm>
#include <utility>

namespace tarvelo::photos {

Space space_of(std::optional<bool> shared)
{
    // value_or(false) treats an absent flag the same as an explicit false, so both select the
    // personal space.
    return shared.value_or(false) ? Space::Shared : Space::Personal;
}

std::string api_name(Space space, std::string_view suffix)
{
    return (space == Space::Shared ? "SYNO.FotoTeam." : "SYNO.Foto.") + std::string(suffix);
}

std::string id_list(std::vector<std::int64_t> const& ids)
{
    std::string text = "[";
    // A comma goes before every id except the first, so {3,5,8} gives "[3,5,8]" and an empty
    // vector gives "[]".
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

std::string bracketed_id(std::int64_t id)
{
    return "[" + std::to_string(id) + "]";
}

namespace {

// Absent values are sent as 0 and 100, while given values pass through unchanged, so a limit of 0
// is sent as "0".
void add_paging(DsmRequest& request, Paging paging)
{
    request.params["offset"] = std::to_string(paging.offset.value_or(0));
    request.params["limit"] = std::to_string(paging.limit.value_or(100));
}

std::string trimmed(std::string_view name)
{
    return std::string(utf8::trim_white_space(name));
}

DsmRequest personal_album(char const* method)
{
    return entry_post("SYNO.Foto.Browse.NormalAlbum", "1", method);
}

// The album id is sent plain, such as "12", while the items are a list such as "[3,5]"; rename and
// delete instead bracket their single id.
DsmRequest album_items(char const* method, std::int64_t album_id, std::vector<std::int64_t> const& item_ids)
{
    auto request = personal_album(method);
    request.params["id"] = std::to_string(album_id);
    request.params["item"] = id_list(item_ids);
    return request;
}

DsmRequest items_call(Space space, char const* method, std::vector<std::int64_t> const& ids)
{
    auto request = entry_post(api_name(space, "Browse.Item"), "1", method);
    request.params["id"] = id_list(ids);
    return request;
}

}

DsmRequest list_items(Space space, Paging paging, std::optional<std::int64_t> album_id)
{
    // Lists newest first by taken time; the album_id parameter is added only when one is given.
    auto request = entry_post(api_name(space, "Browse.Item"), "1", "list");
    add_paging(request, paging);
    request.params["sort_by"] = "takentime";
    request.params["sort_direction"] = "desc";
    request.params["additional"] = listing_details;
    if (album_id)
        request.params["album_id"] = std::to_string(*album_id);
    return request;
}

DsmRequest count_items(Space space)
{
    return entry_post(api_name(space, "Browse.Item"), "1", "count");
}

DsmRequest search_items(Space space, std::string const& keyword, Paging paging)
{
    // Search uses version "2" of Search.Filter, while every other request here uses version "1".
    auto request = entry_post(api_name(space, "Search.Filter"), "2", "list");
    request.params["keyword"] = keyword;
    add_paging(request, paging);
    request.params["additional"] = listing_details;
    return request;
}

DsmRequest list_albums(Space space, Paging paging)
{
    auto request = entry_post(api_name(space, "Browse.NormalAlbum"), "1", "list");
    add_paging(request, paging);
    return request;
}

DsmRequest create_album(std::string_view name)
{
    auto request = personal_album("create");
    request.params["name"] = trimmed(name);
    return request;
}

DsmRequest rename_album(std::int64_t id, std::string_view name)
{
    auto request = personal_album("set");
    request.params["id"] = bracketed_id(id);
    request.params["name"] = trimmed(name);
    return request;
}

DsmRequest delete_album(std::int64_t id)
{
    auto request = personal_album("delete");
    request.params["id"] = bracketed_id(id);
    return request;
}

DsmRequest add_to_album(std::int64_t album_id, std::vector<std::int64_t> const& item_ids)
{
    return album_items("add_item", album_id, item_ids);
}

DsmRequest remove_from_album(std::int64_t album_id, std::vector<std::int64_t> const& item_ids)
{
    return album_items("remove_item", album_id, item_ids);
}

DsmRequest delete_items(Space space, std::vector<std::int64_t> const& ids)
{
    return items_call(space, "delete", ids);
}

DsmRequest item_info(Space space, std::vector<std::int64_t> const& ids)
{
    auto request = items_call(space, "get", ids);
    request.params["additional"] = item_details;
    return request;
}

DsmRequest set_rating(Space space, std::int64_t id, std::uint8_t rating)
{
    auto request = entry_post(api_name(space, "Browse.Item"), "1", "set");
    request.params["id"] = bracketed_id(id);
    // std::min<unsigned> turns the uint8_t into a number before to_string, so it prints as digits,
    // not a character: 7 gives "5" and 3 gives "3".
    request.params["rating"] = std::to_string(std::min<unsigned>(rating, 5));
    return request;
}

DsmRequest share_items(Space space, std::vector<std::int64_t> const& ids)
{
    auto request = entry_post(api_name(space, "Sharing.Passphrase"), "1", "set");
    request.params["item_id"] = id_list(ids);
    return request;
}

std::string thumbnail_size(std::optional<std::string> const& size)
{
    // The match is exact and case-sensitive, so "XL" or "s" fall back to "m".
    if (size && (*size == "sm" || *size == "m" || *size == "xl"))
        return *size;
    return "m";
}

namespace {

template<typename Pairs>
ErrorOr<std::string> photo_url(DeviceAddress const& endpoint, Pairs pairs)
{
    auto base = TRY(serialised_webapi_url(endpoint, entry_script));
    // The session id is added after all the other pairs, so it ends up as the last query pair.
    if (endpoint.sid)
        pairs.emplace_back("_sid", *endpoint.sid);
    return url::with_query(std::move(base), pairs);
}

}

ErrorOr<std::string> thumbnail_url(DeviceAddress const& endpoint, std::int64_t id, std::string_view cache_key, std::string_view size, Space space)
{
    // The id is written in decimal, while cache_key and size go into the query as given for
    // url::with_query to encode.
    std::vector<std::pair<std::string, std::string>> pairs { { "api", api_name(space, "Thumbnail") }, { "version", "2" },
        { "method", "get" }, { "id", std::to_string(id) }, { "cache_key", std::string(cache_key) }, { "size", std::string(size) },
        { "type", "unit" } };
    return photo_url(endpoint, std::move(pairs));
}

ErrorOr<std::string> download_url(DeviceAddress const& endpoint, std::vector<std::int64_t> const& ids, Space space)
{
    std::vector<std::pair<std::string, std::string>> pairs { { "api", api_name(space, "Download") }, { "version", "2" },
        { "method", "download" }, { "unit_id", id_list(ids) } };
    return photo_url(endpoint, std::move(pairs));
}

}
