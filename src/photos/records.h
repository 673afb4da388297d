/*
 * Declares the argument records of the photo commands and, for each one, a RecordFields
 * specialisation that args::record uses to fill it from a call. Each specialisation gives the
 * record a name and lists its fields as key and member-pointer pairs in a std::tuple, so a call's
 * argument keys must match these strings. Optional members stand for arguments that may be left
 * out, while plain members start at zero or empty. A member added to a record needs a matching
 * field entry here as well.
 */
#pragma once
// The request records of the photo commands.

#include "command/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvelo::photos {

// Unset offset and limit are sent as 0 and 100; an unset album_id lists the whole space without an
// album filter.
struct PhotoListRequest {
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> limit;
    std::optional<bool> shared;
    std::optional<std::int64_t> album_id;
};

// keyword has no optional wrapper, unlike the paging and space fields beside it.
struct PhotoSearchRequest {
    std::string keyword;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> limit;
    std::optional<bool> shared;
};

struct PhotoAlbumsRequest {
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> limit;
    std::optional<bool> shared;
};

// Used for renaming; the name is trimmed of leading and trailing Unicode white space when the
// request is built.
struct PhotoAlbumNameRequest {
    std::int64_t id { 0 };
    std::string name;
};

// item_ids is sent as one bracketed list, so {3,5,8} becomes "[3,5,8]" and an empty vector becomes
// "[]".
struct PhotoAlbumItemsRequest {
    std::int64_t album_id { 0 };
    std::vector<std::int64_t> item_ids;
};

// Serves deletion, info, share links, the download URL and the download itself; ids always become
// a single bracketed list.
struct PhotoItemsRequest {
    std::vector<std::int64_t> ids;
    std::optional<bool> shared;
};

// rating is a uint8_t, so any value from 0 to 255 parses, but anything above 5 is sent as 5.
struct PhotoRatingRequest {
    std::int64_t id { 0 };
    std::uint8_t rating { 0 };
    std::optional<bool> shared;
};

// size stays free text: only "sm", "m" and "xl" are kept, and any other value or none becomes "m".
// cache_key goes into the URL exactly as given.
struct PhotoThumbnailRequest {
    std::int64_t id { 0 };
    std::string cache_key;
    std::optional<std::string> size;
    std::optional<bool> shared;
};

}

namespace tarvelo::args {

// The keys here are the argument names a call must use, listed in the same order as the struct's
// members.
template<>
struct RecordFields<photos::PhotoListRequest> {
    static constexpr std::string_view name = "PhotoListRequest";
    static constexpr auto fields = std::tuple {
        field("offset", &photos::PhotoListRequest::offset),
        field("limit", &photos::PhotoListRequest::limit),
        field("shared", &photos::PhotoListRequest::shared),
        field("album_id", &photos::PhotoListRequest::album_id),
    };
};

template<>
struct RecordFields<photos::PhotoSearchRequest> {
    static constexpr std::string_view name = "PhotoSearchRequest";
    static constexpr auto fields = std::tuple {
        field("keyword", &photos::PhotoSearchRequest::keyword),
        field("offset", &photos::PhotoSearchRequest::offset),
        field("limit", &photos::PhotoSearchRequest::limit),
        field("shared", &photos::PhotoSearchRequest::shared),
    };
};

template<>
struct RecordFields<photos::PhotoAlbumsRequest> {
    static constexpr std::string_view name = "PhotoAlbumsRequest";
    static constexpr auto fields = std::tuple {
        field("offset", &photos::PhotoAlbumsRequest::offset),
        field("limit", &photos::PhotoAlbumsRequest::limit),
        field("shared", &photos::PhotoAlbumsRequest::shared),
    };
};

template<>
struct RecordFields<photos::PhotoAlbumNameRequest> {
    static constexpr std::string_view name = "PhotoAlbumNameRequest";
    static constexpr auto fields = std::tuple {
        field("id", &photos::PhotoAlbumNameRequest::id),
        field("name", &photos::PhotoAlbumNameRequest::name),
    };
};

template<>
struct RecordFields<photos::PhotoAlbumItemsRequest> {
    static constexpr std::string_view name = "PhotoAlbumItemsRequest";
    static constexpr auto fields = std::tuple {
        field("album_id", &photos::PhotoAlbumItemsRequest::album_id),
        field("item_ids", &photos::PhotoAlbumItemsRequest::item_ids),
    };
};

template<>
struct RecordFields<photos::PhotoItemsRequest> {
    static constexpr std::string_view name = "PhotoItemsRequest";
    static constexpr auto fields = std::tuple {
        field("ids", &photos::PhotoItemsRequest::ids),
        field("shared", &photos::PhotoItemsRequest::shared),
    };
};

template<>
struct RecordFields<photos::PhotoRatingRequest> {
    static constexpr std::string_view name = "PhotoRatingRequest";
    static constexpr auto fields = std::tuple {
        field("id", &photos::PhotoRatingRequest::id),
        field("rating", &photos::PhotoRatingRequest::rating),
        field("shared", &photos::PhotoRatingRequest::shared),
    };
};

// The thumbnail record's four keys, with size and shared optional like their members.
template<>
struct RecordFields<photos::PhotoThumbnailRequest> {
    static constexpr std::string_view name = "PhotoThumbnailRequest";
    static constexpr auto fields = std::tuple {
        field("id", &photos::PhotoThumbnailRequest::id),
        field("cache_key", &photos::PhotoThumbnailRequest::cache_key),
        field("size", &photos::PhotoThumbnailRequest::size),
        field("shared", &photos::PhotoThumbnailRequest::shared),
    };
};

}
