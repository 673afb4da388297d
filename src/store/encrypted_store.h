#pragma once
// The encrypted local store: small texts kept on disk, sealed per store user.
//
// Layout of the data folder ($XDG_CONFIG_HOME, else ~/.config, else ".", joined with
// the application identifier):
//   .master.key      32 random bytes shared by every store user
//   {filtered}.enc   one compact JSON object per store user: entry name (in clear) ->
//                    Base64(nonce[12] || AES-256-GCM ciphertext || tag[16])
// A user's key is SHA-256(master key || user id bytes || key_derivation_label).
//
// Nothing is cached: every operation reads the files anew. Every read-modify-write
// (a save, a delete, making the master key) holds the folder's advisory lock, since
// other processes (the app started twice, tarvelo-host) may change the files too.

#include "base/result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::store {

// Part of every user key: changing it would make every existing entry unreadable.
inline constexpr std::string_view key_derivation_label = "tarvelo-kdf";
static_assert(key_derivation_label.size() == 11);

inline constexpr std::string_view master_key_file_name = ".master.key";

using StoreMap = std::map<std::string, std::string>;
using UserKey = std::string; // 32 bytes

// Whether losing the master key file's write is acceptable. Reading can go on with a
// key that is not kept (nothing sealed with it survives anyway); sealing cannot, since
// the entry would be lost with the key.
enum class MasterKeyPersistence {
    BestEffort,
    Required,
};

std::filesystem::path data_dir();
std::filesystem::path store_path(std::string_view user);

// Creates the master key file when it is missing or not exactly 32 bytes long. Fails
// when the file exists but cannot be read (it is then left as it is, since replacing
// it would lose every entry) and, under Required, when a new key cannot be written.
ErrorOr<UserKey> derive_key(std::string_view user, MasterKeyPersistence);

// A store file's text as its entries; none when it is not a JSON object of texts.
std::optional<StoreMap> read_store_text(std::string_view content);
// An entry's sealed text (Base64 of nonce, ciphertext and tag) opened with `key`.
ErrorOr<std::string> open_entry(UserKey const& key, std::string_view sealed_text);

// For reading: empty when the file is missing, unreadable or not a JSON object of texts.
StoreMap load_store(std::string_view user);
// For changing: empty only when the file is missing; an error text when it exists but
// cannot be read or parsed, so that it is never written over.
ErrorOr<StoreMap> load_store_for_update(std::string_view user);
// Writes the file as is; the caller holds the folder's lock across its read and this write.
ErrorOr<void> save_store(std::string_view user, StoreMap const&);

// None when the entry does not exist.
ErrorOr<std::optional<std::string>> load(std::string_view user, std::string_view entry);
ErrorOr<void> save(std::string_view user, std::string_view entry, std::string_view text);
// Has no failure: when the store file cannot be read or written it is left as it was.
void delete_entry(std::string_view user, std::string_view entry);

}
