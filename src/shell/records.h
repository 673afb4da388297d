/*
 * Plain data records with no behaviour: args::record fills the request records from the "request"
 * argument, by key or by position, and write_login_response and write_discovery_response turn the
 * two reply records into JSON text. Members wrapped in std::optional may be left out of a
 * request's object form; all others must be given.
 */
#pragma once
// The fifteen request records that commands read from the argument key `request`,
// and the two typed reply records. Fields stand in declaration order, which is also
// the order of a record's array form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

// The field order here must match Schema<LoginRequest> in args_records.cpp, since that table is
// what fixes the array form's positions.
struct LoginRequest {
    std::string address;
    std::string username;
    std::string password;
    std::optional<std::string> otp_code;
    std::optional<std::string> device_id;
};

struct FileListRequest {
    std::string folder_path;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> limit;
    std::optional<std::string> sort_by;
    std::optional<std::string> sort_direction;
};

struct FileCreateFolderRequest {
    std::string folder_path;
    std::string name;
};

struct FileRenameRequest {
    std::string path;
    std::string name;
};

struct FileDeleteRequest {
    std::vector<std::string> paths;
};

struct FileCopyMoveRequest {
    std::vector<std::string> paths;
    std::string dest_folder;
    std::optional<bool> overwrite;
    // A plain bool, so a request must supply it; the false initializer is only the value before
    // reading.
    bool remove_src { false };
};

struct FileCompressRequest {
    std::vector<std::string> paths;
    std::string dest_file_path;
};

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
    // Zero-initialized so a default-constructed record holds no indeterminate id.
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

// The reply of nas_login; written with all twelve keys in this order, absent values as null.
struct LoginResponse {
    bool success { false };
    std::optional<std::string> error;
    std::optional<std::int64_t> error_code;
    std::optional<std::string> host;
    // std::uint16_t covers 0 to 65535, the same bound parse_address's read_port enforces.
    std::optional<std::uint16_t> port;
    std::optional<bool> use_https;
    std::optional<std::string> model;
    std::optional<std::string> dsm_version;
    std::optional<std::string> serial;
    std::optional<std::string> hostname;
    std::optional<bool> is_admin;
    std::optional<std::string> did;
};

struct DiscoveredNas {
    std::string host;
    std::uint16_t port { 0 };
    std::string protocol;
    std::string address;
    std::string name;
    std::optional<std::string> model;
    std::optional<std::string> dsm_version;
};

struct DiscoveryResponse {
    std::vector<DiscoveredNas> devices;
    std::vector<std::string> scanned_subnets;
    // unsigned __int128 is a GCC and Clang extension type, not standard C++.
    unsigned __int128 elapsed_ms { 0 };
};

}
