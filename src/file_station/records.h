/*
 * Holds the request records of the File Station commands. Each record has a RecordFields
 * specialization that lists the argument keys and the member each key fills. args::record<T> in
 * the commands uses these tables to read a call's arguments. The optional members are the ones the
 * commands give defaults: offset 0, limit 200, sort_by "name", sort_direction "asc" and overwrite
 * false.
 */
#pragma once
// The request records of the File Station commands.

#include "command/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvelo::file_station {

// Arguments of file_list; folder_path is the only member without a default.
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

// The paths are sent to the device as one JSON array text.
struct FileDeleteRequest {
    std::vector<std::string> paths;
};

// Arguments of file_copy_move. dest_folder goes to the device as dest_folder_path, and overwrite
// and remove_src go as the words "true" or "false".
struct FileCopyMoveRequest {
    std::vector<std::string> paths;
    std::string dest_folder;
    std::optional<bool> overwrite;
    // A plain bool whose member default is false, unlike overwrite, which is optional and
    // defaulted by the command.
    bool remove_src { false };
};

// Arguments of file_compress; dest_file_path is passed to the device unchanged.
struct FileCompressRequest {
    std::vector<std::string> paths;
    std::string dest_file_path;
};

}

namespace tarvelo::args {

template<>
struct RecordFields<file_station::FileListRequest> {
    static constexpr std::string_view name = "FileListRequest";
    // Each field entry pairs an argument key with the member that receives it; every key here
    // equals its member's name.
    static constexpr auto fields = std::tuple {
        field("folder_path", &file_station::FileListRequest::folder_path),
        field("offset", &file_station::FileListRequest::offset),
        field("limit", &file_station::FileListRequest::limit),
        field("sort_by", &file_station::FileListRequest::sort_by),
        field("sort_direction", &file_station::FileListRequest::sort_direction),
    };
};

template<>
struct RecordFields<file_station::FileCreateFolderRequest> {
    static constexpr std::string_view name = "FileCreateFolderRequest";
    static constexpr auto fields = std::tuple {
        field("folder_path", &file_station::FileCreateFolderRequest::folder_path),
        field("name", &file_station::FileCreateFolderRequest::name),
    };
};

template<>
struct RecordFields<file_station::FileRenameRequest> {
    static constexpr std::string_view name = "FileRenameRequest";
    static constexpr auto fields = std::tuple {
        field("path", &file_station::FileRenameRequest::path),
        field("name", &file_station::FileRenameRequest::name),
    };
};

template<>
struct RecordFields<file_station::FileDeleteRequest> {
    static constexpr std::string_view name = "FileDeleteRequest";
    static constexpr auto fields = std::tuple {
        field("paths", &file_station::FileDeleteRequest::paths),
    };
};

template<>
struct RecordFields<file_station::FileCopyMoveRequest> {
    static constexpr std::string_view name = "FileCopyMoveRequest";
    static constexpr auto fields = std::tuple {
        field("paths", &file_station::FileCopyMoveRequest::paths),
        field("dest_folder", &file_station::FileCopyMoveRequest::dest_folder),
        field("overwrite", &file_station::FileCopyMoveRequest::overwrite),
        field("remove_src", &file_station::FileCopyMoveRequest::remove_src),
    };
};

template<>
struct RecordFields<file_station::FileCompressRequest> {
    static constexpr std::string_view name = "FileCompressRequest";
    static constexpr auto fields = std::tuple {
        field("paths", &file_station::FileCompressRequest::paths),
        field("dest_file_path", &file_station::FileCompressRequest::dest_file_path),
    };
};

}
