#pragma once
// Whole-file reads and crash-safe whole-file writes for the store's small files.

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::store {

// The file's bytes; none when it does not exist (nor its folder); an error text
// ("{reason}") when it exists but cannot be read. A file that grants anything to group
// or others is narrowed to its owner's bits (0666 becomes 0600) as it is opened.
ErrorOr<std::optional<std::string>> read_whole_file(std::filesystem::path const&);

// Writes a temporary file beside `path` (mode 0600), flushes it to disk, renames it over
// `path` and flushes the folder, so that a crash leaves either the old or the new
// content, never a mix. The error text is the system's reason.
ErrorOr<void> write_file_atomically(std::filesystem::path const& path, std::string const& content);

// Creates the folder and its missing parents, each one private to the user (0700)
// whatever the umask; an existing folder itself is narrowed to 0700 when it grants
// anything to group or others (existing parents are left as they are). Failures are
// left to the next read or write to report.
void create_private_directory(std::filesystem::path const&);

// Prefix of the temporary files that `write_file_atomically` renames into place.
inline constexpr std::string_view temporary_file_prefix = ".write-";

// An exclusive advisory lock (flock) on a folder, held by every process that reads a
// file of the folder in order to write it back, for as long as it does so. Two
// processes (the app started twice, or the app and tarvelo-host) then never write
// over each other's changes. Released when destroyed.
// Whether taking the lock also removes earlier runs' temporaries (writers do; a
// reader changes nothing).
enum class Sweep {
    Yes,
    No,
};

class FolderLock {
public:
    // Waits for the lock. A folder that does not exist yields an empty lock (there is
    // nothing to guard, and the write that follows reports the failure); any other
    // failure to lock is the system's reason. Once locked, temporaries that earlier
    // runs left behind (killed between creating and renaming them) are removed: while
    // the lock is held, no other writer can own one.
    static ErrorOr<FolderLock> acquire(std::filesystem::path const& folder, Sweep = Sweep::Yes);

    FolderLock(FolderLock&&) noexcept;
    FolderLock& operator=(FolderLock&&) = delete;
    FolderLock(FolderLock const&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    int m_descriptor { -1 };
};

}
