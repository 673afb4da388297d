// The sixteen photo commands: thirteen that post one request to the photo service
// under the session lock and answer its reply unchanged, the thumbnail (its URL
// built under the lock, fetched without it), the download URL and the download into
// the download folder (command/downloads.h).

#include "photos/commands.h"

#include "command/args.h"
#include "command/downloads.h"
#include "command/session.h"
#include "photos/records.h"
#include "photos/requests.h"
#include "photos/thumbnail.h"
#include "session/download.h"

namespace tarvelo {

namespace photos {

namespace {

// Copies a request's optional offset and limit into Paging unchanged; any record with both members
// fits, and the defaults of 0 and 100 are filled in only when the request is built.
Paging paging_of(auto const& request)
{
    return { request.offset, request.limit };
}

// The record is parsed first, so a bad argument returns through TRY before relay is reached. An
// album_id that is present limits the listing to that album; when it is absent, the whole space is
// listed.
CommandResult photo_list(Call const& call)
{
    auto request = TRY(args::record<PhotoListRequest>(call));
    return relay(call, list_items(space_of(request.shared), paging_of(request), request.album_id));
}

// Reads the single "shared" flag directly rather than parsing a record; a missing flag counts
// items in the personal space.
CommandResult photo_count(Call const& call)
{
    auto shared = TRY(args::optional_flag(call, "shared"));
    return relay(call, count_items(space_of(shared)));
}

CommandResult photo_search(Call const& call)
{
    auto request = TRY(args::record<PhotoSearchRequest>(call));
    return relay(call, search_items(space_of(request.shared), request.keyword, paging_of(request)));
}

CommandResult photo_list_albums(Call const& call)
{
    auto request = TRY(args::record<PhotoAlbumsRequest>(call));
    return relay(call, list_albums(space_of(request.shared), paging_of(request)));
}

// create_album takes no Space, so new albums always go to the personal space. The name is trimmed
// of white space when the request is built, not here.
CommandResult photo_create_album(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    return relay(call, create_album(name));
}

CommandResult photo_rename_album(Call const& call)
{
    auto request = TRY(args::record<PhotoAlbumNameRequest>(call));
    return relay(call, rename_album(request.id, request.name));
}

// Album deletion also takes no Space; the id is sent bracketed, so 42 goes out as "[42]".
CommandResult photo_delete_album(Call const& call)
{
    auto id = TRY(args::integer(call, "id"));
    return relay(call, delete_album(id));
}

// Adding and removing share one record type and differ only in the method the request names.
CommandResult photo_add_to_album(Call const& call)
{
    auto request = TRY(args::record<PhotoAlbumItemsRequest>(call));
    return relay(call, add_to_album(request.album_id, request.item_ids));
}

CommandResult photo_remove_from_album(Call const& call)
{
    auto request = TRY(args::record<PhotoAlbumItemsRequest>(call));
    return relay(call, remove_from_album(request.album_id, request.item_ids));
}

CommandResult photo_delete_items(Call const& call)
{
    auto request = TRY(args::record<PhotoItemsRequest>(call));
    return relay(call, delete_items(space_of(request.shared), request.ids));
}

CommandResult photo_get_info(Call const& call)
{
    auto request = TRY(args::record<PhotoItemsRequest>(call));
    return relay(call, item_info(space_of(request.shared), request.ids));
}

// Ratings above 5 are clamped when the request is built, so a rating of 9 is posted as 5.
CommandResult photo_set_rating(Call const& call)
{
    auto request = TRY(args::record<PhotoRatingRequest>(call));
    return relay(call, set_rating(space_of(request.shared), request.id, request.rating));
}

CommandResult photo_share_link(Call const& call)
{
    auto request = TRY(args::record<PhotoItemsRequest>(call));
    return relay(call, share_items(space_of(request.shared), request.ids));
}

// The URL, token and client are copied out inside the inner block, so the session lock ends at its
// closing brace, before any network traffic.
CommandResult photo_get_thumbnail(Call const& call)
{
    auto request = TRY(args::record<PhotoThumbnailRequest>(call));
    auto size = thumbnail_size(request.size);
    std::string url;
    std::optional<std::string> synotoken;
    std::optional<http::Client> client; // a copy shares the session's connections
    {
        // The session handle holds the lock only for this block; a failure to open it returns
        // before anything is fetched.
        auto session = TRY(open_session(call));
        url = TRY(thumbnail_url(session->address(), request.id, request.cache_key, size, space_of(request.shared)));
        synotoken = session->synotoken;
        // The copied client keeps the session's connections available for the fetch after the
        // session has been let go.
        client = session->client;
    }
    // The picture is fetched without the session lock: thumbnails overlap each other
    // and every command that holds the lock.
    return Value(Json(TRY(fetch_thumbnail(*client, url, synotoken, call.state.thumbnail_times.photo))));
}

// Only builds the URL and fetches nothing. The answer carries the session id in its query whenever
// the address has one.
CommandResult photo_download_url(Call const& call)
{
    auto request = TRY(args::record<PhotoItemsRequest>(call));
    auto session = TRY(open_session(call));
    return Value(Json(TRY(download_url(session->address(), request.ids, space_of(request.shared)))));
}

// The record's ids choose what is downloaded; the separate text argument "id" names the download
// run handed to run_download.
CommandResult photo_download(Call const& call)
{
    auto request = TRY(args::record<PhotoItemsRequest>(call));
    auto id = TRY(args::text(call, "id"));
    auto session = TRY(open_session(call));
    auto const url = TRY(download_url(session->address(), request.ids, space_of(request.shared)));
    // The URL and the download client are both taken while the session is still held, because the
    // session is released on the next line.
    auto const client = download_client(*session);
    session.release(); // the file comes beside other commands
    // The device names the file: the item's own name, or a zip of several.
    return run_download(call, id, url, client, "");
}

}

}

// All sixteen entries run as RunMode::Task, and each name matches its function one to one.
CommandList photos_commands()
{
    return {
        { "photo_list", RunMode::Task, photos::photo_list },
        { "photo_count", RunMode::Task, photos::photo_count },
        { "photo_search", RunMode::Task, photos::photo_search },
        { "photo_list_albums", RunMode::Task, photos::photo_list_albums },
        { "photo_create_album", RunMode::Task, photos::photo_create_album },
        { "photo_rename_album", RunMode::Task, photos::photo_rename_album },
        { "photo_delete_album", RunMode::Task, photos::photo_delete_album },
        { "photo_add_to_album", RunMode::Task, photos::photo_add_to_album },
        { "photo_remove_from_album", RunMode::Task, photos::photo_remove_from_album },
        { "photo_delete_items", RunMode::Task, photos::photo_delete_items },
        { "photo_get_info", RunMode::Task, photos::photo_get_info },
        { "photo_set_rating", RunMode::Task, photos::photo_set_rating },
        { "photo_share_link", RunMode::Task, photos::photo_share_link },
        { "photo_get_thumbnail", RunMode::Task, photos::photo_get_thumbnail },
        { "photo_download_url", RunMode::Task, photos::photo_download_url },
        { "photo_download", RunMode::Task, photos::photo_download },
    };
}

}
