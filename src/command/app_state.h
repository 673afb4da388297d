#pragma once
// The application's one piece of shared state: four slots, each behind its own
// FIFO lock (the session's is session/session_slot.h), and the process's settings.
// Copying AppState copies the slots' handles,
// never their values; the settings are plain values, fixed by the program's start-up
// (src/app) before the first command, and by each test for its own state.
//
// Lock order: where both are held, the lock of the `session` slot is taken before
// `proxy_session`.

#include "platform/fifo_mutex.h"
#include "session/proxy_session.h"
#include "session/session_slot.h"
#include "session/synology_api.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarvelo {

// Where nas_discover finds the addresses it scans.
enum class DiscoverySource {
    // Only the fixture file named by TARVELO_DISCOVERY_FIXTURE; a refusal without one.
    // Every program but the window app, and the tests, so that nothing else ever
    // probes a real network.
    Fixture,
    // The machine's own networks and neighbours (the window app); a fixture named by
    // TARVELO_DISCOVERY_FIXTURE still wins, for tests of the app.
    System,
};

// The pace of a package installation's download checks: `checks` checks, each after
// `interval` and each given up after `check_timeout`; the installation gives up after
// `failures_in_a_row` checks that failed in transport one after another.
struct InstallPolling {
    std::chrono::milliseconds interval { 3000 };
    int checks { 40 };
    std::chrono::milliseconds check_timeout { 15000 };
    int failures_in_a_row { 5 };
};

// The whole-request time-outs of the two thumbnail fetches; tests that need a reply
// without end to stop at its bound, never at the clock, lengthen them.
struct ThumbnailTimes {
    std::chrono::milliseconds file_station { 5000 }; // media_get_thumbnail_url
    std::chrono::milliseconds photo { 20000 };       // photo_get_thumbnail
};

// A download that runs: the file's name and the bytes received of how many.
struct RunningDownload {
    std::string name;
    std::uint64_t received { 0 };
    std::optional<std::uint64_t> total;
};

struct AppState {
    std::shared_ptr<SessionSlot> session = std::make_shared<SessionSlot>();
    std::shared_ptr<Guarded<std::uint16_t>> proxy_port = std::make_shared<Guarded<std::uint16_t>>(0);
    std::shared_ptr<Guarded<std::optional<ProxySession>>> proxy_session = std::make_shared<Guarded<std::optional<ProxySession>>>();

    // The downloads that run, by the id the page gave each.
    std::shared_ptr<Guarded<std::map<std::string, RunningDownload>>> downloads = std::make_shared<Guarded<std::map<std::string, RunningDownload>>>();

    DiscoverySource discovery_source { DiscoverySource::Fixture };
    // Where downloads are saved; empty: the user's download folder (platform/download_file.h).
    std::filesystem::path download_folder;
    InstallPolling install_polling {};
    ThumbnailTimes thumbnail_times {};
    // The token every media proxy request must carry (media/media_proxy.h); start-up
    // makes one per process. Empty, no request matches.
    std::string proxy_token;
};

}
