#pragma once
// The request records of the File Station commands.

#include "command/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tarvelo {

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
    bool remove_src { false };
};

struct FileCompressRequest {
    std::vector<std::string> paths;
    std::string dest_file_path;
};

}

namespace tarvelo::args {

template<>
struct RecordFields<FileListRequest> {
    static constexpr std::string_view name = "FileListRequest";
    static constexpr auto fields = std::tuple {
        field("folder_path", &FileListRequest::folder_path),
        field("offset", &FileListRequest::offset),
        field("limit", &FileListRequest::limit),
        field("sort_by", &FileListRequest::sort_by),
        field("sort_direction", &FileListRequest::sort_direction),
    };
};

template<>
struct RecordFields<FileCreateFolderRequest> {
    static constexpr std::string_view name = "FileCreateFolderRequest";
    static constexpr auto fields = std::tuple {
        field("folder_path", &FileCreateFolderRequest::folder_path),
        field("name", &FileCreateFolderRequest::name),
    };
};

template<>
struct RecordFields<FileRenameRequest> {
    static constexpr std::string_view name = "FileRenameRequest";
    static constexpr auto fields = std::tuple {
        field("path", &FileRenameRequest::path),
        field("name", &FileRenameRequest::name),
    };
};

template<>
struct RecordFields<FileDeleteRequest> {
    static constexpr std::string_view name = "FileDeleteRequest";
    static constexpr auto fields = std::tuple {
        field("paths", &FileDeleteRequest::paths),
    };
};

template<>
struct RecordFields<FileCopyMoveRequest> {
    static constexpr std::string_view name = "FileCopyMoveRequest";
    static constexpr auto fields = std::tuple {
        field("paths", &FileCopyMoveRequest::paths),
        field("dest_folder", &FileCopyMoveRequest::dest_folder),
        field("overwrite", &FileCopyMoveRequest::overwrite),
        field("remove_src", &FileCopyMoveRequest::remove_src),
    };
};

template<>
struct RecordFields<FileCompressRequest> {
    static constexpr std::string_view name = "FileCompressRequest";
    static constexpr auto fields = std::tuple {
        field("paths", &FileCompressRequest::paths),
        field("dest_file_path", &FileCompressRequest::dest_file_path),
    };
};

}
