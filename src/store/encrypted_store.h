#pragma once
// The encrypted local store: small texts kept on disk, sealed per store user.
//
// Layout of the data folder ($XDG_CONFIG_HOME, else ~/.config, else ".", joined with
// the application identifier):
//   .master.key      32 random bytes shared by every store user, where no keyring
//                    answers (master_key.h has where the key lives and its rules)
//   {filtered}.enc   one compact JSON object per file name: member name (in clear) ->
//                    Base64(nonce[12] || AES-256-GCM ciphertext || tag[16])
// User ids that filter to one file name share it, so a member is named by the user id
// and the entry name together: the compact JSON text ["{user id}","{entry}"]. Older
// files name members by the entry alone; such a member counts as the caller's when it
// opens with the caller's key, and moves to the pair form with the caller's next save.
// A user's key is SHA-256(master key || user id bytes || key_derivation_label).
//
// Every operation reads the files anew; only the keyring's answer is kept for the
// process. Every read-modify-write (a save, a delete, making the master key) holds the
// folder's advisory lock, since other processes (the app started twice, tarvelo-host)
// may change the files too.

#include "base/result.h"
#include "store/master_key.h"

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

std::filesystem::path data_dir();
std::filesystem::path store_path(std::string_view user);

// The user's key from the master key (master_key.h: never a new master key while
// entries exist). Takes the folder's lock.
ErrorOr<UserKey> derive_key(std::string_view user, MasterKeyPersistence);
UserKey user_key(std::string const& master_key, std::string_view user);

// The member name of a user's entry in its store file.
std::string member_name(std::string_view user, std::string_view entry);
// The user's entries in its store file, by entry name: its pair-named members and the
// file's older single-named ones (whose owner only the key tells). Empty when the file
// is missing, unreadable or damaged.
StoreMap entries_of(std::string_view user);
// Whether any store file of the folder holds an entry, or cannot be read to tell.
bool any_store_file_holds_entries();

// A store file's text as its entries; none when it is not a JSON object of texts.
std::optional<StoreMap> read_store_text(std::string_view content);
// An entry's sealed text (Base64 of nonce, ciphertext and tag) opened with `key`.
ErrorOr<std::string> open_entry(UserKey const& key, std::string_view sealed_text);

// The file's members: empty only when the file is missing; an error text when it exists
// but cannot be read or parsed, so that it is never written over nor read as empty.
ErrorOr<StoreMap> load_store(std::string_view user);
// Writes the file as is; the caller holds the folder's lock across its read and this write.
ErrorOr<void> save_store(std::string_view user, StoreMap const&);

// None when the entry does not exist.
ErrorOr<std::optional<std::string>> load(std::string_view user, std::string_view entry);
// With `set_aside`, what keeps the entries from opening (a store file that cannot be
// read or parsed; a master key file that is missing or of the wrong size while no
// keyring holds the key, with every store file that holds entries) is first renamed
// to "{name}.unreadable-{UTC time}" (kept 0600), so that a new list can start; when
// the files open but the caller could not use what it found, the store file is copied
// so. Only ever on the user's word.
ErrorOr<void> save(std::string_view user, std::string_view entry, std::string_view text, bool set_aside = false);
// Where the master key that opens the user's entries lives.
ErrorOr<MasterKeyPlace> key_place(std::string_view user);
// Has no failure: when the store file cannot be read or written it is left as it was.
void delete_entry(std::string_view user, std::string_view entry);

}
