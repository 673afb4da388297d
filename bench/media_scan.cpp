// A library scan of a 2,000-folder tree (each folder holding two films and a text
// file) against its limit: the same 2,000 listings sent straight to the fake device
// one after another with the same session. Goal: one listing per folder (read from
// the device's records) and the scan's time within 1.1x of the listings' sum.
//
// Run inside a network namespace of its own:
//     tools/netns.sh taskset -c 2,3 build/release/bench_media_scan

#include "signin/login.h"
#include "app/command_table.h"
#include "command/app_state.h"
#include "command/command.h"
#include "fake_nas/fake_nas.h"
#include "lib/median.h"
#include "media/requests.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tarvelo;
using Clock = std::chrono::steady_clock;

// The fake device's tree and the scan's arguments both start from this path, so the scan is asked
// for the whole tree.
constexpr char const* root = "/video/Library";

// The root, 40 folders below it and 1,959 below those: 2,000 folders.
std::vector<std::string> tree_folders()
{
    std::vector<std::string> folders { root };
    for (int top = 0; top < 40; ++top) {
        auto parent = std::string(root) + "/Collection " + std::to_string(100 + top);
        folders.push_back(parent);
        // The last collection gets one season fewer so the sum is exact: 39 × 49 + 48 = 1,959
        // seasons, plus 40 collections and the root, gives 2,000.
        for (int below = 0; below < (top == 39 ? 48 : 49); ++below)
            folders.push_back(parent + "/Season " + std::to_string(100 + below));
    }
    return folders;
}

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void scan_against_its_listings(benchmark::State& state)
{
    constexpr int rounds = 3;
    auto folders = tree_folders();
    fake::FakeNas::Options options;
    // Only the HTTPS side is used, since the session below is created for the HTTPS port.
    options.serve_http = false;
    for (auto const& folder : folders) {
        options.state.file_station.files.add_folder(folder);
        options.state.file_station.files.add_file(folder + "/Film one (2019).mkv", 2'000'000'000);
        options.state.file_station.files.add_file(folder + "/Film two (2021).mp4", 1'500'000'000);
        options.state.file_station.files.add_file(folder + "/notes.txt", 1200);
    }
    fake::FakeNas nas(options);
    AppState app;
    auto session = SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https);
    auto signed_in = signin::sign_in_session(session, { "admin", "admin-password" });
    // Sign-in can fail either way: no reply at all, or a reply the device marks as unsuccessful.
    if (!signed_in || !is_success(*signed_in)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    app.session->store(std::move(session));
    auto const& table = command_table();
    auto scan = std::ranges::find_if(table, [](CommandSpec const& s) { return s.name == "media_scan_folder"; });
    Json const args = { { "folderPath", root } };

    std::vector<double> sums, scans;
    bool one_listing_each = true;
    std::size_t films = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            double sum = 0;
            {
                // One lock is taken for all 2,000 sends, so they use the session the scan will
                // use; the block ends, releasing it, before the scan runs.
                auto held = app.session->lock();
                for (auto const& folder : folders) {
                    auto start = Clock::now();
                    // A limit of 2,000 per listing is well above each folder's contents (three
                    // files plus any subfolders), so each folder is read in one request.
                    auto reply = (*held)->send(media::folder_listing(folder, 2000));
                    sum += milliseconds_since(start);
                    if (!reply || !is_success(*reply)) {
                        state.SkipWithError("a listing failed");
                        return;
                    }
                }
            }
            sums.push_back(sum);

            // The device's records still hold the 2,000 listings just sent, so they are cleared
            // before the scan or they would be counted as the scan's.
            nas.clear_requests();
            auto start = Clock::now();
            auto answer = scan->body(Call { scan->name, args, app });
            scans.push_back(milliseconds_since(start));
            if (!answer) {
                state.SkipWithError(answer.error().c_str());
                return;
            }
            films = answer->json()["total"].get<std::size_t>();
            auto listed = nas.requests_for("SYNO.FileStation.List");
            std::set<std::string> distinct;
            for (auto const& request : listed)
                distinct.insert(request.param("folder_path"));
            // Both counts must match: the right total with one folder listed twice and another
            // missing fails the distinct check. One failing round clears the flag for the whole
            // run.
            one_listing_each = one_listing_each && listed.size() == folders.size() && distinct.size() == folders.size();
        }
    }
    // One iteration of three rounds gives three samples per side, so each median is the middle
    // sample.
    auto sum = median_of(sums), scan_ms = median_of(scans);
    state.counters["folders"] = static_cast<double>(folders.size());
    state.counters["films"] = static_cast<double>(films);
    state.counters["one_listing_each"] = one_listing_each ? 1 : 0;
    state.counters["listings_sum_ms"] = sum;
    state.counters["scan_ms"] = scan_ms;
    // The goal is a ratio of at most 1.1.
    state.counters["ratio"] = scan_ms / sum;
}
BENCHMARK(scan_against_its_listings)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
