// SYNO.Foto[Team].Browse.Item (list, count, get, set, delete) and
// SYNO.Foto[Team].Search.Filter (list).

#include "fake_nas/photos/replies.h"

#include <algorithm>
#include <cctype>

namespace tarvelo::fake::photos {

namespace {

// Entries [offset, offset + limit) of the items, rendered.
Json page_of(std::vector<Item const*> const& items, Call const& call)
{
    // Negative offsets count as 0, and a missing limit gives 100 entries. With 10 items, offset 2
    // and limit 3 render indices 2, 3 and 4.
    auto offset = std::max<std::int64_t>(0, int_param(call, "offset", 0));
    auto limit = int_param(call, "limit", 100);
    auto additional = name_list(call.param("additional"));
    Json list = Json::array();
    auto size = static_cast<std::int64_t>(items.size());
    // Starting at min(offset, size) gives an empty page for an offset past the end, and a negative
    // limit also gives an empty page.
    for (auto i = std::min(offset, size); i < size && i < offset + std::max<std::int64_t>(0, limit); ++i)
        list.push_back(item_of(*items[static_cast<std::size_t>(i)], additional));
    return list;
}

Json item_list(Call& call)
{
    if (auto refusal = check_version(call, 1, 3))
        return *refusal;
    auto& space = space_of(call);
    // Newest first, so the album filter below keeps taken-time order rather than the album's own
    // order.
    auto items = by_taken_time(space);
    if (call.params.contains("album_id")) {
        auto album_id = plain_id(call.param("album_id"));
        if (!album_id)
            return fail(dsm_error::bad_parameter);
        auto const* album = space.album(*album_id);
        if (!album)
            return fail(photo_error::no_such_album);
        // Keeps only items whose id is in the album; album ids with no matching item in this space
        // simply do not appear.
        std::erase_if(items, [&](Item const* item) { return std::ranges::find(album->items, item->id) == album->items.end(); });
    }
    // Any other value, including none, keeps newest first; "asc" puts the oldest, such as a taken
    // time of 0, first.
    if (call.param("sort_direction") == "asc")
        std::ranges::reverse(items);
    return ok({ { "list", page_of(items, call) } });
}

Json count(Call& call)
{
    if (auto refusal = check_version(call, 1, 3))
        return *refusal;
    // Counts the whole space without reading any other parameter.
    return ok({ { "count", static_cast<std::int64_t>(space_of(call).items.size()) } });
}

Json get(Call& call)
{
    if (auto refusal = check_version(call, 1, 3))
        return *refusal;
    auto ids = id_list(call.param("id"));
    if (!ids)
        return fail(dsm_error::bad_parameter);
    auto& space = space_of(call);
    auto additional = name_list(call.param("additional"));
    Json list = Json::array();
    for (auto id : *ids) {
        if (auto const* item = space.item(id))
            list.push_back(item_of(*item, additional));
    }
    // Unknown ids are skipped, and the call fails only when every asked id is unknown; an empty
    // list "[]" answers with an empty list.
    if (list.empty() && !ids->empty())
        return fail(photo_error::no_such_item);
    return ok({ { "list", std::move(list) } });
}

Json item_set(Call& call)
{
    if (auto refusal = check_version(call, 1, 3))
        return *refusal;
    auto ids = id_list(call.param("id"));
    // Unlike get and delete, this call refuses an empty id list.
    if (!ids || ids->empty())
        return fail(dsm_error::bad_parameter);
    auto& space = space_of(call);
    std::optional<std::int64_t> rating;
    if (call.params.contains("rating")) {
        rating = plain_id(call.param("rating"));
        if (!rating || *rating < 0 || *rating > 5)
            return fail(dsm_error::bad_parameter);
    }
    // Every id is checked before any item is changed, so one unknown id leaves all items
    // untouched.
    for (auto id : *ids) {
        if (!space.item(id))
            return fail(photo_error::no_such_item);
    }
    // Without a rating parameter nothing changes, yet the call still succeeds once the ids exist.
    for (auto id : *ids) {
        if (rating)
            space.item(id)->rating = static_cast<int>(*rating);
    }
    return ok();
}

Json item_remove(Call& call)
{
    if (auto refusal = check_version(call, 1, 3))
        return *refusal;
    auto ids = id_list(call.param("id"));
    if (!ids)
        return fail(dsm_error::bad_parameter);
    auto& space = space_of(call);
    // Ids that match no item are ignored, so deleting unknown ids still succeeds.
    auto listed = [&](std::int64_t id) { return std::ranges::find(*ids, id) != ids->end(); };
    std::erase_if(space.items, [&](Item const& item) { return listed(item.id); });
    // Also drops the ids from every album, so albums no longer list the deleted items.
    for (auto& album : space.albums)
        std::erase_if(album.items, listed);
    return ok();
}

// Matches the keyword, without regard to letter case, against the file name, the
// description, the tags and the camera.
Json search(Call& call)
{
    if (auto refusal = check_version(call, 1, 2))
        return *refusal;
    if (!call.params.contains("keyword"))
        return fail(dsm_error::bad_parameter);
    auto keyword = lower(call.param("keyword"));
    auto items = by_taken_time(space_of(call));
    std::erase_if(items, [&](Item const* item) {
        // An empty keyword matches every item, so the whole space is listed, paged.
        if (keyword.empty())
            return false;
        // Fields are joined with line breaks and make and model with a space, so "fujifilm x-t30"
        // matches across make and model, while a keyword with no line break cannot span two other
        // fields.
        auto text = item->filename + "\n" + item->description + "\n" + item->camera_make + " " + item->camera_model;
        for (auto const& tag : item->tags)
            text += "\n" + tag;
        return lower(text).find(keyword) == std::string::npos;
    });
    return ok({ { "list", page_of(items, call) } });
}

}

void register_browse(Registry& registry)
{
    // Each of the six handlers is registered under both prefixes; space_of tells the spaces apart
    // by the API name.
    for (std::string prefix : { "SYNO.Foto.", "SYNO.FotoTeam." }) {
        registry.add(prefix + "Browse.Item", "list", Access::Session, item_list);
        registry.add(prefix + "Browse.Item", "count", Access::Session, count);
        registry.add(prefix + "Browse.Item", "get", Access::Session, get);
        registry.add(prefix + "Browse.Item", "set", Access::Session, item_set);
        registry.add(prefix + "Browse.Item", "delete", Access::Session, item_remove);
        registry.add(prefix + "Search.Filter", "list", Access::Session, search);
    }
}

}
