/*
 * Runs one download registered under an id in the shared downloads table, and lists that table for
 * the page's progress polling. run_download inserts the entry, updates it from the progress
 * callback and removes it at the end. download_progress reads the same table under its lock.
 */
#include "command/downloads.h"

#include "command/app_state.h"
#include "platform/download_file.h"
#include "session/download.h"

namespace tarvelo {

CommandResult run_download(Call const& call, std::string const& id, std::string const& url, http::Client const& client, std::string const& name)
{
    auto downloads = call.state.downloads;
    {
        auto table = downloads->lock();
        // try_emplace leaves an existing entry untouched, so a running id is refused. The scope
        // ends the lock before the fetch, so progress readers are not blocked while it runs.
        if (!table->try_emplace(id, RunningDownload { safe_file_name(name), 0, std::nullopt }).second)
            return std::unexpected("A download with the id " + id + " runs already");
    }
    // An empty configured folder falls back to the user's download folder.
    auto const folder = call.state.download_folder.empty() ? user_download_folder() : call.state.download_folder;
    auto saved = download_device_file(client, url, folder, name, [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        auto table = downloads->lock();
        auto& running = (*table)[id];
        running.received = received;
        running.total = total;
    });
    // The entry is removed on failure as well as on success, so the id can be used again.
    downloads->lock()->erase(id);
    if (!saved)
        return std::unexpected(std::move(saved.error()));
    return Value(Json { { "name", saved->filename().string() }, { "path", saved->string() } });
}

CommandResult download_progress(Call const& call)
{
    auto table = call.state.downloads->lock();
    Json list = Json::array();
    for (auto const& [id, running] : *table) {
        list.push_back({ { "id", id }, { "name", running.name }, { "received", running.received },
            { "total", running.total ? Json(*running.total) : Json() } });
    }
    return Value(std::move(list));
}

}
