#pragma once
// A fake device with a signed-in session stored in an AppState, as nas_login leaves
// it, for the native tests of commands that need a session:
//
//     testing_support::SignedInDevice device;            // admin / admin-password, HTTPS
//     device.nas.with_state([](fake::NasState& s) { ... });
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

#include <string>

namespace tarvelo::testing_support {

struct SignedInDevice {
    fake::FakeNas nas;
    AppState state;
    std::string sid;
    std::string synotoken;

    explicit SignedInDevice(std::string const& account = "admin", std::string const& password = "admin-password")
    {
        auto session = signed_in_session(nas, account, password);
        sid = session.sid.value_or("");
        synotoken = session.synotoken.value_or("");
        *state.session->lock() = std::move(session);
        nas.clear_requests();
    }

    // The command's body on this thread, with this device's state.
    CommandResult run(std::string_view name, Json const& args = Json::object()) { return run_command(name, args, state); }
    // The command through a dispatcher, as the window and tarvelo-host run it.
    std::expected<std::string, std::string> dispatch(std::string_view name, Json args = Json::object())
    {
        return dispatch_command(name, std::move(args), state);
    }
};

}
