// The scan commands under a device whose tree never ends: the scan answers what it
// found with its bound named and gives the session lock back, so a command sent
// during it is answered.

#include "app/command_table.h"
#include "command/app_state.h"
#include "command/dispatcher.h"
#include "fake_nas/fake_nas.h"
#include "support/patience.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace tarvelo {
namespace {

TEST(ScanCommands, AnEndlessTreeEndsTheScanAndACommandSentDuringItIsAnsweredAfterIt)
{
    for (auto const* scan : { "media_scan_folder", "audio_scan_folder" }) {
        std::atomic<bool> first_listing_seen = false;
        std::promise<void> scan_listed;
        std::promise<void> second_command_sent;
        auto sent = second_command_sent.get_future().share();
        fake::FakeNas::Options options;
        // The first listing waits on the device until the second command is queued.
        options.on_request = [&](fake::RecordedRequest const& request) {
            if (request.api() == "SYNO.FileStation.List" && !first_listing_seen.exchange(true)) {
                scan_listed.set_value();
                sent.wait_for(patience);
            }
        };
        fake::FakeNas nas(std::move(options));
        AppState state;
        state.session->store(testing_support::signed_in_session(nas));
        nas.clear_requests();
        nas.script(fake::Fault::endless_tree(false).repeat(1000));

        // Shared with the responders, which a failed wait leaves running.
        auto responder = [](std::shared_ptr<std::promise<std::expected<std::string, std::string>>> promise) {
            return [promise](std::expected<std::string, std::string> outcome) { promise->set_value(std::move(outcome)); };
        };
        auto scan_answer = std::make_shared<std::promise<std::expected<std::string, std::string>>>();
        auto list_answer = std::make_shared<std::promise<std::expected<std::string, std::string>>>();
        auto scanned = scan_answer->get_future();
        auto listed = list_answer->get_future();

        Dispatcher dispatcher(state, command_table());
        ASSERT_TRUE(dispatcher.handle(scan, { { "folderPath", "/video" } }, responder(scan_answer)));
        ASSERT_EQ(scan_listed.get_future().wait_for(patience), std::future_status::ready) << scan;
        ASSERT_TRUE(dispatcher.handle("docker_list", Json::object(), responder(list_answer)));
        second_command_sent.set_value();

        ASSERT_EQ(scanned.wait_for(patience), std::future_status::ready) << scan;
        ASSERT_EQ(listed.wait_for(patience), std::future_status::ready) << scan;
        auto scan_outcome = scanned.get();
        ASSERT_TRUE(scan_outcome.has_value()) << scan << ": " << scan_outcome.error();
        auto const scan_reply = Json::parse(*scan_outcome);
        EXPECT_EQ(scan_reply["stopped"], "Scan stopped: the folder tree is deeper than 64 levels") << scan;
        EXPECT_EQ(scan_reply["total"], std::string(scan) == "media_scan_folder" ? 65 : 0) << scan; // a clip in each folder
        auto list_outcome = listed.get();
        ASSERT_TRUE(list_outcome.has_value()) << scan << ": " << list_outcome.error();
        EXPECT_TRUE(Json::parse(*list_outcome)["success"].get<bool>()) << *list_outcome;
        // The container listing reached the device only after the scan's last listing.
        // (Which answer the caller hears first is not ordered: the scan lets the session
        // go before its answer is written.)
        auto requests = nas.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().api(), "SYNO.Docker.Container") << scan;
    }
}

}
}
