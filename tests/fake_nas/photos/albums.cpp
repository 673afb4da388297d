// SYNO.Foto[Team].Browse.NormalAlbum: the album list of both spaces, and album edits
// (create, set, delete, add_item, remove_item) in the personal space. Album ids of
// `set` and `delete` travel as JSON lists, the album of add_item / remove_item as a
// plain id and its items as a JSON list.

#include "fake_nas/photos/replies.h"

#include <algorithm>
#include <ctime>

namespace tarvelo::fake::photos {

namespace {

// The album's cover: its newest item.
Item const* cover_of(Space& space, Album const& album)
{
    // Picks the item with the greatest time. Ids missing from the space are skipped, a tie keeps
    // the earlier item, and an album with no found items has no cover (nullptr).
    Item const* cover = nullptr;
    for (auto id : album.items) {
        auto const* item = space.item(id);
        if (item && (!cover || item->time > cover->time))
            cover = item;
    }
    return cover;
}

Json list(Call& call)
{
    if (auto refusal = check_version(call, 1, 2))
        return *refusal;
    auto& space = space_of(call);
    // Negative offset or limit counts as 0. For example, with 4 albums, offset 2 and limit 3, the
    // loop visits i=2 and i=3 and returns two albums.
    auto offset = std::max<std::int64_t>(0, int_param(call, "offset", 0));
    auto limit = std::max<std::int64_t>(0, int_param(call, "limit", 100));
    Json list = Json::array();
    auto size = static_cast<std::int64_t>(space.albums.size());
    // Starting at min(offset, size) makes an offset past the end give an empty list.
    for (auto i = std::min(offset, size); i < size && i < offset + limit; ++i) {
        auto const& album = space.albums[static_cast<std::size_t>(i)];
        list.push_back(album_of(album, cover_of(space, album)));
    }
    return ok({ { "list", std::move(list) } });
}

std::optional<std::string> album_name(Call const& call)
{
    auto name = call.param("name");
    // Rejects an empty name, one over 255 bytes, or one holding a carriage return or line feed.
    if (name.empty() || name.size() > 255 || name.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    return name;
}

Json create(Call& call)
{
    if (auto refusal = check_version(call, 1, 2))
        return *refusal;
    auto name = album_name(call);
    if (!name)
        return fail(photo_error::bad_album_name);
    auto& library = call.state.photos;
    Album album;
    // Ids come from a counter that only grows, so a deleted album's id is never handed out again.
    album.id = library.next_album_id++;
    album.name = *name;
    album.create_time = static_cast<std::int64_t>(std::time(nullptr));
    // "item" defaults to an empty list. An unparseable list creates the album with no items, and
    // ids not in the personal space are dropped without error, unlike in add_item.
    if (auto ids = id_list(call.param("item", "[]"))) {
        for (auto id : *ids) {
            if (library.personal.item(id))
                album.items.push_back(id);
        }
    }
    library.personal.albums.push_back(album);
    return ok({ { "album", album_of(album, cover_of(library.personal, album)) } });
}

Album* album_named_by_list(Call& call)
{
    auto ids = id_list(call.param("id"));
    // Exactly one id is required: "[3]" names album 3, while "[3,4]" or "[]" give nullptr and so
    // no_such_album.
    if (!ids || ids->size() != 1)
        return nullptr;
    return call.state.photos.personal.album(ids->front());
}

Json set(Call& call)
{
    if (auto refusal = check_version(call, 1, 2))
        return *refusal;
    auto* album = album_named_by_list(call);
    if (!album)
        return fail(photo_error::no_such_album);
    // The name changes only when sent; set with no name succeeds and changes nothing.
    if (call.params.contains("name")) {
        auto name = album_name(call);
        if (!name)
            return fail(photo_error::bad_album_name);
        album->name = *name;
    }
    return ok();
}

Json remove(Call& call)
{
    if (auto refusal = check_version(call, 1, 2))
        return *refusal;
    auto ids = id_list(call.param("id"));
    if (!ids)
        return fail(dsm_error::bad_parameter);
    auto& albums = call.state.photos.personal.albums;
    // Every id is checked before anything is erased, so one unknown id leaves all albums in place.
    for (auto id : *ids) {
        if (!call.state.photos.personal.album(id))
            return fail(photo_error::no_such_album);
    }
    std::erase_if(albums, [&](Album const& album) { return std::ranges::find(*ids, album.id) != ids->end(); });
    return ok();
}

Json change_items(Call& call, bool add)
{
    if (auto refusal = check_version(call, 1, 2))
        return *refusal;
    auto album_id = plain_id(call.param("id"));
    auto items = id_list(call.param("item"));
    if (!album_id || !items)
        return fail(dsm_error::bad_parameter);
    auto& personal = call.state.photos.personal;
    auto* album = personal.album(*album_id);
    if (!album)
        return fail(photo_error::no_such_album);
    // Items are handled in order. Adding an item already present, or removing one that is absent,
    // is skipped, so duplicates in the list are harmless. An unknown item fails the call but keeps
    // the items already added.
    for (auto id : *items) {
        auto present = std::ranges::find(album->items, id) != album->items.end();
        if (add && !present) {
            if (!personal.item(id))
                return fail(photo_error::no_such_item);
            album->items.push_back(id);
        } else if (!add && present) {
            std::erase(album->items, id);
        }
    }
    return ok();
}

}

void register_albums(Registry& registry)
{
    // Listing is served in both spaces, while create, set, delete and the item edits are
    // registered for the personal API only.
    registry.add("SYNO.Foto.Browse.NormalAlbum", "list", Access::Session, list);
    registry.add("SYNO.FotoTeam.Browse.NormalAlbum", "list", Access::Session, list);
    registry.add("SYNO.Foto.Browse.NormalAlbum", "create", Access::Session, create);
    registry.add("SYNO.Foto.Browse.NormalAlbum", "set", Access::Session, set);
    registry.add("SYNO.Foto.Browse.NormalAlbum", "delete", Access::Session, remove);
    registry.add("SYNO.Foto.Browse.NormalAlbum", "add_item", Access::Session, [](Call& call) { return change_items(call, true); });
    registry.add("SYNO.Foto.Browse.NormalAlbum", "remove_item", Access::Session, [](Call& call) { return change_items(call, false); });
}

}
