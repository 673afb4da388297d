// The fifteen photo commands: thirteen that post one request to the photo service
// under the session lock and answer its reply unchanged, the thumbnail (its URL
// built under the lock, fetched without it) and the download URL.

#include "photos/commands.h"

#include "command/args.h"
#include "command/session.h"
#include "photos/records.h"
#include "photos/requests.h"
#include "photos/thumbnail.h"

namespace tarvelo {

namespace {

// One post to the photo service under the session lock; its envelope is the answer.
CommandResult post(Call const& call, DsmParameters fields)
{
    return relay(call, DsmRequest { photos::script, std::move(fields), Effect::Writes, Verb::Post });
}

photos::Paging paging_of(auto const& request)
{
    return { request.offset, request.limit };
}

// A command that reads its record under `request` and posts what `build` makes of it.
template<typename Record, DsmParameters (*build)(Record const&)>
CommandResult posting(Call const& call)
{
    auto request = TRY(args::record<Record>(call));
    return post(call, build(request));
}

DsmParameters list(PhotoListRequest const& r) { return photos::list_items(photos::space_of(r.shared), paging_of(r), r.album_id); }
DsmParameters search(PhotoSearchRequest const& r) { return photos::search_items(photos::space_of(r.shared), r.keyword, paging_of(r)); }
DsmParameters albums(PhotoAlbumsRequest const& r) { return photos::list_albums(photos::space_of(r.shared), paging_of(r)); }
DsmParameters rename(PhotoAlbumNameRequest const& r) { return photos::rename_album(r.id, r.name); }
DsmParameters add(PhotoAlbumItemsRequest const& r) { return photos::add_to_album(r.album_id, r.item_ids); }
DsmParameters remove(PhotoAlbumItemsRequest const& r) { return photos::remove_from_album(r.album_id, r.item_ids); }
DsmParameters remove_items(PhotoItemsRequest const& r) { return photos::delete_items(photos::space_of(r.shared), r.ids); }
DsmParameters info(PhotoItemsRequest const& r) { return photos::item_info(photos::space_of(r.shared), r.ids); }
DsmParameters rate(PhotoRatingRequest const& r) { return photos::set_rating(photos::space_of(r.shared), r.id, r.rating); }
DsmParameters share(PhotoItemsRequest const& r) { return photos::share_items(photos::space_of(r.shared), r.ids); }

CommandResult photo_count(Call const& call)
{
    auto shared = TRY(args::optional_flag(call, "shared"));
    return post(call, photos::count_items(photos::space_of(shared)));
}

CommandResult photo_create_album(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    return post(call, photos::create_album(name));
}

CommandResult photo_delete_album(Call const& call)
{
    auto id = TRY(args::integer(call, "id"));
    return post(call, photos::delete_album(id));
}

CommandResult photo_get_thumbnail(Call const& call)
{
    auto request = TRY(args::record<PhotoThumbnailRequest>(call));
    auto size = photos::thumbnail_size(request.size);
    std::string url;
    std::optional<std::string> synotoken;
    std::optional<http::Client> client; // a copy shares the session's connections
    {
        auto session = TRY(open_session(call));
        url = TRY(photos::thumbnail_url(session->address(), request.id, request.cache_key, size, photos::space_of(request.shared)));
        synotoken = session->synotoken;
        client = session->client;
    }
    // The picture is fetched without the session lock: thumbnails overlap each other
    // and every command that holds the lock.
    return Value(Json(TRY(photos::fetch_thumbnail(*client, url, synotoken))));
}

CommandResult photo_download_url(Call const& call)
{
    auto request = TRY(args::record<PhotoItemsRequest>(call));
    auto session = TRY(open_session(call));
    return Value(Json(TRY(photos::download_url(session->address(), request.ids, photos::space_of(request.shared)))));
}

}

CommandList photos_commands()
{
    return {
        { "photo_list", RunMode::Task, posting<PhotoListRequest, list> },
        { "photo_count", RunMode::Task, photo_count },
        { "photo_search", RunMode::Task, posting<PhotoSearchRequest, search> },
        { "photo_list_albums", RunMode::Task, posting<PhotoAlbumsRequest, albums> },
        { "photo_create_album", RunMode::Task, photo_create_album },
        { "photo_rename_album", RunMode::Task, posting<PhotoAlbumNameRequest, rename> },
        { "photo_delete_album", RunMode::Task, photo_delete_album },
        { "photo_add_to_album", RunMode::Task, posting<PhotoAlbumItemsRequest, add> },
        { "photo_remove_from_album", RunMode::Task, posting<PhotoAlbumItemsRequest, remove> },
        { "photo_delete_items", RunMode::Task, posting<PhotoItemsRequest, remove_items> },
        { "photo_get_info", RunMode::Task, posting<PhotoItemsRequest, info> },
        { "photo_set_rating", RunMode::Task, posting<PhotoRatingRequest, rate> },
        { "photo_share_link", RunMode::Task, posting<PhotoItemsRequest, share> },
        { "photo_get_thumbnail", RunMode::Task, photo_get_thumbnail },
        { "photo_download_url", RunMode::Task, photo_download_url },
    };
}

}
