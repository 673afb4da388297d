/*
 * Builds every text the store's commands answer with: two fixed texts for data that is too short
 * or fails to decrypt, and functions that join a fixed prefix to a reason. Every file failure goes
 * through storage_error, so it starts with "Storage error: ". The texts for unreadable files, and
 * those for a missing or unusable master key, end by saying that nothing was changed.
 */
#pragma once
// Every text that the store's commands answer with.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelo::store::texts {

inline constexpr std::string_view data_too_short = "Data too short";
inline constexpr std::string_view decryption_failed = "Decryption failed (wrong key or corrupted data)";

// Joins the two with no separator, so each prefix carries its own ": ". For example,
// with_reason("UTF-8 error: ", "bad byte") gives "UTF-8 error: bad byte".
inline std::string with_reason(std::string_view prefix, std::string_view reason)
{
    return std::string(prefix).append(reason);
}

inline std::string base64_decode_error(std::string_view reason) { return with_reason("Base64 decode error: ", reason); }
inline std::string cipher_init_error(std::string_view reason) { return with_reason("Cipher init error: ", reason); }
inline std::string encryption_error(std::string_view reason) { return with_reason("Encryption error: ", reason); }
inline std::string utf8_error(std::string_view reason) { return with_reason("UTF-8 error: ", reason); }

// Failures of the files themselves. A save never answers success for an entry that
// was not kept, and never writes over a file it could not read.
inline std::string storage_error(std::string_view reason) { return with_reason("Storage error: ", reason); }
// The reason goes in parentheses. For example, "Permission denied" gives "Storage error: cannot
// read the master key file (Permission denied); it was left unchanged".
inline std::string master_key_unreadable(std::string_view reason)
{
    return storage_error("cannot read the master key file (" + std::string(reason) + "); it was left unchanged");
}
inline std::string master_key_unwritable(std::string_view reason)
{
    return storage_error("cannot write the master key file (" + std::string(reason) + ")");
}
inline std::string store_file_unreadable(std::string_view file_name, std::string_view reason)
{
    return storage_error("cannot read the store file " + std::string(file_name) + " (" + std::string(reason) + "); it was left unchanged");
}
inline std::string store_file_damaged(std::string_view file_name)
{
    return storage_error("the store file " + std::string(file_name) + " is not a JSON object of texts; it was left unchanged");
}
// No key that opens the saved entries: nothing is changed, and no new key is made.
inline std::string master_key_wrong_size(std::size_t size)
{
    return storage_error("the master key file .master.key holds " + std::to_string(size)
        + " bytes instead of 32, so the saved passwords cannot be opened; nothing was changed");
}
inline std::string master_key_missing()
{
    return storage_error("the master key is neither in the keyring nor in the file .master.key, so the saved passwords cannot be opened; nothing was changed");
}
// `reason` is the service's own explanation, placed in parentheses after the note that the file is
// missing.
inline std::string master_key_keyring_unavailable(std::string_view reason)
{
    return storage_error("the master key file .master.key is missing and the keyring does not give the key ("
        + std::string(reason) + "), so the saved passwords cannot be opened; nothing was changed");
}
inline std::string master_key_keyring_damaged()
{
    return storage_error("the keyring's item is not a master key, so the saved passwords cannot be opened; nothing was changed");
}
// Unlike the texts for unreadable files, this text and the write failure below make no claim that
// files were left unchanged.
inline std::string store_folder_unlockable(std::string_view reason)
{
    return storage_error("cannot lock the store folder (" + std::string(reason) + ")");
}
inline std::string store_file_unwritable(std::string_view file_name, std::string_view reason)
{
    return storage_error("cannot write the store file " + std::string(file_name) + " (" + std::string(reason) + ")");
}

}
