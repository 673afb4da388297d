// A device that hangs in the middle of a long command (an installation's download
// check, a scan's listing) never keeps the user from signing out, or in to another
// device: both swap the stored session and never wait for that command, which goes
// on with the hung device and still answers its caller.

#include "support/commands.h"
#include "support/patience.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace tarvelo::signin {
namespace {

using testing_support::command;
using namespace std::chrono_literals;

// The demo device offers packages to install; both accounts are administrators.
Json login_args(fake::FakeNas const& nas, char const* account = "admin", char const* password = "admin-password")
{
    return { { "request", { { "address", "127.0.0.1:" + std::to_string(nas.https_port()) }, { "username", account }, { "password", password }, { "otp_code", nullptr }, { "device_id", nullptr } } } };
}

std::unique_ptr<fake::FakeNas> demo_device()
{
    fake::FakeNas::Options options;
    options.state = fake::demo_state();
    return std::make_unique<fake::FakeNas>(std::move(options));
}

std::future<CommandResult> start(std::string_view name, Json args, AppState& state)
{
    return std::async(std::launch::async, [name, args = std::move(args), &state] { return command(name)(args, state); });
}

bool answered(std::future<CommandResult>& call, std::chrono::milliseconds within)
{
    return call.wait_for(within) == std::future_status::ready;
}

TEST(HungDevice, NeverHoldsBackASignOutOrASignInToAnotherDevice)
{
    struct Case {
        char const* command;
        Json args;
        char const* hung_api; // the request of the command that never gets its reply
    };
    Case const cases[] = {
        { "package_install",
            { { "id", "NoteStation" }, { "url", "https://packages.tarvelo.test/NoteStation-2.6.4-10627.spk" }, { "volume", "/volume1" },
                { "size", 31457280 }, { "checksum", "" } },
            "SYNO.Core.Package.Installation.Download" },
        { "media_scan_folder", { { "folderPath", "/video" } }, "SYNO.FileStation.List" },
    };
    for (auto const& example : cases) {
        SCOPED_TRACE(example.command);
        AppState state;
        // Checks that wait far longer than the test, so only the hung request holds it.
        state.install_polling = { 0ms, 40, 1h, 5 };
        fake::FakeNas healthy;
        // Declared after the calls, the hung device goes first: its end lets the
        // command, and on a fault the calls that wait for it, finish.
        std::future<CommandResult> running, signed_out, signed_in;
        auto hung = demo_device();

        ASSERT_EQ(command("nas_login")(login_args(*hung, "demo", "demo"), state)->json()["success"], true);
        hung->script(fake::Fault::delayed(example.hung_api, 1h));
        running = start(example.command, example.args, state);
        ASSERT_TRUE(eventually([&] { return hung->requests_for(example.hung_api).size() == 1; })) << "the command never reached the device";

        signed_out = start("nas_logout", Json::object(), state);
        ASSERT_TRUE(answered(signed_out, patience)) << "the sign-out waits for the hung command";
        EXPECT_FALSE(state.session->current());
        EXPECT_EQ(hung->requests_for("SYNO.API.Auth").back().api_method(), "logout");

        signed_in = start("nas_login", login_args(healthy), state);
        ASSERT_TRUE(answered(signed_in, patience)) << "the sign-in waits for the hung command";
        ASSERT_TRUE(signed_in.get().has_value());
        EXPECT_EQ(state.session->current()->port, healthy.https_port());
        EXPECT_FALSE(answered(running, 0ms)) << "the hung request was still open all along";

        // The next command goes to the device signed in to, at once.
        healthy.clear_requests();
        EXPECT_TRUE(command("package_list_installed")(Json::object(), state).has_value());
        EXPECT_EQ(healthy.requests_for("SYNO.Core.Package").size(), 1u);

        // The command of the old session still ends, and answers its caller.
        hung.reset();
        ASSERT_TRUE(answered(running, patience));
        (void)running.get();
    }
}

// Commands still waiting for their turn on a session that is signed out meanwhile
// find no session; those of a session replaced by a sign-in still run on it, in
// their order of arrival.
TEST(HungDevice, WaitingCommandsFollowTheirSession)
{
    AppState state;
    auto old_device = std::make_unique<fake::FakeNas>();
    fake::FakeNas other;
    ASSERT_EQ(command("nas_login")(login_args(*old_device), state)->json()["success"], true);

    auto holder = state.session->lock();
    auto waiting = start("package_list_installed", Json::object(), state);
    ASSERT_TRUE(state.session->wait_for_queue_length_at_least(2, Deadline::after(patience)));
    ASSERT_EQ(command("nas_login")(login_args(other), state)->json()["success"], true);
    EXPECT_EQ(state.session->queue_length(), 0u) << "the new session's queue is its own";
    old_device->clear_requests();
    holder.release();
    ASSERT_TRUE(answered(waiting, patience));
    EXPECT_TRUE(waiting.get().has_value());
    EXPECT_EQ(old_device->requests_for("SYNO.Core.Package").size(), 1u) << "it ran on the session it asked for";

    auto second_holder = state.session->lock();
    auto after_sign_out = start("package_list_installed", Json::object(), state);
    ASSERT_TRUE(state.session->wait_for_queue_length_at_least(2, Deadline::after(patience)));
    ASSERT_TRUE(command("nas_logout")(Json::object(), state).has_value());
    other.clear_requests();
    second_holder.release();
    ASSERT_TRUE(answered(after_sign_out, patience));
    EXPECT_EQ(after_sign_out.get(), std::unexpected(std::string("Not connected")));
    EXPECT_TRUE(other.requests_for("SYNO.Core.Package").empty());
}

}
}
