#include "photos/requests.h"

#include "base/utf8.h"
#include "base/url.h"

#include <algorithm>
#include <utility>

namespace tarvelo::photos {

Space space_of(std::optional<bool> shared)
{
    return shared.value_or(false) ? Space::Shared : Space::Personal;
}

std::string api_name(Space space, std::string_view suffix)
{
    return (space == Space::Shared ? "SYNO.FotoTeam." : "SYNO.Foto.") + std::string(suffix);
}

std::string id_list(std::vector<std::int64_t> const& ids)
{
    std::string text = "[";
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

DsmParameters call(std::string api, char const* version, char const* method)
{
    return { { "api", std::move(api) }, { "version", version }, { "method", method } };
}

void add_paging(DsmParameters& fields, Paging paging)
{
    fields["offset"] = std::to_string(paging.offset.value_or(0));
    fields["limit"] = std::to_string(paging.limit.value_or(100));
}

std::string trimmed(std::string_view name)
{
    return std::string(utf8::trim_white_space(name));
}

DsmParameters personal_album(char const* method)
{
    return call("SYNO.Foto.Browse.NormalAlbum", "1", method);
}

DsmParameters album_items(char const* method, std::int64_t album_id, std::vector<std::int64_t> const& item_ids)
{
    auto fields = personal_album(method);
    fields["id"] = std::to_string(album_id);
    fields["item"] = id_list(item_ids);
    return fields;
}

DsmParameters items_call(Space space, char const* method, std::vector<std::int64_t> const& ids)
{
    auto fields = call(api_name(space, "Browse.Item"), "1", method);
    fields["id"] = id_list(ids);
    return fields;
}

}

DsmParameters list_items(Space space, Paging paging, std::optional<std::int64_t> album_id)
{
    auto fields = call(api_name(space, "Browse.Item"), "1", "list");
    add_paging(fields, paging);
    fields["sort_by"] = "takentime";
    fields["sort_direction"] = "desc";
    fields["additional"] = listing_details;
    if (album_id)
        fields["album_id"] = std::to_string(*album_id);
    return fields;
}

DsmParameters count_items(Space space)
{
    return call(api_name(space, "Browse.Item"), "1", "count");
}

DsmParameters search_items(Space space, std::string const& keyword, Paging paging)
{
    auto fields = call(api_name(space, "Search.Filter"), "2", "list");
    fields["keyword"] = keyword;
    add_paging(fields, paging);
    fields["additional"] = listing_details;
    return fields;
}

DsmParameters list_albums(Space space, Paging paging)
{
    auto fields = call(api_name(space, "Browse.NormalAlbum"), "1", "list");
    add_paging(fields, paging);
    return fields;
}

DsmParameters create_album(std::string_view name)
{
    auto fields = personal_album("create");
    fields["name"] = trimmed(name);
    return fields;
}

DsmParameters rename_album(std::int64_t id, std::string_view name)
{
    auto fields = personal_album("set");
    fields["id"] = bracketed_id(id);
    fields["name"] = trimmed(name);
    return fields;
}

DsmParameters delete_album(std::int64_t id)
{
    auto fields = personal_album("delete");
    fields["id"] = bracketed_id(id);
    return fields;
}

DsmParameters add_to_album(std::int64_t album_id, std::vector<std::int64_t> const& item_ids)
{
    return album_items("add_item", album_id, item_ids);
}

DsmParameters remove_from_album(std::int64_t album_id, std::vector<std::int64_t> const& item_ids)
{
    return album_items("remove_item", album_id, item_ids);
}

DsmParameters delete_items(Space space, std::vector<std::int64_t> const& ids)
{
    return items_call(space, "delete", ids);
}

DsmParameters item_info(Space space, std::vector<std::int64_t> const& ids)
{
    auto fields = items_call(space, "get", ids);
    fields["additional"] = item_details;
    return fields;
}

DsmParameters set_rating(Space space, std::int64_t id, std::uint8_t rating)
{
    auto fields = call(api_name(space, "Browse.Item"), "1", "set");
    fields["id"] = bracketed_id(id);
    fields["rating"] = std::to_string(std::min<unsigned>(rating, 5));
    return fields;
}

DsmParameters share_items(Space space, std::vector<std::int64_t> const& ids)
{
    auto fields = call(api_name(space, "Sharing.Passphrase"), "1", "set");
    fields["item_id"] = id_list(ids);
    return fields;
}

std::string thumbnail_size(std::optional<std::string> const& size)
{
    if (size && (*size == "sm" || *size == "m" || *size == "xl"))
        return *size;
    return "m";
}

namespace {

template<typename Pairs>
ErrorOr<std::string> photo_url(DeviceAddress const& endpoint, Pairs pairs)
{
    auto base = TRY(serialised_webapi_url(endpoint, script));
    if (endpoint.sid)
        pairs.emplace_back("_sid", *endpoint.sid);
    return url::with_query(std::move(base), pairs);
}

}

ErrorOr<std::string> thumbnail_url(DeviceAddress const& endpoint, std::int64_t id, std::string_view cache_key, std::string_view size, Space space)
{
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
