#include "store/encrypted_store.h"

#include "base/app_info.h"
#include "base/base64.h"
#include "platform/crypto.h"
#include "store/file_name.h"
#include "store/files.h"
#include "store/texts.h"
#include "base/utf8.h"
#include "base/json_read.h"

#include <cstdlib>

namespace tarvelo::store {

namespace {

constexpr std::size_t master_key_size = 32;

std::filesystem::path configuration_home()
{
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    if (char const* configured = std::getenv("XDG_CONFIG_HOME"); configured && configured[0] == '/')
        return configured;
    if (char const* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".config";
    return ".";
}

std::string store_file_name(std::string_view user)
{
    return filter_file_name(user) + ".enc";
}

ErrorOr<FolderLock> lock_data_dir()
{
    auto lock = FolderLock::acquire(data_dir());
    if (!lock)
        return std::unexpected(texts::store_folder_unlockable(lock.error()));
    return lock;
}

// The master key when the file holds one; none when it has to be made.
ErrorOr<std::optional<std::string>> read_existing_master_key()
{
    auto existing = read_whole_file(data_dir() / master_key_file_name);
    if (!existing)
        return std::unexpected(texts::master_key_unreadable(existing.error()));
    if (*existing && (*existing)->size() == master_key_size)
        return std::move(*existing);
    return std::optional<std::string> {};
}

// Under the folder's lock, so that two processes never make two different keys.
ErrorOr<std::string> read_master_key_locked(MasterKeyPersistence persistence)
{
    if (auto existing = TRY(read_existing_master_key()))
        return std::move(*existing);
    auto path = data_dir() / master_key_file_name;

    auto fresh = crypto::random_bytes(master_key_size);
    if (!fresh)
        return std::unexpected(texts::cipher_init_error(fresh.error()));
    auto written = write_file_atomically(path, *fresh);
    if (!written && persistence == MasterKeyPersistence::Required)
        return std::unexpected(texts::master_key_unwritable(written.error()));
    return fresh;
}

ErrorOr<std::string> read_master_key(MasterKeyPersistence persistence)
{
    if (auto existing = TRY(read_existing_master_key()))
        return std::move(*existing);
    auto lock = lock_data_dir();
    if (!lock) {
        if (persistence == MasterKeyPersistence::Required)
            return std::unexpected(lock.error());
        // Reading goes on with a key that is not kept, as when the write fails.
        auto fresh = crypto::random_bytes(master_key_size);
        if (!fresh)
            return std::unexpected(texts::cipher_init_error(fresh.error()));
        return fresh;
    }
    return read_master_key_locked(persistence);
}

UserKey user_key(std::string const& master_key, std::string_view user)
{
    auto digest = crypto::sha256({ master_key, user, key_derivation_label });
    return UserKey(reinterpret_cast<char const*>(digest.data()), digest.size());
}

enum class StoreFileProblem {
    Unreadable,
    Damaged,
};

struct StoreReadFailure {
    StoreFileProblem problem;
    std::string reason;
};

std::expected<StoreMap, StoreReadFailure> read_store_file(std::string_view user)
{
    auto content = read_whole_file(store_path(user));
    if (!content)
        return std::unexpected(StoreReadFailure { StoreFileProblem::Unreadable, content.error() });
    if (!*content)
        return StoreMap {};

    auto map = read_store_text(**content);
    if (!map)
        return std::unexpected(StoreReadFailure { StoreFileProblem::Damaged, {} });
    return std::move(*map);
}

}

std::optional<StoreMap> read_store_text(std::string_view content)
{
    auto parsed = read_json(content);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    StoreMap map;
    for (auto const& [name, value] : parsed->items()) {
        if (!value.is_string())
            return std::nullopt;
        map.emplace(name, value.get<std::string>());
    }
    return map;
}

ErrorOr<std::string> open_entry(UserKey const& key, std::string_view sealed_text)
{
    auto sealed = base64::decode(sealed_text);
    if (!sealed)
        return std::unexpected(texts::base64_decode_error(sealed.error()));
    if (sealed->size() <= crypto::gcm_nonce_size)
        return std::unexpected(std::string(texts::data_too_short));
    auto cipher = crypto::AesGcm::create(key);
    if (!cipher)
        return std::unexpected(texts::cipher_init_error(cipher.error()));

    std::string_view bytes = *sealed;
    auto plaintext = cipher->open(bytes.substr(0, crypto::gcm_nonce_size), bytes.substr(crypto::gcm_nonce_size));
    if (!plaintext)
        return std::unexpected(std::string(texts::decryption_failed));
    if (auto malformation = utf8::find_malformation(*plaintext))
        return std::unexpected(texts::utf8_error(utf8::describe(*malformation)));
    return std::move(*plaintext);
}

std::filesystem::path data_dir()
{
    auto path = configuration_home() / app_info::identifier;
    create_private_directory(path);
    return path;
}

std::filesystem::path store_path(std::string_view user)
{
    return data_dir() / store_file_name(user);
}

ErrorOr<UserKey> derive_key(std::string_view user, MasterKeyPersistence persistence)
{
    return user_key(TRY(read_master_key(persistence)), user);
}

StoreMap load_store(std::string_view user)
{
    return read_store_file(user).value_or(StoreMap {});
}

ErrorOr<StoreMap> load_store_for_update(std::string_view user)
{
    auto map = read_store_file(user);
    if (map)
        return std::move(*map);
    auto file_name = store_file_name(user);
    if (map.error().problem == StoreFileProblem::Unreadable)
        return std::unexpected(texts::store_file_unreadable(file_name, map.error().reason));
    return std::unexpected(texts::store_file_damaged(file_name));
}

ErrorOr<void> save_store(std::string_view user, StoreMap const& map)
{
    Json object = Json::object();
    for (auto const& [name, value] : map)
        object[name] = value;
    auto written = write_file_atomically(store_path(user), object.dump());
    if (!written)
        return std::unexpected(texts::store_file_unwritable(store_file_name(user), written.error()));
    return {};
}

ErrorOr<std::optional<std::string>> load(std::string_view user, std::string_view entry)
{
    auto key = TRY(derive_key(user, MasterKeyPersistence::BestEffort));
    auto map = load_store(user);
    auto found = map.find(std::string(entry));
    if (found == map.end())
        return std::optional<std::string> {};

    return std::optional<std::string> { TRY(open_entry(key, found->second)) };
}

ErrorOr<void> save(std::string_view user, std::string_view entry, std::string_view text)
{
    // Key, read, change and write under one hold of the folder's lock: a save that
    // answers success is never written over by another process's stale copy.
    auto lock = TRY(lock_data_dir());
    auto key = user_key(TRY(read_master_key_locked(MasterKeyPersistence::Required)), user);
    auto cipher = crypto::AesGcm::create(key);
    if (!cipher)
        return std::unexpected(texts::cipher_init_error(cipher.error()));
    auto nonce = crypto::random_bytes(crypto::gcm_nonce_size);
    if (!nonce)
        return std::unexpected(texts::encryption_error(nonce.error()));
    auto sealed = cipher->seal(*nonce, text);
    if (!sealed)
        return std::unexpected(texts::encryption_error(sealed.error()));

    auto map = TRY(load_store_for_update(user));
    map.insert_or_assign(std::string(entry), base64::encode(*nonce + *sealed));
    return save_store(user, map);
}

void delete_entry(std::string_view user, std::string_view entry)
{
    auto lock = lock_data_dir();
    if (!lock)
        return;
    auto map = load_store_for_update(user);
    if (!map)
        return;
    map->erase(std::string(entry));
    // Deleting has no failure to report; a store file that cannot be written keeps
    // its earlier content whole, thanks to the atomic write.
    (void)save_store(user, *map);
}

}
