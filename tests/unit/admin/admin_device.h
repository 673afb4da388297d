#pragma once
// A fake device with an administrator signed in, and the administration commands
// called by name.

#include "session/synology_api.h"
#include "signin/login.h"
#include "fake_nas/fake_nas.h"
#include "command/app_state.h"
#include "admin/commands.h"
#include "command/command.h"
#include "support/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvelo::admin_testing {

using Parameters = std::map<std::string, std::string>;

struct AdminDevice {
    fake::FakeNas nas;
    AppState state;

    explicit AdminDevice(fake::NasState content = fake::default_state(), std::string const& account = "admin",
        std::string const& password = "admin-password")
        : nas(options(std::move(content)))
    {
        auto session = SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https);
        auto reply = signin::sign_in_session(session, { account, password });
        EXPECT_TRUE(reply && is_success(*reply)) << (reply ? reply->dump() : reply.error());
        *state.session->lock() = std::move(session);
        nas.clear_requests();
    }

    CommandResult call(std::string_view name, Json const& args = Json::object()) { return testing_support::run_command(name, args, state); }

    // The answer of a call that must succeed, as JSON.
    Json value(std::string_view name, Json const& args = Json::object())
    {
        auto result = call(name, args);
        EXPECT_TRUE(result.has_value()) << name << ": " << (result ? "" : result.error());
        return result ? result->json() : Json();
    }

    template<typename Function>
    auto with_state(Function&& function) { return nas.with_state(std::forward<Function>(function)); }

private:
    static fake::FakeNas::Options options(fake::NasState content)
    {
        fake::FakeNas::Options options;
        options.state = std::move(content);
        return options;
    }
};

// The parameters of a recorded request (form for a POST, query for a GET), without the session id.
inline Parameters sent(fake::RecordedRequest const& request)
{
    Parameters parameters;
    for (auto const& source : { request.query, request.form })
        parameters.insert(source.begin(), source.end());
    parameters.erase("_sid");
    return parameters;
}

}
