#pragma once
// The web view's data and cache folders, made ready before the web view opens them:
// private to the user (created 0700, narrowed when found wider), and with no bytes
// left in the clear of the plain device list that earlier versions kept in local
// storage. The page moves that list into the encrypted store once and removes the
// key, but SQLite only frees the row's pages: the password stays in the file until
// the database is rewritten, which happens here at the next start.

#include <filesystem>
#include <string_view>

namespace tarvelo {

// The local-storage key of the earlier versions' plain list.
inline constexpr std::string_view legacy_list_key = "tarvelos_nas_local-desktop";

void prepare_website_data(std::filesystem::path const& data, std::filesystem::path const& cache);

// Every local-storage database below `data` that no longer holds the legacy key but
// still has its bytes on disk (in the file or its log) is rewritten.
void scrub_local_storage(std::filesystem::path const& data);

}
