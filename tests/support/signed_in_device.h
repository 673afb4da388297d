#pragma once
// A fake device with a signed-in session stored in an AppState, as nas_login leaves
// it, for the native tests of commands and of code that needs a session:
//
//     testing_support::SignedInDevice device;            // admin / admin-password, HTTPS
//     testing_support::SignedInDevice demo(fake::demo_state(), "demo", "demo");
//     device.with_state([](fake::NasState& s) { ... });
//     auto result = device.run("nas_get_logs", { { "limit", 5 } });
//     EXPECT_EQ(device.nas.requests_for("SYNO.Core.SyslogClient.Log").size(), 1u);
//
// The requests of the sign-in are cleared, so a test sees only what it caused.

#include "command/app_state.h"
#include "fake_nas/fake_nas.h"
#include "session/synology_api.h"
#include "support/commands.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tarvelo::testing_support {

struct SignedInDevice {
    fake::FakeNas nas;
    AppState state;
    std::string sid;
    std::string synotoken;

    explicit SignedInDevice(fake::NasState content = fake::default_state(), std::string const& account = "admin",
        std::string const& password = "admin-password")
        : nas(with_content(std::move(content)))
    {
        auto signed_in = signed_in_session(nas, account, password);
        sid = signed_in.sid.value_or("");
        synotoken = signed_in.synotoken.value_or("");
        state.session->store(std::move(signed_in));
        // The fake draws each picture as it is asked for, which takes a sanitizer build
        // on a busy machine longer than the thumbnails' own time-outs: a test that is
        // about those sets them itself.
        state.thumbnail_times = { std::chrono::hours(1), std::chrono::hours(1) };
        nas.clear_requests();
    }

    // A copy of the stored session, for code that is handed a session.
    SynologyApi session() const { return state.session->current().value(); }

    // The command's body on this thread, with this device's state.
    CommandResult run(std::string_view name, Json const& args = Json::object()) { return run_command(name, args, state); }
    // The answer of a run that must succeed, as JSON.
    Json value(std::string_view name, Json const& args = Json::object())
    {
        auto result = run(name, args);
        EXPECT_TRUE(result.has_value()) << name << ": " << (result ? "" : result.error());
        return result ? result->json() : Json();
    }
    // The command through a dispatcher, as the window and tarvelo-host run it.
    std::expected<std::string, std::string> dispatch(std::string_view name, Json args = Json::object())
    {
        return dispatch_command(name, std::move(args), state);
    }

    template<typename Function>
    auto with_state(Function&& function) { return nas.with_state(std::forward<Function>(function)); }

private:
    static fake::FakeNas::Options with_content(fake::NasState content)
    {
        fake::FakeNas::Options options;
        options.state = std::move(content);
        return options;
    }
};

}
