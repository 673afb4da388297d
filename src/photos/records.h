#pragma once
// The request records of the photo commands.

#include "command/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvelo {

struct PhotoListRequest {
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> limit;
    std::optional<bool> shared;
    std::optional<std::int64_t> album_id;
};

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

struct PhotoAlbumNameRequest {
    std::int64_t id { 0 };
    std::string name;
};

struct PhotoAlbumItemsRequest {
    std::int64_t album_id { 0 };
    std::vector<std::int64_t> item_ids;
};

struct PhotoItemsRequest {
    std::vector<std::int64_t> ids;
    std::optional<bool> shared;
};

struct PhotoRatingRequest {
    std::int64_t id { 0 };
    std::uint8_t rating { 0 };
    std::optional<bool> shared;
};

struct PhotoThumbnailRequest {
    std::int64_t id { 0 };
    std::string cache_key;
    std::optional<std::string> size;
    std::optional<bool> shared;
};

}

namespace tarvelo::args {

template<>
struct RecordFields<PhotoListRequest> {
    static constexpr std::string_view name = "PhotoListRequest";
    static constexpr auto fields = std::tuple {
        field("offset", &PhotoListRequest::offset),
        field("limit", &PhotoListRequest::limit),
        field("shared", &PhotoListRequest::shared),
        field("album_id", &PhotoListRequest::album_id),
    };
};

template<>
struct RecordFields<PhotoSearchRequest> {
    static constexpr std::string_view name = "PhotoSearchRequest";
    static constexpr auto fields = std::tuple {
        field("keyword", &PhotoSearchRequest::keyword),
        field("offset", &PhotoSearchRequest::offset),
        field("limit", &PhotoSearchRequest::limit),
        field("shared", &PhotoSearchRequest::shared),
    };
};

template<>
struct RecordFields<PhotoAlbumsRequest> {
    static constexpr std::string_view name = "PhotoAlbumsRequest";
    static constexpr auto fields = std::tuple {
        field("offset", &PhotoAlbumsRequest::offset),
        field("limit", &PhotoAlbumsRequest::limit),
        field("shared", &PhotoAlbumsRequest::shared),
    };
};

template<>
struct RecordFields<PhotoAlbumNameRequest> {
    static constexpr std::string_view name = "PhotoAlbumNameRequest";
    static constexpr auto fields = std::tuple {
        field("id", &PhotoAlbumNameRequest::id),
        field("name", &PhotoAlbumNameRequest::name),
    };
};

template<>
struct RecordFields<PhotoAlbumItemsRequest> {
    static constexpr std::string_view name = "PhotoAlbumItemsRequest";
    static constexpr auto fields = std::tuple {
        field("album_id", &PhotoAlbumItemsRequest::album_id),
        field("item_ids", &PhotoAlbumItemsRequest::item_ids),
    };
};

template<>
struct RecordFields<PhotoItemsRequest> {
    static constexpr std::string_view name = "PhotoItemsRequest";
    static constexpr auto fields = std::tuple {
        field("ids", &PhotoItemsRequest::ids),
        field("shared", &PhotoItemsRequest::shared),
    };
};

template<>
struct RecordFields<PhotoRatingRequest> {
    static constexpr std::string_view name = "PhotoRatingRequest";
    static constexpr auto fields = std::tuple {
        field("id", &PhotoRatingRequest::id),
        field("rating", &PhotoRatingRequest::rating),
        field("shared", &PhotoRatingRequest::shared),
    };
};

template<>
struct RecordFields<PhotoThumbnailRequest> {
    static constexpr std::string_view name = "PhotoThumbnailRequest";
    static constexpr auto fields = std::tuple {
        field("id", &PhotoThumbnailRequest::id),
        field("cache_key", &PhotoThumbnailRequest::cache_key),
        field("size", &PhotoThumbnailRequest::size),
        field("shared", &PhotoThumbnailRequest::shared),
    };
};

}
