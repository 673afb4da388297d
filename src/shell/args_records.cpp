// The request records, read by one engine from a table of fields per record.

#include "shell/args.h"

#include "shell/args_values.h"

#include <array>
#include <string>
#include <variant>

namespace tarvelo::args {

namespace {

// Where a field's value goes; the member's type is the field's kind, and
// std::optional members are the optional fields.
template<typename Record>
using Member = std::variant<
    std::string Record::*,
    std::optional<std::string> Record::*,
    bool Record::*,
    std::optional<bool> Record::*,
    std::int64_t Record::*,
    std::optional<std::int64_t> Record::*,
    std::uint8_t Record::*,
    std::optional<std::uint32_t> Record::*,
    std::vector<std::string> Record::*,
    std::vector<std::int64_t> Record::*>;

// One entry of a record's table: the JSON key, matched byte for byte against object keys, and the
// member pointer whose type picks the reader and decides whether the field may be absent.
template<typename Record>
struct Field {
    std::string_view name;
    Member<Record> member;
};

// Left undefined: only the specializations below exist, so reading a record with no table fails to
// compile.
template<typename Record>
struct Schema;

template<>
struct Schema<LoginRequest> {
    // Used only in error texts, as "struct LoginRequest".
    static constexpr std::string_view name = "LoginRequest";
    // Table order is the array form's order: ["h","u","p"] fills address, username and password,
    // then fails at index 3 because five elements are needed, optional ones included.
    static constexpr std::array<Field<LoginRequest>, 5> fields { {
        { "address", &LoginRequest::address },
        { "username", &LoginRequest::username },
        { "password", &LoginRequest::password },
        { "otp_code", &LoginRequest::otp_code },
        { "device_id", &LoginRequest::device_id },
    } };
};

template<>
struct Schema<FileListRequest> {
    static constexpr std::string_view name = "FileListRequest";
    static constexpr std::array<Field<FileListRequest>, 5> fields { {
        { "folder_path", &FileListRequest::folder_path },
        { "offset", &FileListRequest::offset },
        { "limit", &FileListRequest::limit },
        { "sort_by", &FileListRequest::sort_by },
        { "sort_direction", &FileListRequest::sort_direction },
    } };
};

template<>
struct Schema<FileCreateFolderRequest> {
    static constexpr std::string_view name = "FileCreateFolderRequest";
    static constexpr std::array<Field<FileCreateFolderRequest>, 2> fields { {
        { "folder_path", &FileCreateFolderRequest::folder_path },
        { "name", &FileCreateFolderRequest::name },
    } };
};

template<>
struct Schema<FileRenameRequest> {
    static constexpr std::string_view name = "FileRenameRequest";
    static constexpr std::array<Field<FileRenameRequest>, 2> fields { {
        { "path", &FileRenameRequest::path },
        { "name", &FileRenameRequest::name },
    } };
};

template<>
struct Schema<FileDeleteRequest> {
    static constexpr std::string_view name = "FileDeleteRequest";
    static constexpr std::array<Field<FileDeleteRequest>, 1> fields { {
        { "paths", &FileDeleteRequest::paths },
    } };
};

template<>
struct Schema<FileCopyMoveRequest> {
    static constexpr std::string_view name = "FileCopyMoveRequest";
    // remove_src is a plain bool member, so unlike overwrite it must be present in the object
    // form.
    static constexpr std::array<Field<FileCopyMoveRequest>, 4> fields { {
        { "paths", &FileCopyMoveRequest::paths },
        { "dest_folder", &FileCopyMoveRequest::dest_folder },
        { "overwrite", &FileCopyMoveRequest::overwrite },
        { "remove_src", &FileCopyMoveRequest::remove_src },
    } };
};

template<>
struct Schema<FileCompressRequest> {
    static constexpr std::string_view name = "FileCompressRequest";
    static constexpr std::array<Field<FileCompressRequest>, 2> fields { {
        { "paths", &FileCompressRequest::paths },
        { "dest_file_path", &FileCompressRequest::dest_file_path },
    } };
};

template<>
struct Schema<PhotoListRequest> {
    static constexpr std::string_view name = "PhotoListRequest";
    static constexpr std::array<Field<PhotoListRequest>, 4> fields { {
        { "offset", &PhotoListRequest::offset },
        { "limit", &PhotoListRequest::limit },
        { "shared", &PhotoListRequest::shared },
        { "album_id", &PhotoListRequest::album_id },
    } };
};

template<>
struct Schema<PhotoSearchRequest> {
    static constexpr std::string_view name = "PhotoSearchRequest";
    static constexpr std::array<Field<PhotoSearchRequest>, 4> fields { {
        { "keyword", &PhotoSearchRequest::keyword },
        { "offset", &PhotoSearchRequest::offset },
        { "limit", &PhotoSearchRequest::limit },
        { "shared", &PhotoSearchRequest::shared },
    } };
};

template<>
struct Schema<PhotoAlbumsRequest> {
    static constexpr std::string_view name = "PhotoAlbumsRequest";
    static constexpr std::array<Field<PhotoAlbumsRequest>, 3> fields { {
        { "offset", &PhotoAlbumsRequest::offset },
        { "limit", &PhotoAlbumsRequest::limit },
        { "shared", &PhotoAlbumsRequest::shared },
    } };
};

template<>
struct Schema<PhotoAlbumNameRequest> {
    static constexpr std::string_view name = "PhotoAlbumNameRequest";
    static constexpr std::array<Field<PhotoAlbumNameRequest>, 2> fields { {
        { "id", &PhotoAlbumNameRequest::id },
        { "name", &PhotoAlbumNameRequest::name },
    } };
};

template<>
struct Schema<PhotoAlbumItemsRequest> {
    static constexpr std::string_view name = "PhotoAlbumItemsRequest";
    static constexpr std::array<Field<PhotoAlbumItemsRequest>, 2> fields { {
        { "album_id", &PhotoAlbumItemsRequest::album_id },
        { "item_ids", &PhotoAlbumItemsRequest::item_ids },
    } };
};

template<>
struct Schema<PhotoItemsRequest> {
    static constexpr std::string_view name = "PhotoItemsRequest";
    static constexpr std::array<Field<PhotoItemsRequest>, 2> fields { {
        { "ids", &PhotoItemsRequest::ids },
        { "shared", &PhotoItemsRequest::shared },
    } };
};

template<>
struct Schema<PhotoRatingRequest> {
    static constexpr std::string_view name = "PhotoRatingRequest";
    // rating's member is std::uint8_t, so its value goes through read_value<std::uint8_t> and
    // takes that reader's limits.
    static constexpr std::array<Field<PhotoRatingRequest>, 3> fields { {
        { "id", &PhotoRatingRequest::id },
        { "rating", &PhotoRatingRequest::rating },
        { "shared", &PhotoRatingRequest::shared },
    } };
};

template<>
struct Schema<PhotoThumbnailRequest> {
    static constexpr std::string_view name = "PhotoThumbnailRequest";
    static constexpr std::array<Field<PhotoThumbnailRequest>, 4> fields { {
        { "id", &PhotoThumbnailRequest::id },
        { "cache_key", &PhotoThumbnailRequest::cache_key },
        { "size", &PhotoThumbnailRequest::size },
        { "shared", &PhotoThumbnailRequest::shared },
    } };
};

// Decides from the member pointer's type alone: std::visit hands the lambda the pointer, Type is
// deduced from it, and is_optional<Type> answers.
template<typename Record>
bool is_optional_field(Field<Record> const& field)
{
    return std::visit([]<typename Type>(Type Record::*) { return is_optional<Type>; }, field.member);
}

// Reads `value` by the field's kind into the record; the error is the bare reason.
template<typename Record>
ErrorOr<void> read_field(Record& record, Field<Record> const& field, Json const& value)
{
    // The variant alternative chooses read_value<Type>; on failure TRY returns the bare reason
    // before this member is assigned, while members set by earlier fields stay in a record the
    // caller then drops.
    return std::visit(
        [&]<typename Type>(Type Record::* member) -> ErrorOr<void> {
            record.*member = TRY(read_value<Type>(value));
            return {};
        },
        field.member);
}

template<typename Record>
ErrorOr<Record> read_object_form(Json const& object)
{
    constexpr auto const& fields = Schema<Record>::fields;
    Record record {};
    // One flag per table entry, in table order, so both a field read twice and a required field
    // never read can be found.
    std::array<bool, fields.size()> seen {};
    // nlohmann::json objects keep their members in ascending byte order of the keys.
    for (auto const& [key, value] : object.items()) {
        // Linear search of the table; a key that names no field is skipped, so extra members never
        // fail the read.
        std::size_t index = 0;
        while (index < fields.size() && fields[index].name != key)
            ++index;
        if (index == fields.size())
            continue;
        // A second member naming a field already read is rejected with duplicate_field rather than
        // overwriting the first.
        if (seen[index])
            return std::unexpected(duplicate_field(fields[index].name));
        // Fields are read in key order, so when several values are bad the first by key order is
        // reported: for LoginRequest with bad "username" and "address", the address reason comes
        // back.
        if (auto read = read_field(record, fields[index], value); !read)
            return std::unexpected(read.error());
        seen[index] = true;
    }
    // Checked in table order after all keys: {"address":"a"} for LoginRequest reports username,
    // the first required field not seen, while otp_code and device_id may stay absent as empty
    // optionals.
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (!seen[index] && !is_optional_field(fields[index]))
            return std::unexpected(missing_field(fields[index].name));
    }
    return record;
}

template<typename Record>
ErrorOr<Record> read_array_form(Json const& array)
{
    constexpr auto const& fields = Schema<Record>::fields;
    Record record {};
    // Positional: every field, optional or not, needs a slot, and element i goes to table entry i.
    for (std::size_t index = 0; index < fields.size(); ++index) {
        // Example: ["a"] for FileRenameRequest reads path, then at index 1 answers
        // invalid_length(1, "struct FileRenameRequest with 2 elements"); a one-field table says "1
        // element".
        if (index >= array.size()) {
            auto expected = "struct " + std::string(Schema<Record>::name) + " with " + std::to_string(fields.size())
                + (fields.size() == 1 ? " element" : " elements");
            return std::unexpected(invalid_length(array.size(), expected));
        }
        if (auto read = read_field(record, fields[index], array[index]); !read)
            return std::unexpected(read.error());
    }
    // Extra elements are found only after every field read cleanly, so a bad value ahead of them
    // is reported instead; ["p","n","x"] for FileRenameRequest gives invalid_length(3, "fewer
    // elements in array").
    if (array.size() > fields.size())
        return std::unexpected(invalid_length(array.size(), "fewer elements in array"));
    return record;
}

template<typename Record>
ErrorOr<Record> read_record_value(Json const& value)
{
    // Both JSON forms are accepted; any other kind of value, null included, fails with
    // invalid_type naming the expected struct.
    if (value.is_object())
        return read_object_form<Record>(value);
    if (value.is_array())
        return read_array_form<Record>(value);
    return std::unexpected(invalid_type(value, "struct " + std::string(Schema<Record>::name)));
}

}

template<typename Record>
ErrorOr<Record> record(Json const& args, std::string_view command)
{
    constexpr std::string_view key = "request";
    // Non-object args or a missing "request" member give missing_key's reason, wrapped by
    // rejection into the full text described in args.h.
    if (!args.is_object() || !args.contains(key))
        return std::unexpected(rejection(key, command, missing_key(command, key)));
    auto read = read_record_value<Record>(args.at(key));
    // The inner reasons are bare; rejection adds the key and the command name.
    if (!read)
        return std::unexpected(rejection(key, command, read.error()));
    return read;
}

// The template is defined only in this file, so each record needs a line here as well as a Schema
// specialization; without the line, callers fail to link.
template ErrorOr<LoginRequest> record<LoginRequest>(Json const&, std::string_view);
template ErrorOr<FileListRequest> record<FileListRequest>(Json const&, std::string_view);
template ErrorOr<FileCreateFolderRequest> record<FileCreateFolderRequest>(Json const&, std::string_view);
template ErrorOr<FileRenameRequest> record<FileRenameRequest>(Json const&, std::string_view);
template ErrorOr<FileDeleteRequest> record<FileDeleteRequest>(Json const&, std::string_view);
template ErrorOr<FileCopyMoveRequest> record<FileCopyMoveRequest>(Json const&, std::string_view);
template ErrorOr<FileCompressRequest> record<FileCompressRequest>(Json const&, std::string_view);
template ErrorOr<PhotoListRequest> record<PhotoListRequest>(Json const&, std::string_view);
template ErrorOr<PhotoSearchRequest> record<PhotoSearchRequest>(Json const&, std::string_view);
template ErrorOr<PhotoAlbumsRequest> record<PhotoAlbumsRequest>(Json const&, std::string_view);
template ErrorOr<PhotoAlbumNameRequest> record<PhotoAlbumNameRequest>(Json const&, std::string_view);
template ErrorOr<PhotoAlbumItemsRequest> record<PhotoAlbumItemsRequest>(Json const&, std::string_view);
template ErrorOr<PhotoItemsRequest> record<PhotoItemsRequest>(Json const&, std::string_view);
template ErrorOr<PhotoRatingRequest> record<PhotoRatingRequest>(Json const&, std::string_view);
template ErrorOr<PhotoThumbnailRequest> record<PhotoThumbnailRequest>(Json const&, std::string_view);

}
