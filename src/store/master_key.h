#pragma once
// Where the store's master key lives, and the rules that keep it from ever being
// lost or replaced while entries need it.
//
// The key is an item of the Secret Service when one answers (schema and attribute
// below, the 32 bytes in Base64), else the 32-byte file .master.key beside the store
// files. The service is asked once per process, on a thread of its own started early
// (begin_master_key_lookup), so that the window's thread finds the answer waiting.
//
// - Item and file both there: the item wins once it opens the caller's entries; the
//   file is then removed. When only the file's key opens them, the file's key serves.
// - Only the file, and a service that answers: the key moves into the service once it
//   has opened the caller's entries (or no store file holds an entry), and the file is
//   removed only after the item reads back the same key.
// - No usable key (file missing or not 32 bytes, service locked, refusing or absent)
//   while any store file holds an entry: a "Storage error: ..." and nothing changes.
//   Only when no store file holds an entry is a new key made: into the service when
//   it takes it, else into the file.

#include "base/result.h"
#include "store/files.h"

#include <string>
#include <string_view>

namespace tarvelo::store {

inline constexpr std::string_view keyring_schema = "app.tarvelo.pro";
inline constexpr std::string_view keyring_attribute = "key";
inline constexpr std::string_view keyring_attribute_value = "master";
inline constexpr std::string_view keyring_label = "Tarvelo Pro saved passwords";

// Starts the process's one lookup; later calls do nothing.
void begin_master_key_lookup();
// Forgets the answer, so that the next use asks the service again (tests change
// folders and services within one process).
void forget_master_key_lookup();

// Whether losing the key's write is acceptable. Reading can go on with a key that is
// not kept (nothing sealed with it survives anyway); sealing cannot.
enum class MasterKeyPersistence {
    BestEffort,
    Required,
};

// Where the key came from, for the page's notice.
enum class MasterKeyPlace {
    Keyring,
    File,
};

struct MasterKey {
    std::string bytes; // 32
    MasterKeyPlace place;
};

// The master key for a call of `user`; the caller holds the folder's lock.
ErrorOr<MasterKey> master_key_locked(std::string_view user, MasterKeyPersistence, FolderLock const&);

}
