#pragma once
// Whole-file reads and crash-safe whole-file writes for the store's small files.

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tarvelo::encrypted_store {

// The file's bytes; none when it does not exist (nor its folder); an error text
// ("{reason}") when it exists but cannot be read.
ErrorOr<std::optional<std::string>> read_whole_file(std::filesystem::path const&);

// Writes a temporary file beside `path` (mode 0600), flushes it to disk, renames it over
// `path` and flushes the folder, so that a crash leaves either the old or the new
// content, never a mix. The error text is the system's reason.
ErrorOr<void> write_file_atomically(std::filesystem::path const& path, std::string const& content);

// Creates the folder and its missing parents; the folder itself, when created here,
// is private to the user (0700). Failures are left to the next read or write to report.
void create_private_directory(std::filesystem::path const&);

}
