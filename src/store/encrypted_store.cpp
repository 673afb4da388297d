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
#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace tarvelo::store {

namespace {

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

ErrorOr<FolderLock> lock_data_dir(Sweep sweep = Sweep::Yes)
{
    auto lock = FolderLock::acquire(data_dir(), sweep);
    if (!lock)
        return std::unexpected(texts::store_folder_unlockable(lock.error()));
    return lock;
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

// The user id and entry name of a pair-named member; none for an older single name.
std::optional<std::pair<std::string, std::string>> member_pair(std::string const& name)
{
    if (!name.starts_with("[\""))
        return std::nullopt;
    auto parsed = read_json(name);
    if (!parsed || !parsed->is_array() || parsed->size() != 2 || !(*parsed)[0].is_string() || !(*parsed)[1].is_string())
        return std::nullopt;
    return std::pair { (*parsed)[0].get<std::string>(), (*parsed)[1].get<std::string>() };
}

ErrorOr<StoreMap> load_store_reported(std::string_view user)
{
    auto map = read_store_file(user);
    if (map)
        return std::move(*map);
    auto file_name = store_file_name(user);
    if (map.error().problem == StoreFileProblem::Unreadable)
        return std::unexpected(texts::store_file_unreadable(file_name, map.error().reason));
    return std::unexpected(texts::store_file_damaged(file_name));
}

// The user's entry: its pair-named member, else an older single-named one.
struct Found {
    std::string member;
    std::string sealed;
    bool older { false };
};

std::optional<Found> find_entry(StoreMap const& map, std::string_view user, std::string_view entry)
{
    if (auto pair = map.find(member_name(user, entry)); pair != map.end())
        return Found { pair->first, pair->second, false };
    if (auto single = map.find(std::string(entry)); single != map.end() && !member_pair(single->first))
        return Found { single->first, single->second, true };
    return std::nullopt;
}

std::string utc_stamp()
{
    std::time_t const now = std::time(nullptr);
    std::tm parts {};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Renames a file the store cannot use out of its way, keeping it whole and private.
void set_file_aside(std::filesystem::path const& path)
{
    auto const stamp = utc_stamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto target = path;
        target += ".unreadable-" + stamp + (attempt ? "-" + std::to_string(attempt) : "");
        if (std::filesystem::exists(target) || std::filesystem::is_symlink(target))
            continue;
        if (::rename(path.c_str(), target.c_str()) == 0)
            ::chmod(target.c_str(), 0600);
        return;
    }
}

// A copy beside the file, for an entry the caller could not use but the store can read.
void copy_file_aside(std::filesystem::path const& path)
{
    auto content = read_whole_file(path);
    if (!content || !*content)
        return;
    auto target = path;
    target += ".unreadable-" + utc_stamp();
    for (int attempt = 1; std::filesystem::exists(target) && attempt < 100; ++attempt) {
        target = path;
        target += ".unreadable-" + utc_stamp() + "-" + std::to_string(attempt);
    }
    (void)write_file_atomically(target, **content);
}

void set_store_files_with_entries_aside()
{
    std::error_code error;
    std::vector<std::filesystem::path> holding;
    for (auto const& item : std::filesystem::directory_iterator(data_dir(), error)) {
        auto const name = item.path().filename().string();
        if (!name.ends_with(".enc") || name.starts_with(temporary_file_prefix))
            continue;
        auto content = read_whole_file(item.path());
        if (!content || (*content && read_store_text(**content) != StoreMap {}))
            holding.push_back(item.path());
    }
    for (auto const& path : holding)
        set_file_aside(path);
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

UserKey user_key(std::string const& master_key, std::string_view user)
{
    auto digest = crypto::sha256({ master_key, user, key_derivation_label });
    return UserKey(reinterpret_cast<char const*>(digest.data()), digest.size());
}

std::string member_name(std::string_view user, std::string_view entry)
{
    return Json::array({ std::string(user), std::string(entry) }).dump();
}

StoreMap entries_of(std::string_view user)
{
    auto map = read_store_file(user);
    if (!map)
        return {};
    StoreMap own;
    for (auto const& [name, sealed] : *map) {
        auto const pair = member_pair(name);
        if (!pair)
            own.emplace(name, sealed);
        else if (pair->first == user)
            own.insert_or_assign(pair->second, sealed);
    }
    return own;
}

bool any_store_file_holds_entries()
{
    std::error_code error;
    std::filesystem::directory_iterator listing(data_dir(), error);
    if (error)
        return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
    for (auto const& item : listing) {
        auto const name = item.path().filename().string();
        if (!name.ends_with(".enc") || name.starts_with(temporary_file_prefix))
            continue;
        auto content = read_whole_file(item.path());
        if (!content)
            return true;
        if (!*content)
            continue;
        auto map = read_store_text(**content);
        if (!map || !map->empty())
            return true;
    }
    return false;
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
    auto lock = TRY(lock_data_dir());
    return user_key(TRY(master_key_locked(user, persistence, lock)).bytes, user);
}

ErrorOr<StoreMap> load_store(std::string_view user)
{
    return load_store_reported(user);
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
    // A file that cannot be read says so, so that the caller never starts again from
    // an empty list and writes it over the one it could not read.
    auto lock = TRY(lock_data_dir(Sweep::No));
    auto map = TRY(load_store_reported(user));
    auto key = user_key(TRY(master_key_locked(user, MasterKeyPersistence::BestEffort, lock)).bytes, user);
    auto found = find_entry(map, user, entry);
    if (!found)
        return std::optional<std::string> {};
    return std::optional<std::string> { TRY(open_entry(key, found->sealed)) };
}

ErrorOr<MasterKeyPlace> key_place(std::string_view user)
{
    auto lock = TRY(lock_data_dir(Sweep::No));
    return TRY(master_key_locked(user, MasterKeyPersistence::BestEffort, lock)).place;
}

ErrorOr<void> save(std::string_view user, std::string_view entry, std::string_view text, bool set_aside)
{
    // Key, read, change and write under one hold of the folder's lock: a save that
    // answers success is never written over by another process's stale copy.
    auto lock = TRY(lock_data_dir());
    bool set_something_aside = false;
    if (set_aside && !load_store_reported(user)) {
        set_file_aside(store_path(user));
        set_something_aside = true;
    }
    // A store file that cannot be read is the failure to report, before any key.
    TRY(load_store_reported(user));
    auto master = master_key_locked(user, MasterKeyPersistence::Required, lock);
    if (!master && set_aside && !master.error().starts_with(texts::storage_error("the keyring"))) {
        auto key_file = data_dir() / master_key_file_name;
        if (std::filesystem::exists(key_file))
            set_file_aside(key_file);
        set_store_files_with_entries_aside();
        set_something_aside = true;
        master = master_key_locked(user, MasterKeyPersistence::Required, lock);
    }
    // The files open, but what the caller found there was of no use to it (an entry
    // that does not open, a text it cannot read): a copy keeps it before the save.
    if (master && set_aside && !set_something_aside)
        copy_file_aside(store_path(user));
    if (!master)
        return std::unexpected(master.error());
    auto key = user_key(master->bytes, user);
    auto cipher = crypto::AesGcm::create(key);
    if (!cipher)
        return std::unexpected(texts::cipher_init_error(cipher.error()));
    auto nonce = crypto::random_bytes(crypto::gcm_nonce_size);
    if (!nonce)
        return std::unexpected(texts::encryption_error(nonce.error()));
    auto sealed = cipher->seal(*nonce, text);
    if (!sealed)
        return std::unexpected(texts::encryption_error(sealed.error()));

    auto map = TRY(load_store_reported(user));
    // An older single-named member of this user moves to the pair name; one of another
    // user id of the same file (it does not open with this key) stays as it is.
    if (auto found = find_entry(map, user, entry); found && found->older && open_entry(key, found->sealed))
        map.erase(found->member);
    map.insert_or_assign(member_name(user, entry), base64::encode(*nonce + *sealed));
    return save_store(user, map);
}

void delete_entry(std::string_view user, std::string_view entry)
{
    auto lock = lock_data_dir();
    if (!lock)
        return;
    auto map = load_store_reported(user);
    if (!map)
        return;
    if (auto found = find_entry(*map, user, entry)) {
        if (!found->older) {
            map->erase(found->member);
        } else {
            // Whose an older member is only its key tells. It exists, so no key is
            // ever made here: either one opens it, or it stays.
            auto master = master_key_locked(user, MasterKeyPersistence::BestEffort, *lock);
            if (master && open_entry(user_key(master->bytes, user), found->sealed))
                map->erase(found->member);
        }
    }
    // Deleting has no failure to report; a store file that cannot be written keeps
    // its earlier content whole, thanks to the atomic write.
    (void)save_store(user, *map);
}

}
