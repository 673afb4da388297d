#include "store/master_key.h"

#include "base/base64.h"
#include "platform/crypto.h"
#include "platform/secret_service.h"
#include "store/encrypted_store.h"
#include "store/texts.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace tarvelo::store {

namespace {

constexpr std::size_t master_key_size = 32;

constexpr secret_service::ItemName keyring_item { keyring_schema, keyring_attribute, keyring_attribute_value };

// The process's one answer of the service, filled by the lookup thread.
struct LookupSlot {
    std::mutex mutex;
    std::condition_variable answered;
    bool started { false };
    std::optional<secret_service::Lookup> answer;
};

// Never destroyed: the detached lookup thread may still fill it while the process
// exits, after static objects are gone.
LookupSlot& lookup_slot()
{
    static auto* slot = new LookupSlot;
    return *slot;
}

void start_locked(LookupSlot& slot, std::unique_lock<std::mutex>&)
{
    if (slot.started)
        return;
    slot.started = true;
    // Detached: a service that never answers must not hold up the process's exit.
    std::thread([] {
        auto answer = secret_service::lookup(keyring_item);
        auto& slot = lookup_slot();
        std::lock_guard guard(slot.mutex);
        slot.answer = std::move(answer);
        slot.answered.notify_all();
    }).detach();
}

secret_service::Lookup known_lookup()
{
    auto& slot = lookup_slot();
    std::unique_lock lock(slot.mutex);
    start_locked(slot, lock);
    slot.answered.wait(lock, [&] { return slot.answer.has_value(); });
    return *slot.answer;
}

void remember(secret_service::Lookup answer)
{
    auto& slot = lookup_slot();
    std::lock_guard guard(slot.mutex);
    slot.started = true;
    slot.answer = std::move(answer);
}

// A key from the service's item; none when the item does not hold one.
std::optional<std::string> key_of_item(std::string const& text)
{
    auto decoded = base64::decode(text);
    if (!decoded || decoded->size() != master_key_size)
        return std::nullopt;
    return std::move(*decoded);
}

enum class Check {
    Opens,
    Fails,
    NothingToTry,
};

// Whether `master` opens the caller's entries (one is enough: the tag proves the key).
Check check_key(std::string const& master, std::string_view user, StoreMap const& own)
{
    if (own.empty())
        return Check::NothingToTry;
    return open_entry(user_key(master, user), own.begin()->second) ? Check::Opens : Check::Fails;
}

// Moves `key` into the service; true once the item reads back the same key.
bool keep_in_keyring(std::string const& key)
{
    if (!secret_service::store(keyring_item, keyring_label, base64::encode(key)))
        return false;
    auto again = secret_service::lookup(keyring_item);
    if (again.answer != secret_service::Answer::Found || key_of_item(again.secret) != key)
        return false;
    remember(std::move(again));
    return true;
}

void remove_key_file()
{
    ::unlink((data_dir() / master_key_file_name).c_str());
}

}

void begin_master_key_lookup()
{
    auto& slot = lookup_slot();
    std::unique_lock lock(slot.mutex);
    start_locked(slot, lock);
}

void forget_master_key_lookup()
{
    auto& slot = lookup_slot();
    std::lock_guard guard(slot.mutex);
    // A lookup still under way fills the slot later; tests forget only between their
    // own steps, once every lookup they started has answered.
    slot.started = false;
    slot.answer.reset();
}

ErrorOr<MasterKey> master_key_locked(std::string_view user, MasterKeyPersistence persistence, FolderLock const&)
{
    auto file = read_whole_file(data_dir() / master_key_file_name);
    if (!file)
        return std::unexpected(texts::master_key_unreadable(file.error()));
    std::optional<std::string> file_key;
    if (*file && (*file)->size() == master_key_size)
        file_key = **file;

    auto keyring = known_lookup();
    std::optional<std::string> item_key;
    if (keyring.answer == secret_service::Answer::Found)
        item_key = key_of_item(keyring.secret);

    auto const own = entries_of(user);
    if (item_key) {
        if (file_key && *file_key != *item_key) {
            auto item_check = check_key(*item_key, user, own);
            if (item_check == Check::Opens) {
                remove_key_file();
            } else if (item_check == Check::Fails && check_key(*file_key, user, own) == Check::Opens) {
                return MasterKey { *file_key, MasterKeyPlace::File };
            }
        } else if (file_key) {
            remove_key_file();
        }
        return MasterKey { *item_key, MasterKeyPlace::Keyring };
    }

    bool const entries_exist = any_store_file_holds_entries();
    if (file_key) {
        auto check = check_key(*file_key, user, own);
        bool const may_move = check == Check::Opens || (check == Check::NothingToTry && !entries_exist);
        if (keyring.answer == secret_service::Answer::Absent && may_move && keep_in_keyring(*file_key)) {
            remove_key_file();
            return MasterKey { *file_key, MasterKeyPlace::Keyring };
        }
        return MasterKey { *file_key, MasterKeyPlace::File };
    }

    if (entries_exist) {
        if (*file)
            return std::unexpected(texts::master_key_wrong_size((*file)->size()));
        if (keyring.answer == secret_service::Answer::Found)
            return std::unexpected(texts::master_key_keyring_damaged());
        if (keyring.answer == secret_service::Answer::Unavailable)
            return std::unexpected(texts::master_key_keyring_unavailable(keyring.reason));
        return std::unexpected(texts::master_key_missing());
    }

    // Nothing is sealed yet: a new key. Every maker holds the folder's lock, so a key
    // another process made meanwhile is in the service or the file by now.
    if (keyring.answer != secret_service::Answer::Unavailable) {
        auto again = secret_service::lookup(keyring_item);
        if (again.answer == secret_service::Answer::Found) {
            if (auto key = key_of_item(again.secret)) {
                remember(std::move(again));
                return MasterKey { std::move(*key), MasterKeyPlace::Keyring };
            }
        }
    }
    auto fresh = crypto::random_bytes(master_key_size);
    if (!fresh)
        return std::unexpected(texts::cipher_init_error(fresh.error()));
    if (keyring.answer == secret_service::Answer::Absent && keep_in_keyring(*fresh)) {
        if (*file)
            remove_key_file();
        return MasterKey { std::move(*fresh), MasterKeyPlace::Keyring };
    }
    auto written = write_file_atomically(data_dir() / master_key_file_name, *fresh);
    if (!written && persistence == MasterKeyPersistence::Required)
        return std::unexpected(texts::master_key_unwritable(written.error()));
    return MasterKey { std::move(*fresh), MasterKeyPlace::File };
}

}
