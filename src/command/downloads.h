#pragma once
// A command's download from the signed-in device into the download folder, and the
// progress of those that run. The page names each download with an id of its own and
// asks `download_progress` while any runs; the download's command answers at its end.

#include "command/command.h"
#include "platform/http_client.h"

#include <string>

namespace tarvelo {

// Saves `url` of the session's device (built under the session lock, fetched without
// it, through session/download.h's `download_client`) as `name` (empty: the name the
// device gives), registered under `id` while it runs. Answers { "name", "path" } of
// the saved file. An id that runs already is refused before anything is fetched.
CommandResult run_download(Call const& call, std::string const& id, std::string const& url, http::Client const& client, std::string const& name);

// [{ "id", "name", "received", "total" }] of the downloads that run.
CommandResult download_progress(Call const& call);

}
