#include "store/files.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo::store {

namespace {

std::string system_reason(int error_number)
{
    return std::strerror(error_number);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;

    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    // Closes now, so that a failing close (a late write error) can be reported.
    int close()
    {
        int result = ::close(m_descriptor);
        m_descriptor = -1;
        return result;
    }

private:
    int m_descriptor { -1 };
};

ErrorOr<void> write_all(int descriptor, std::string const& content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t count = ::write(descriptor, content.data() + written, content.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(system_reason(errno));
        }
        written += static_cast<std::size_t>(count);
    }
    return {};
}

}

ErrorOr<std::optional<std::string>> read_whole_file(std::filesystem::path const& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::optional<std::string> {};
        return std::unexpected(system_reason(errno));
    }
    // A file made by hand or by another tool may grant its group or others access:
    // only its owner's bits stay, as for the folder.
    struct stat status {};
    if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0)
        ::fchmod(file.get(), status.st_mode & 0700);
    std::string content;
    char buffer[16384];
    while (true) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(system_reason(errno));
        }
        if (count == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return std::optional<std::string> { std::move(content) };
}

ErrorOr<void> write_file_atomically(std::filesystem::path const& path, std::string const& content)
{
    std::filesystem::path folder = path.parent_path();
    // A short fixed name, so that a long file name still leaves room for the suffix.
    std::string temporary = (folder / (std::string(temporary_file_prefix) + "XXXXXX")).string();
    // mkstemp creates the file with mode 0600.
    FileDescriptor file(::mkstemp(temporary.data()));
    if (!file.valid())
        return std::unexpected(system_reason(errno));

    auto fail = [&](int error_number) -> ErrorOr<void> {
        ::unlink(temporary.c_str());
        return std::unexpected(system_reason(error_number));
    };
    if (auto written = write_all(file.get(), content); !written) {
        ::unlink(temporary.c_str());
        return written;
    }
    if (::fsync(file.get()) != 0)
        return fail(errno);
    if (file.close() != 0)
        return fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(errno);

    // The rename is durable only once the folder's entry is on disk.
    FileDescriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid())
        ::fsync(directory.get());
    return {};
}

void create_private_directory(std::filesystem::path const& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        // Only the folder's own bits are narrowed, never its owner's.
        if (S_ISDIR(status.st_mode) && (status.st_mode & 077) != 0)
            ::chmod(path.c_str(), status.st_mode & 0700);
        return;
    }
    // Each missing folder from the top down, so that none of them takes the umask's
    // bits (under umask 000 create_directories would make them 0777).
    std::filesystem::path missing;
    for (auto const& part : path) {
        missing /= part;
        if (::mkdir(missing.c_str(), 0700) == 0)
            ::chmod(missing.c_str(), 0700);
    }
}

ErrorOr<FolderLock> FolderLock::acquire(std::filesystem::path const& folder, Sweep sweep)
{
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FolderLock(-1);
        return std::unexpected(system_reason(errno));
    }
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        int const error_number = errno;
        ::close(descriptor);
        return std::unexpected(system_reason(error_number));
    }

    if (sweep == Sweep::No)
        return FolderLock(descriptor);
    int const listing_descriptor = ::dup(descriptor);
    if (DIR* listing = listing_descriptor >= 0 ? ::fdopendir(listing_descriptor) : nullptr) {
        while (dirent const* entry = ::readdir(listing)) {
            if (std::string_view(entry->d_name).starts_with(temporary_file_prefix))
                ::unlinkat(descriptor, entry->d_name, 0);
        }
        ::closedir(listing);
    } else if (listing_descriptor >= 0) {
        ::close(listing_descriptor);
    }
    return FolderLock(descriptor);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

FolderLock::~FolderLock()
{
    // Closing the last descriptor of the open folder releases the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

}
