// Commands that keep a device reply whole, against a device that sends without end:
// each is refused at the bound of what it carries, and costs that bound at its peak.

#include "command/app_state.h"
#include "platform/allocator.h"
#include "session/synology_api.h"
#include "support/commands.h"
#include "support/endless_server.h"
#include "support/peak_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

using testing::mib;

TEST(ReplyBounds, EachCommandIsRefusedAtItsBoundAndCostsNoMore)
{
    keep_large_blocks_for_reuse(); // as the host does, so freed large blocks leave the process
    constexpr std::size_t overhead = 4 * mib;
    testing::EndlessServer device({ .all_at_once = true });
    testing::EndlessServer announcing({ .all_at_once = true, .announced = std::uint64_t(1) << 40 });
    ASSERT_NE(device.port(), 0);
    ASSERT_NE(announcing.port(), 0);
    AppState state;
    // Far past the test: only the bounds end the replies, however busy the machine.
    state.thumbnail_times = { std::chrono::hours(1), std::chrono::hours(1) };
    auto talk_to = [&](testing::EndlessServer const& server) {
        auto session = SynologyApi::create("127.0.0.1", server.port(), SynologyApi::Scheme::Http);
        session.sid = "SID1";
        state.session->store(std::move(session));
    };
    talk_to(device);
    struct Case {
        char const* command;
        Json args;
        std::size_t bound;
        char const* error;
    };
    std::vector<Case> const cases {
        { "photo_get_thumbnail", { { "request", { { "id", 7 }, { "cache_key", "7_1" } } } }, 16 * mib, "reply larger than 16 MiB" },
        { "media_get_thumbnail_url", { { "path", "/video/a.mp4" } }, 16 * mib, "reply larger than 16 MiB" },
        { "media_proxy_stream", { { "path", "/video/a.mp4" } }, 256 * mib, "reply larger than 256 MiB" },
        { "docker_list", Json::object(), 256 * mib, "Network error: reply larger than 256 MiB" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command);
        auto refuse = [&] {
            auto result = testing_support::run_command(c.command, c.args, state);
            return result ? std::string("answered") : result.error();
        };
        refuse(); // the heap that the thread's small blocks leave behind
        testing::PeakMemory peak;
        ASSERT_TRUE(peak.usable());
        EXPECT_EQ(refuse(), c.error);
        EXPECT_TRUE(peak.rise() <= c.bound + overhead || !testing::peaks_are_the_codes) << peak.rise();
        std::printf("%s: refused at %zu MiB, %zu KiB at its peak\n", c.command, c.bound >> 20, peak.rise() >> 10);
    }

    // A reply whose head announces 1 TiB is refused before its body is read.
    talk_to(announcing);
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", a length announced past the bound");
        testing::PeakMemory peak;
        auto result = testing_support::run_command(c.command, c.args, state);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_TRUE(peak.rise() <= overhead || !testing::peaks_are_the_codes) << peak.rise();
    }
    talk_to(device);

    // The page asks for eight thumbnails at once.
    constexpr int at_once = 8;
    auto eight_thumbnails = [&] {
        std::vector<std::string> texts(at_once);
        std::vector<std::thread> threads;
        for (int i = 0; i < at_once; ++i) {
            threads.emplace_back([&, i] {
                auto result = testing_support::run_command("photo_get_thumbnail", { { "request", { { "id", i }, { "cache_key", "k" } } } }, state);
                texts[i] = result ? std::string("answered") : result.error();
            });
        }
        for (auto& thread : threads)
            thread.join();
        return texts;
    };
    eight_thumbnails();
    testing::PeakMemory peak;
    EXPECT_EQ(eight_thumbnails(), std::vector<std::string>(at_once, "reply larger than 16 MiB"));
    // Each costs what one alone costs, and its own thread: the stack it touches and the
    // client's transfer buffers, well under 1 MiB.
    EXPECT_TRUE(peak.rise() <= at_once * (16 * mib + overhead + mib) || !testing::peaks_are_the_codes) << peak.rise();
    std::printf("eight photo_get_thumbnail at once: %zu KiB at their peak\n", peak.rise() >> 10);
}

}
}
