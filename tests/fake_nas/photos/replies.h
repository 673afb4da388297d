#pragma once
// What the photo handlers share: reading ids and lists from a call, and rendering
// items and albums in the shapes devices answer.

#include "fake_nas/photos/library.h"
#include "fake_nas/registry.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::fake::photos {

// Error codes of the fake's photo service (its own choice of numbers: the view only
// shows them).
namespace photo_error {
inline constexpr int no_such_item = 620;
inline constexpr int no_such_album = 641;
inline constexpr int bad_album_name = 642;
inline constexpr int thumbnail_not_ready = 660;
inline constexpr int version_not_supported = 104;
}

// The space a call addresses: "SYNO.FotoTeam." APIs the shared one, "SYNO.Foto." the personal.
bool is_shared_api(std::string const& api);
Space& space_of(Call& call);

// A plain id ("42", "-3"); nothing when the text is not exactly one.
std::optional<std::int64_t> plain_id(std::string const& text);
// A JSON list of ids ("[3,5]"); also a plain id, as a list of one. Nothing when malformed.
std::optional<std::vector<std::int64_t>> id_list(std::string const& text);
// The names of a JSON list text (`additional`); empty when absent or malformed.
std::vector<std::string> name_list(std::string const& text);

// Null when the call's `version` lies within [min, max]; else the refusal to answer.
std::optional<Json> check_version(Call const& call, int min, int max);

// One item, with the asked-for members of `additional`.
Json item_of(Item const& item, std::vector<std::string> const& additional);
// One album; `cover` is the item whose thumbnail the album shows, when it has one.
Json album_of(Album const& album, Item const* cover);

// Items of a space sorted by taken time, newest first (then by id, highest first).
std::vector<Item const*> by_taken_time(Space const& space);

void register_browse(Registry&);
void register_albums(Registry&);
void register_files(Registry&); // thumbnails, downloads and shares

}
