/*
 * Builds sessions on a fake device, either bare or signed in, and captures what a callable writes
 * to standard error, for native tests.
 */
#pragma once
// Sessions on a fake device and captured diagnostics, for native tests.

#include "session/synology_api.h"
#include "signin/login.h"
#include "fake_nas/fake_nas.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelo::testing_support {

inline SynologyApi session_on(fake::FakeNas& nas, fake::Scheme scheme = fake::Scheme::Https)
{
    // Each scheme is paired with the fake's own port for that scheme.
    return scheme == fake::Scheme::Https ? SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https)
                                         : SynologyApi::create(nas.address(), nas.http_port(), SynologyApi::Scheme::Http);
}

inline SynologyApi signed_in_session(fake::FakeNas& nas, std::string const& account = "admin",
    std::string const& password = "admin-password")
{
    auto session = session_on(nas);
    auto reply = signin::sign_in_session(session, { account, password });
    // A failed sign-in only marks the test as failed, with the reply or the error as its message;
    // the session is returned either way.
    EXPECT_TRUE(reply && is_success(*reply)) << (reply ? reply->dump() : reply.error());
    return session;
}

// Standard error written while `action` runs.
template<typename Action>
std::string standard_error_of(Action&& action)
{
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

}
