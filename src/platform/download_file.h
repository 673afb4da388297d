#pragma once
// Where a download lands: the user's download folder, a file name that stays inside
// it, and a file that is written under a temporary name and only gets its own name
// once it is whole, without ever replacing a file that is there.

#include "base/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelo {

// `name` as one file name of the folder: path separators and control characters
// become "_", leading dots go (no "..", no hidden file), and an empty name is
// "download".
std::string safe_file_name(std::string_view name);

// XDG_DOWNLOAD_DIR of the user's dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, by
// default ~/.config/user-dirs.dirs); else, and when it names the home folder itself
// or no absolute folder, ~/Downloads. Empty when HOME is not set.
std::filesystem::path user_download_folder();

// A file received piece by piece into a hidden temporary file of `folder`.
// Dropped before `keep`, it removes that file, so nothing of a failed transfer is left.
class PartialFile {
public:
    // Creates `folder` where it is missing, then the temporary file (never an existing one).
    static ErrorOr<PartialFile> create(std::filesystem::path const& folder, std::string_view name);
    PartialFile(PartialFile&& other) noexcept;
    PartialFile& operator=(PartialFile&&) = delete;
    ~PartialFile();

    ErrorOr<void> write(std::string_view bytes);
    // Gives the file its name: `name`, or "stem (2).ext", "stem (3).ext", ... when that
    // is taken. Answers where it is now.
    ErrorOr<std::filesystem::path> keep();

private:
    PartialFile(std::filesystem::path folder, std::string name, std::filesystem::path temporary, int descriptor);
    void discard();

    std::filesystem::path m_folder;
    std::string m_name;
    std::filesystem::path m_temporary;
    int m_descriptor { -1 };
};

}
