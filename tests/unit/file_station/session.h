/*
 * Sets up a fake device with an HTTPS session signed in under fixed credentials, and keeps its sid
 * and synotoken for tests to compare against. The session then moves into the AppState under its
 * lock. Recorded requests are cleared afterwards, so a test sees only its own traffic. The nas
 * member is declared first because the constructor needs its address and port.
 */
#pragma once
// A fake device with a signed-in session stored in an AppState, as nas_login leaves it.

#include "connection/synology.h"
#include "fake_nas/fake_nas.h"
#include "shell/app_state.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelo::file_station_testing {

struct SignedInDevice {
    fake::FakeNas nas;
    AppState state;
    std::string sid;
    std::string synotoken;

    SignedInDevice()
    {
        auto session = SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https);
        auto reply = session.login("admin", "admin-password", std::nullopt, std::nullopt);
        EXPECT_TRUE(reply && is_success(*reply)) << (reply ? reply->dump() : reply.error());
        sid = session.sid.value_or("");
        synotoken = session.synotoken.value_or("");
        *state.api->lock() = std::move(session);
        nas.clear_requests();
    }
};

}
