/*
 * Turns call parameters into ids and name lists, refuses versions out of range, and renders items
 * and albums as the JSON the photo handlers answer with. Each handler calls check_version first,
 * reaches its space through space_of and renders with item_of or album_of. by_taken_time gives the
 * order that listings page through.
 */
#include "fake_nas/photos/replies.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvelo::fake::photos {

bool is_shared_api(std::string const& api)
{
    // Any other API name, including one with neither prefix, addresses the personal space.
    return api.starts_with("SYNO.FotoTeam.");
}

Space& space_of(Call& call)
{
    return call.state.photos.space(is_shared_api(call.api));
}

std::optional<std::int64_t> plain_id(std::string const& text)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, overflow, a leading '+' or space, and trailing text: "42" gives 42,
    // while "42a" and " 42" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::int64_t>> id_list(std::string const& text)
{
    // A plain id is tried first, so "7" becomes a list of one even though it is also valid JSON.
    if (auto single = plain_id(text))
        return std::vector<std::int64_t> { *single };
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // array and so is refused.
    auto json = Json::parse(text, nullptr, false);
    if (!json.is_array())
        return std::nullopt;
    std::vector<std::int64_t> ids;
    for (auto const& element : json) {
        // A single non-integer element, as in "[3, 5.5]", refuses the whole list, while "[]" gives
        // an empty list.
        if (!element.is_number_integer())
            return std::nullopt;
        ids.push_back(element.get<std::int64_t>());
    }
    return ids;
}

std::vector<std::string> name_list(std::string const& text)
{
    // Non-string elements are skipped, and malformed or empty text gives no names.
    auto json = Json::parse(text, nullptr, false);
    std::vector<std::string> names;
    if (json.is_array()) {
        for (auto const& element : json) {
            if (element.is_string())
                names.push_back(element.get<std::string>());
        }
    }
    return names;
}

std::optional<Json> check_version(Call const& call, int min, int max)
{
    auto version = plain_id(call.version);
    // A version that is not a plain number is a bad parameter, while a number outside [min, max]
    // is error 104.
    if (!version)
        return fail(dsm_error::bad_parameter);
    if (*version < min || *version > max)
        return fail(photo_error::version_not_supported);
    return std::nullopt;
}

namespace {

bool wants(std::vector<std::string> const& additional, char const* name)
{
    return std::ranges::find(additional, name) != additional.end();
}

Json thumbnail_of(Item const& item)
{
    auto status = item.thumbnails_ready ? "ready" : "notready";
    // All three sizes share the item's single status, and the preview is reported as "broken" for
    // every item.
    return { { "cache_key", item.cache_key() }, { "m", status }, { "preview", "broken" }, { "sm", status }, { "unit_id", item.id },
        { "xl", status } };
}

std::string decimal_text(double value)
{
    // Whole values drop the decimal point, so 23.0 gives "23".
    if (std::floor(value) == value)
        return std::to_string(static_cast<std::int64_t>(value));
    auto text = std::to_string(value);
    // to_string prints six decimals, so 4.5 gives "4.500000", which is trimmed to "4.5".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    return text;
}

}

Json item_of(Item const& item, std::vector<std::string> const& additional)
{
    // indexed_time is the cache stamp in milliseconds.
    Json json { { "filename", item.filename }, { "filesize", item.filesize }, { "folder_id", item.folder_id }, { "id", item.id },
        { "indexed_time", item.cache_stamp * 1000 }, { "owner_user_id", item.owner_user_id }, { "rating", item.rating },
        { "time", item.time }, { "type", item.type } };
    Json extra = Json::object();
    if (wants(additional, "thumbnail"))
        extra["thumbnail"] = thumbnail_of(item);
    if (wants(additional, "resolution"))
        extra["resolution"] = { { "height", item.height }, { "width", item.width } };
    if (wants(additional, "orientation")) {
        extra["orientation"] = item.orientation;
        extra["orientation_original"] = item.orientation;
    }
    if (wants(additional, "video_convert"))
        extra["video_convert"] = Json::array();
    // Video metadata is fixed apart from the resolution, and only videos carry it.
    if (wants(additional, "video_meta") && item.type == "video") {
        extra["video_meta"] = { { "audio_bitrate", 127'000 }, { "audio_channel", 2 }, { "audio_codec", "aac_lc" },
            { "audio_frequency", 48'000 }, { "container_type", "mp4" }, { "duration", 42'000 }, { "frame_bitrate", 7'400'000 },
            { "framerate", 30.0 }, { "orientation", 1 }, { "resolution_x", item.width }, { "resolution_y", item.height },
            { "video_bitrate", 7'270'000 }, { "video_codec", "h264" }, { "video_level", 41 }, { "video_profile", 2 } };
    }
    if (wants(additional, "exif")) {
        Json exif = Json::object();
        if (!item.camera_make.empty())
            exif["camera_make"] = item.camera_make;
        if (!item.camera_model.empty())
            exif["camera_model"] = item.camera_model;
        if (item.focal_length)
            exif["focal_length"] = decimal_text(*item.focal_length);
        if (item.iso)
            exif["iso"] = *item.iso;
        extra["exif"] = std::move(exif);
    }
    if (wants(additional, "tag")) {
        Json tags = Json::array();
        // Tag ids count from 1 within each item, so the same id can name different tags on
        // different items.
        std::int64_t tag_id = 1;
        for (auto const& tag : item.tags)
            tags.push_back({ { "id", tag_id++ }, { "name", tag } });
        extra["tag"] = std::move(tags);
    }
    if (wants(additional, "description"))
        extra["description"] = item.description;
    // Any non-empty additional list adds this member, even when none of its names is known; it is
    // then an empty object.
    if (!additional.empty())
        json["additional"] = std::move(extra);
    return json;
}

Json album_of(Album const& album, Item const* cover)
{
    // Start, end and create time are all the album's creation time; shared follows from a
    // non-empty passphrase, and version is the creation time modulo 1'000'000.
    Json json { { "cant_migrate_condition", Json::object() }, { "condition", Json::object() }, { "create_time", album.create_time },
        { "end_time", album.create_time }, { "freeze_album", false }, { "id", album.id },
        { "item_count", static_cast<std::int64_t>(album.items.size()) }, { "name", album.name },
        { "owner_user_id", album.owner_user_id }, { "passphrase", album.passphrase }, { "shared", !album.passphrase.empty() },
        { "sort_by", "default" }, { "sort_direction", "default" }, { "start_time", album.create_time }, { "temporary_shared", false },
        { "type", "normal" }, { "version", album.create_time % 1'000'000 } };
    // Without a cover the album has no additional member.
    if (cover)
        json["additional"] = { { "thumbnail", thumbnail_of(*cover) } };
    return json;
}

std::vector<Item const*> by_taken_time(Space const& space)
{
    std::vector<Item const*> items;
    // The pointers address space.items directly and stop being valid if that vector is resized or
    // has elements erased.
    items.reserve(space.items.size());
    for (auto const& item : space.items)
        items.push_back(&item);
    // Newest taken time first; items with equal times, such as several with time 0, are ordered by
    // id, highest first.
    std::ranges::sort(items, [](Item const* a, Item const* b) { return a->time != b->time ? a->time > b->time : a->id > b->id; });
    return items;
}

}
