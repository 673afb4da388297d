#pragma once
// A file of the signed-in device saved into a folder of this computer. The device's
// URL (it carries the session id) never leaves the process: the core fetches it with
// the session's own TLS settings and writes the file itself.

#include "base/result.h"
#include "platform/http_client.h"
#include "session/synology_api.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// The client a download from the session's device goes through: the session client's
// TLS check, and no bound on the whole transfer (a large file takes its time).
http::Client download_client(SynologyApi const& session);

// Bytes received so far, and the whole length when the device announced it.
using DownloadProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// GETs `url` with `client` into `folder` as `name` (made safe, numbered when taken;
// platform/download_file.h) and answers the path it got. An empty `name` takes the one
// the device's Content-Disposition names. A device that answers a DSM
// envelope instead of the file, another status than 200, a transfer cut short or a
// failed write answer an error and leave nothing under a final name.
ErrorOr<std::filesystem::path> download_device_file(http::Client const& client, std::string const& url,
    std::filesystem::path const& folder, std::string_view name, DownloadProgress const& progress);

}
