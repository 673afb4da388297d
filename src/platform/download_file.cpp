/*
 * Chooses where downloads go and writes them without overwriting: the folder comes from HOME and
 * the xdg-user-dirs file, the name loses separators, control bytes and leading dots, and the data
 * goes to a hidden temporary file opened with O_EXCL. PartialFile::create opens that file, write
 * appends to it, and keep syncs, closes and moves it under the first free name; a PartialFile
 * destroyed before keep succeeds removes its temporary file.
 */
#include "platform/download_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdio.h>
#include <unistd.h>

namespace tarvelo {

namespace {

std::string system_error_text(std::string_view what)
{
    // Reads errno, so it must run straight after the failing call, before anything else can change
    // errno.
    return std::string(what) + ": " + std::strerror(errno);
}

std::filesystem::path environment_path(char const* name)
{
    char const* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// The folder a line `XDG_DOWNLOAD_DIR="$HOME/Downloads"` of the dirs file names, as
// xdg-user-dirs writes it: quoted, absolute or starting with $HOME.
std::filesystem::path download_dir_of_line(std::string_view line, std::filesystem::path const& home)
{
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    // Leading spaces and tabs are skipped; a line for another key, or a value without both quotes,
    // gives an empty path.
    auto const start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || !line.substr(start).starts_with(key))
        return {};
    auto value = line.substr(start + key.size());
    if (value.size() < 2 || value.front() != '"')
        return {};
    auto const close = value.find('"', 1);
    if (close == std::string_view::npos)
        return {};
    value = value.substr(1, close - 1);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    // With HOME=/home/u, "$HOME/Downloads" becomes "/home/u/Downloads"; any other value is
    // returned as written, and user_download_folder rejects it when it is relative.
    if (text.starts_with("$HOME"))
        return home.string() + text.substr(5);
    return text;
}

bool same_folder(std::filesystem::path const& a, std::filesystem::path const& b)
{
    // Appending an empty part ends both with a separator, so "/home/u" and "/home/u/" compare
    // equal.
    return a.lexically_normal() / "" == b.lexically_normal() / "";
}

std::string numbered(std::string const& name, int number)
{
    // "photo.jpg" -> "photo (2).jpg"; a name without an extension gets the number last.
    auto const dot = name.rfind('.');
    // Only the last dot counts: "archive.tar.gz" becomes "archive.tar (2).gz".
    if (dot == std::string::npos || dot == 0)
        return name + " (" + std::to_string(number) + ")";
    return name.substr(0, dot) + " (" + std::to_string(number) + ")" + name.substr(dot);
}

}

std::string safe_file_name(std::string_view name)
{
    std::string safe;
    for (unsigned char c : name)
        safe += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
    auto const first = safe.find_first_not_of('.');
    // Dots are stripped after replacement: "../x" becomes ".._x" and then "_x"; a name of dots
    // only becomes empty and so "download".
    safe = first == std::string::npos ? std::string() : safe.substr(first);
    return safe.empty() ? "download" : safe;
}

std::filesystem::path user_download_folder()
{
    auto const home = environment_path("HOME");
    if (home.empty() || !home.is_absolute())
        return {};
    auto config = environment_path("XDG_CONFIG_HOME");
    if (config.empty() || !config.is_absolute())
        config = home / ".config";
    std::filesystem::path named;
    std::ifstream dirs(config / "user-dirs.dirs");
    // A missing file reads no lines; when several lines match, the last one wins.
    for (std::string line; std::getline(dirs, line);) {
        if (auto found = download_dir_of_line(line, home); !found.empty())
            named = found;
    }
    if (named.empty() || !named.is_absolute() || same_folder(named, home))
        return home / "Downloads";
    return named;
}

PartialFile::PartialFile(std::filesystem::path folder, std::string name, std::filesystem::path temporary, int descriptor)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_temporary(std::move(temporary))
    , m_descriptor(descriptor)
{
}

PartialFile::PartialFile(PartialFile&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_name(std::move(other.m_name))
    , m_temporary(std::move(other.m_temporary))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
{
    // The moved-from object must not remove the file or close the descriptor now owned here; its
    // destructor's discard then finds nothing to do.
    other.m_temporary.clear();
}

PartialFile::~PartialFile() { discard(); }

void PartialFile::discard()
{
    // Each step clears what it released, so a second call, from the destructor after keep or after
    // a move, does nothing.
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
    if (!m_temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
        m_temporary.clear();
    }
}

ErrorOr<PartialFile> PartialFile::create(std::filesystem::path const& folder, std::string_view name)
{
    if (folder.empty())
        return std::unexpected(std::string("no download folder (HOME is not set)"));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected("cannot make the download folder " + folder.string() + ": " + error.message());
    auto const safe = safe_file_name(name);
    std::random_device random;
    // The random number keeps downloads of the same name apart; O_EXCL makes a clash fail with
    // EEXIST instead of opening an existing file, and only that error is retried, up to 16 times.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto const temporary = folder / ("." + safe + "." + std::to_string(random()) + ".part");
        int const descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0)
            return PartialFile(folder, safe, temporary, descriptor);
        if (errno != EEXIST)
            return std::unexpected(system_error_text("cannot write in " + folder.string()));
    }
    return std::unexpected(std::string("cannot make a temporary file in ") + folder.string());
}

ErrorOr<void> PartialFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        auto const written = ::write(m_descriptor, bytes.data(), bytes.size());
        // A signal's interruption is retried and a short write loops on the rest; zero bytes
        // written counts as a failure so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return std::unexpected(system_error_text("cannot write " + m_name));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

ErrorOr<std::filesystem::path> PartialFile::keep()
{
    // fsync comes before naming, so a file that appears under its name has its data on disk.
    if (::fsync(m_descriptor) != 0 || ::close(std::exchange(m_descriptor, -1)) != 0)
        return std::unexpected(system_error_text("cannot write " + m_name));
    // Renaming without replacing (or, where the file system cannot, a hard link) never
    // takes the place of what is there: a taken name answers EEXIST and the next number
    // is tried.
    for (int number = 1; number < 10000; ++number) {
        auto target = m_folder / (number == 1 ? m_name : numbered(m_name, number));
        if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            // Cleared so that the destructor does not remove the file under its new name.
            m_temporary.clear();
            return target;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(m_temporary.c_str(), target.c_str()) == 0) {
                // The file now has its own name too; discard removes only the temporary one.
                discard();
                return target;
            }
        }
        // EEXIST from either call means that name is taken, so the next number is tried.
        if (errno != EEXIST)
            return std::unexpected(system_error_text("cannot name " + m_name));
    }
    return std::unexpected("every name like " + m_name + " is taken");
}

}
