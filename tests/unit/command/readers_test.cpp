// The argument readers: every case is one call of one reader on one argument object,
// with either the value it reads (summarised as text) or the full rejection text.
// The families' own records are read as their commands read them: those of File
// Station, the sign-in and Photos, which between them have integers of every width,
// lists of integers and texts, and optional texts and flags.

#include "command/app_state.h"
#include "command/args.h"
#include "command/record.h"
#include "file_station/records.h"
#include "photos/records.h"
#include "signin/records.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvelo {
namespace {

// The call of `command` with the argument object `a`.
Call call_of(std::string_view command, Json const& a)
{
    // A single state, built on first use, is given to every Call in this test binary, so no case
    // builds its own and every reader sees the same state whatever case ran before it.
    static AppState state;
    return Call { command, a, state };
}

// Texts are wrapped in double quotes with no escaping, so a read value "a" appears in the table's
// outcomes as \"a\" and the empty text as \"\".
std::string show(std::string const& text) { return '"' + text + '"'; }
// Flags print as true or false; this exact overload is chosen over the integral template below,
// which would otherwise accept bool and print 1 or 0.
std::string show(bool flag) { return flag ? "true" : "false"; }
template<typename Integer>
    requires std::is_integral_v<Integer>
std::string show(Integer number)
{
    // Integers of any width print as plain decimal, so u32 4294967295 stays 4294967295 and i64 -42
    // stays -42.
    return std::to_string(number);
}
// This non-template overload is an exact match for std::uint8_t and wins over the template,
// printing a rating through unsigned so 255 shows as digits.
std::string show(std::uint8_t number) { return std::to_string(static_cast<unsigned>(number)); }
template<typename T>
std::string show(std::optional<T> const& value)
{
    // An empty optional, whether its key was absent or null in the JSON, shows as none; the table
    // cannot tell those two apart.
    return value ? show(*value) : "none";
}
template<typename T>
std::string show(std::vector<T> const& list)
{
    // Elements are joined by commas with no spaces inside brackets, so {"a","b"} shows as
    // ["a","b"] with each text quoted, and an empty list shows as [].
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        text += (i ? "," : "") + show(list[i]);
    return text + "]";
}

using Reader = std::function<ErrorOr<std::string>(Json const&)>;

Reader text_of(std::string const& command, std::string const& key)
{
    // Each reader factory captures command and key by value so the closure still holds them when a
    // case runs later; TRY hands back the rejection early, so a Reader yields either the
    // summarised value or the error text, never both.
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::text(call_of(command, a), key))); };
}
Reader optional_text_of(std::string const& command, std::string const& key)
{
    // The optional readers return an optional, so a null or absent key shows as none instead of
    // being rejected.
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::optional_text(call_of(command, a), key))); };
}
Reader flag_of(std::string const& command, std::string const& key)
{
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::flag(call_of(command, a), key))); };
}
Reader optional_flag_of(std::string const& command, std::string const& key)
{
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::optional_flag(call_of(command, a), key))); };
}
Reader count_of(std::string const& command, std::string const& key)
{
    // Despite its name, this calls the optional count reader, so null and absent keys read as
    // none, while values outside u32 or of other types are still rejected.
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::optional_count(call_of(command, a), key))); };
}
Reader integer_of(std::string const& command, std::string const& key)
{
    // The plain integer reader; its rejections name i64 as the expected type, as the escape test
    // below relies on.
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::integer(call_of(command, a), key))); };
}
Reader size_of(std::string const& command, std::string const& key)
{
    // Reads u64, so the table checks both its top value and values beyond 64 bits through this
    // reader.
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::size(call_of(command, a), key))); };
}
Reader text_list_of(std::string const& command, std::string const& key)
{
    // Reads a list of texts, rejecting the whole list when any element is not a string.
    return [=](Json const& a) -> ErrorOr<std::string> { return show(TRY(args::text_list(call_of(command, a), key))); };
}

Reader file_list = [](Json const& a) -> ErrorOr<std::string> {
    // Each record reader reads the request key into one record type and joins the fields'
    // summaries with single spaces in the order written here, which is the order the table's
    // outcomes use.
    auto r = TRY(args::record<file_station::FileListRequest>(call_of("file_list", a)));
    return show(r.folder_path) + " " + show(r.offset) + " " + show(r.limit) + " " + show(r.sort_by) + " " + show(r.sort_direction);
};
Reader file_delete = [](Json const& a) -> ErrorOr<std::string> {
    // Only the paths list is shown, since that is the single field the table's file_delete cases
    // check.
    return show(TRY(args::record<file_station::FileDeleteRequest>(call_of("file_delete", a))).paths);
};
Reader file_copy_move = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<file_station::FileCopyMoveRequest>(call_of("file_copy_move", a)));
    return show(r.paths) + " " + show(r.dest_folder) + " " + show(r.overwrite) + " " + show(r.remove_src);
};
Reader nas_login = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<signin::LoginRequest>(call_of("nas_login", a)));
    return show(r.address) + " " + show(r.username) + " " + show(r.password) + " " + show(r.otp_code) + " " + show(r.device_id);
};
Reader photo_list = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<photos::PhotoListRequest>(call_of("photo_list", a)));
    return show(r.offset) + " " + show(r.limit) + " " + show(r.shared) + " " + show(r.album_id);
};
Reader photo_search = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<photos::PhotoSearchRequest>(call_of("photo_search", a)));
    return show(r.keyword) + " " + show(r.offset) + " " + show(r.limit) + " " + show(r.shared);
};
Reader photo_rating = [](Json const& a) -> ErrorOr<std::string> {
    // The command name passed here, not the record's name, is the one quoted in the rejection
    // text, so the table expects photo_set_rating.
    auto r = TRY(args::record<photos::PhotoRatingRequest>(call_of("photo_set_rating", a)));
    return show(r.id) + " " + show(r.rating) + " " + show(r.shared);
};
Reader photo_items = [](Json const& a) -> ErrorOr<std::string> {
    // The shared field is optional, so a two-element array whose second element is null also
    // reads.
    auto r = TRY(args::record<photos::PhotoItemsRequest>(call_of("photo_get_info", a)));
    return show(r.ids) + " " + show(r.shared);
};
Reader photo_album_name = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<photos::PhotoAlbumNameRequest>(call_of("photo_rename_album", a)));
    return show(r.id) + " " + show(r.name);
};
Reader photo_thumbnail = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<photos::PhotoThumbnailRequest>(call_of("photo_get_thumbnail", a)));
    return show(r.id) + " " + show(r.cache_key) + " " + show(r.size) + " " + show(r.shared);
};
Reader photo_album_items = [](Json const& a) -> ErrorOr<std::string> {
    auto r = TRY(args::record<photos::PhotoAlbumItemsRequest>(call_of("photo_add_to_album", a)));
    return show(r.album_id) + " " + show(r.item_ids);
};

// One row of the table: a description printed on failure, the reader to run, the argument JSON and
// the expected outcome.
struct Case {
    char const* description;
    Reader reader;
    char const* arguments; // JSON text
    std::string outcome;   // the summary of the value read, or the full rejection text
};

// Builds a full rejection text; for example rejected("size", "package_install", "x") gives:
// invalid args `size` for command `package_install`: x.
std::string rejected(std::string const& key, std::string const& command, std::string const& reason)
{
    return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

// The rows assert, among other things, that keys are matched case-sensitively and a non-object
// argument object reads as a missing key; that integers are range-checked per width and any
// floating point value is refused, even 2.0, with 1e3 shown as 1000.0; that a number past u64 is
// reported as floating point; that records read from an object or from an array of exactly the
// field count, an object tolerating unknown keys and absent optional fields; and that the first
// bad value in key order is reported, ahead of any missing field.
std::vector<Case> const cases = {
    // The request key itself.
    { "request missing", file_list, R"({})",
        rejected("request", "file_list", "command file_list missing required key request") },
    { "request null", file_list, R"({"request":null})",
        rejected("request", "file_list", "invalid type: null, expected struct FileListRequest") },
    { "request text", file_list, R"({"request":"/home"})",
        rejected("request", "file_list", "invalid type: string \"/home\", expected struct FileListRequest") },
    { "request number", file_list, R"({"request":5})",
        rejected("request", "file_list", "invalid type: integer `5`, expected struct FileListRequest") },
    { "request flag", file_list, R"({"request":true})",
        rejected("request", "file_list", "invalid type: boolean `true`, expected struct FileListRequest") },
    { "request key in other case", file_list, R"({"Request":{"folder_path":"/"}})",
        rejected("request", "file_list", "command file_list missing required key request") },
    { "argument object not an object", file_list, R"([{"folder_path":"/"}])",
        rejected("request", "file_list", "command file_list missing required key request") },

    // Integer ranges and floating point numbers.
    { "rating 256", photo_rating, R"({"request":{"id":7,"rating":256}})",
        rejected("request", "photo_set_rating", "invalid value: integer `256`, expected u8") },
    { "rating 255", photo_rating, R"({"request":{"id":7,"rating":255}})", "7 255 none" },
    { "rating 0", photo_rating, R"({"request":{"id":7,"rating":0}})", "7 0 none" },
    { "rating -1", photo_rating, R"({"request":{"id":7,"rating":-1}})",
        rejected("request", "photo_set_rating", "invalid value: integer `-1`, expected u8") },
    { "id 2.5", photo_rating, R"({"request":{"id":2.5,"rating":1}})",
        rejected("request", "photo_set_rating", "invalid type: floating point `2.5`, expected i64") },
    { "id 2.0", photo_rating, R"({"request":{"id":2.0,"rating":1}})",
        rejected("request", "photo_set_rating", "invalid type: floating point `2.0`, expected i64") },
    { "id 1e3", photo_rating, R"({"request":{"id":1e3,"rating":1}})",
        rejected("request", "photo_set_rating", "invalid type: floating point `1000.0`, expected i64") },
    { "id as text", photo_rating, R"({"request":{"id":"7","rating":1}})",
        rejected("request", "photo_set_rating", "invalid type: string \"7\", expected i64") },
    { "i64 extremes", photo_album_name, R"({"request":[-9223372036854775808,"a"]})", "-9223372036854775808 \"a\"" },
    { "i64 above range", photo_album_name, R"({"request":[9223372036854775808,"a"]})",
        rejected("request", "photo_rename_album", "invalid value: integer `9223372036854775808`, expected i64") },
    { "u64 largest", size_of("package_install", "size"), R"({"size":18446744073709551615})", "18446744073709551615" },
    { "u64 negative", size_of("package_install", "size"), R"({"size":-1})",
        rejected("size", "package_install", "invalid value: integer `-1`, expected u64") },
    { "u64 beyond 64 bits", size_of("user_quota_set", "quotaMb"), R"({"quotaMb":18446744073709551616})",
        rejected("quotaMb", "user_quota_set", "invalid type: floating point `18446744073709551616.0`, expected u64") },
    { "count 4294967296", count_of("nas_get_logs", "limit"), R"({"limit":4294967296,"extra":{}})",
        rejected("limit", "nas_get_logs", "invalid value: integer `4294967296`, expected u32") },
    { "count null", count_of("nas_get_logs", "limit"), R"({"limit":null})", "none" },
    { "count absent, extra keys", count_of("nas_get_logs", "offset"), R"({"limit":3,"junk":[1]})", "none" },
    { "count as text", count_of("nas_get_connections", "offset"), R"({"offset":"5"})",
        rejected("offset", "nas_get_connections", "invalid type: string \"5\", expected u32") },
    { "integer reader", integer_of("photo_delete_album", "id"), R"({"id":-42})", "-42" },

    // The two record forms.
    { "empty object", photo_list, R"({"request":{}})", "none none none none" },
    { "empty array", photo_list, R"({"request":[]})",
        rejected("request", "photo_list", "invalid length 0, expected struct PhotoListRequest with 4 elements") },
    { "array too short", photo_rating, R"({"request":[7,3]})",
        rejected("request", "photo_set_rating", "invalid length 2, expected struct PhotoRatingRequest with 3 elements") },
    { "array exact with null", photo_rating, R"({"request":[7,3,null]})", "7 3 none" },
    { "array too long", photo_rating, R"({"request":[7,3,null,1]})",
        rejected("request", "photo_set_rating", "invalid length 4, expected fewer elements in array") },
    { "array bad element before its end", photo_rating, R"({"request":[7,300]})",
        rejected("request", "photo_set_rating", "invalid value: integer `300`, expected u8") },
    { "single-field array of texts", file_delete, R"({"request":["a","b"]})",
        rejected("request", "file_delete", "invalid type: string \"a\", expected a sequence") },
    { "single-field empty array", file_delete, R"({"request":[]})",
        rejected("request", "file_delete", "invalid length 0, expected struct FileDeleteRequest with 1 element") },
    { "single-field array", file_delete, R"({"request":[["a","b"]]})", "[\"a\",\"b\"]" },
    { "camel-case key passed over", file_list, R"({"request":{"folderPath":"/x"}})",
        rejected("request", "file_list", "missing field `folder_path`") },
    { "unknown member with bad value passed over", file_list, R"({"request":{"folder_path":"/x","Offset":"no","zzz":{}}})",
        "\"/x\" none none none none" },
    { "full object", file_list, R"({"request":{"folder_path":"/x","offset":0,"limit":4294967295,"sort_by":"name","sort_direction":null}})",
        "\"/x\" 0 4294967295 \"name\" none" },
    { "required flag missing", file_copy_move, R"({"request":{"paths":["/a"],"dest_folder":"/b","overwrite":true}})",
        rejected("request", "file_copy_move", "missing field `remove_src`") },
    { "optional flag absent", file_copy_move, R"({"request":{"paths":["/a"],"dest_folder":"/b","remove_src":true}})",
        "[\"/a\"] \"/b\" none true" },
    { "required flag null", file_copy_move, R"({"request":{"paths":[],"dest_folder":"/b","remove_src":null}})",
        rejected("request", "file_copy_move", "invalid type: null, expected a boolean") },
    { "first required field missing", nas_login, R"({"request":{"otp_code":null,"device_id":null}})",
        rejected("request", "nas_login", "missing field `address`") },
    { "optional texts null", nas_login, R"({"request":{"address":"h","username":"u","password":"p","otp_code":null,"device_id":null}})",
        "\"h\" \"u\" \"p\" none none" },
    { "wrong field beats missing field", photo_search, R"({"request":{"offset":"x"}})",
        rejected("request", "photo_search", "invalid type: string \"x\", expected u32") },
    { "first wrong field in key order", photo_search, R"({"request":{"shared":"yes","keyword":5}})",
        rejected("request", "photo_search", "invalid type: integer `5`, expected a string") },
    { "key order, not field order", photo_thumbnail, R"({"request":{"id":"x","cache_key":1}})",
        rejected("request", "photo_get_thumbnail", "invalid type: integer `1`, expected a string") },

    // Lists: the bad element is reported alone.
    { "text among ids", photo_items, R"({"request":{"ids":[1,"x",3]}})",
        rejected("request", "photo_get_info", "invalid type: string \"x\", expected i64") },
    { "float among ids", photo_album_items, R"({"request":{"album_id":1,"item_ids":[1,2.5]}})",
        rejected("request", "photo_add_to_album", "invalid type: floating point `2.5`, expected i64") },
    { "map among ids", photo_items, R"({"request":[[{}],null]})",
        rejected("request", "photo_get_info", "invalid type: map, expected i64") },
    { "nested list among texts", file_delete, R"({"request":{"paths":[["a"]]}})",
        rejected("request", "file_delete", "invalid type: sequence, expected a string") },
    { "list not a list", photo_items, R"({"request":{"ids":7}})",
        rejected("request", "photo_get_info", "invalid type: integer `7`, expected a sequence") },
    { "text list with null", text_list_of("file_get_info", "paths"), R"({"paths":["a",null]})",
        rejected("paths", "file_get_info", "invalid type: null, expected a string") },
    { "text list map", text_list_of("app_priv_rules_batch", "appIds"), R"({"appIds":{"a":1}})",
        rejected("appIds", "app_priv_rules_batch", "invalid type: map, expected a sequence") },
    { "text list empty", text_list_of("file_get_info", "paths"), R"({"paths":[]})", "[]" },

    // Top-level readers.
    { "text missing", text_of("secure_save", "userUid"), R"({"key":"k"})",
        rejected("userUid", "secure_save", "command secure_save missing required key userUid") },
    { "text null", text_of("file_download_url", "path"), R"({"path":null})",
        rejected("path", "file_download_url", "invalid type: null, expected a string") },
    { "text from number", text_of("file_download_url", "path"), R"({"path":5})",
        rejected("path", "file_download_url", "invalid type: integer `5`, expected a string") },
    { "text empty", text_of("user_get", "name"), R"({"name":""})", "\"\"" },
    { "text in an array argument object", text_of("user_get", "name"), R"(["name"])",
        rejected("name", "user_get", "command user_get missing required key name") },
    { "text in a text argument object", text_of("user_get", "name"), R"("name")",
        rejected("name", "user_get", "command user_get missing required key name") },
    { "optional text in a null argument object", optional_text_of("tmdb_search", "year"), R"(null)", "none" },
    { "optional text from flag", optional_text_of("user_edit", "email"), R"({"email":false})",
        rejected("email", "user_edit", "invalid type: boolean `false`, expected a string") },
    { "flag from text", flag_of("user_set_enabled", "enabled"), R"({"enabled":"true"})",
        rejected("enabled", "user_set_enabled", "invalid type: string \"true\", expected a boolean") },
    { "flag from number", flag_of("user_set_enabled", "enabled"), R"({"enabled":1})",
        rejected("enabled", "user_set_enabled", "invalid type: integer `1`, expected a boolean") },
    { "optional flag from sequence", optional_flag_of("photo_count", "shared"), R"({"shared":[]})",
        rejected("shared", "photo_count", "invalid type: sequence, expected a boolean") },
    { "optional flag", optional_flag_of("photo_count", "shared"), R"({"shared":true})", "true" },
};

TEST(ArgumentReaders, CasesOfTheTable)
{
    // EXPECT rather than ASSERT, so every row runs and each failure names its description.
    for (auto const& test_case : cases) {
        auto arguments = Json::parse(test_case.arguments);
        auto read = test_case.reader(arguments);
        // Both branches are compared with the same outcome, so a row that expects a rejection also
        // fails if the reader succeeds, and the other way round.
        EXPECT_EQ(read ? *read : read.error(), test_case.outcome) << "case: " << test_case.description;
    }
}

TEST(ArgumentReaders, FoundTextOfStringsEscapesQuotesBackslashesAndControls)
{
    struct Escape {
        char const* json;
        char const* found;
    };
    Escape const escapes[] = {
        { R"("a\"b")", R"(string "a\"b")" },
        { R"("c:\\dir")", R"(string "c:\\dir")" },
        { R"("line\nnext\ttab\rret")", R"(string "line\nnext\ttab\rret")" },
        { R"("bell\u0007nul\u0000del\u007f")", R"(string "bell\u{7}nul\0del\u{7f}")" },
        { R"("Grüße `ok`")", "string \"Grüße `ok`\"" },
    };
    for (auto const& escape : escapes) {
        // The escaped JSON text is parsed first, so the reader receives the decoded string and the
        // found text shows how the rejection re-escapes it.
        auto arguments = Json::object({ { "id", Json::parse(escape.json) } });
        auto read = args::integer(call_of("photo_delete_album", arguments), "id");
        // Stops this test before the next line reads error() from a read that succeeded.
        ASSERT_FALSE(read) << escape.json;
        EXPECT_EQ(read.error(), rejected("id", "photo_delete_album", std::string("invalid type: ") + escape.found + ", expected i64"))
            << escape.json;
    }
}

// Checks the record's fields directly rather than through show, so a negative id, an escaped JSON
// character and a false flag are seen with their real types and values.
TEST(ArgumentReaders, RecordFieldsKeepTheirValues)
{
    auto arguments = Json::parse(R"({"request":{"id":-5,"cache_key":"c\u00e9","size":"sm","shared":false}})");
    auto request = args::record<photos::PhotoThumbnailRequest>(call_of("photo_get_thumbnail", arguments));
    // The rejection text is streamed on failure so a wrong record read shows why.
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->id, -5);
    EXPECT_EQ(request->cache_key, "c\xc3\xa9");
    EXPECT_EQ(request->size, "sm");
    EXPECT_EQ(request->shared, false);
}

}
}
