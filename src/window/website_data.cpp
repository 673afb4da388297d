/*
 * Makes the data and cache folders private, then rewrites each local-storage database whose legacy
 * row is gone but whose bytes remain. The scrub picks files by name and searches the raw bytes of
 * the file and its -wal log for the key, in ASCII and in UTF-16LE. It then asks SQLite whether the
 * row is still live.
 */
#include "window/website_data.h"

#include "base/diagnostics.h"
#include "platform/sqlite_file.h"
#include "store/files.h"

#include <fstream>
#include <iterator>
#include <string>

namespace tarvelo {

namespace {

// WebKit keeps local storage in "localstorage.sqlite3" below an origin's folder, and
// older versions in "{origin}.localstorage"; both hold the table ItemTable (key, value).
bool is_local_storage(std::filesystem::path const& path)
{
    auto const name = path.filename().string();
    return name == "localstorage.sqlite3" || name.ends_with(".localstorage");
}

// Reads the whole file into memory. A file that cannot be opened, such as a -wal log that does not
// exist, counts as not containing the needle.
bool file_contains(std::filesystem::path const& path, std::string const& needle)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string const content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return content.find(needle) != std::string::npos;
}

// Puts a zero after each byte: 'ab' becomes a, 0, b, 0, the UTF-16LE form of ASCII text.
std::string utf16le(std::string_view ascii)
{
    std::string wide;
    for (char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

bool holds_leftover(std::filesystem::path const& database)
{
    std::string const forms[] = { std::string(legacy_list_key), utf16le(legacy_list_key) };
    // The -wal log can hold the key's bytes even when the main file no longer does.
    for (auto const& file : { database, std::filesystem::path(database.string() + "-wal") }) {
        for (auto const& form : forms) {
            if (file_contains(file, form))
                return true;
        }
    }
    return false;
}

}

void scrub_local_storage(std::filesystem::path const& data)
{
    std::error_code error;
    // The first error stops the walk; folders that deny permission are skipped rather than ending
    // it.
    for (auto it = std::filesystem::recursive_directory_iterator(data, std::filesystem::directory_options::skip_permission_denied, error);
        !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || !is_local_storage(it->path()) || !holds_leftover(it->path()))
            continue;
        // Still there: the page has not moved it yet (it will, this run).
        auto live = sqlite::has_row(it->path(), "ItemTable", "key", legacy_list_key);
        // A failed lookup also skips the file, so a database that cannot be queried is left as it
        // is.
        if (!live || *live)
            continue;
        // A failed rewrite only writes a diagnostic line, and the walk goes on to the next file.
        if (auto rewritten = sqlite::rewrite(it->path()); !rewritten)
            write_prefixed_diagnostic("cannot rewrite the local storage " + it->path().string() + ": " + rewritten.error());
    }
}

void prepare_website_data(std::filesystem::path const& data, std::filesystem::path const& cache)
{
    store::create_private_directory(data);
    store::create_private_directory(cache);
    // Scrubbing comes after the folders exist and before the web view opens them.
    scrub_local_storage(data);
}

}
