/*
 * Signs a fresh SynologyApi session into a fake NAS over HTTPS on construction, then clears the
 * fake's request log so that a test sees only its own requests. listed_folders reads back the
 * folder paths of the File Station List requests sent since then.
 */
#pragma once
// A fake device with a signed-in session, for the media tests.

#include "session/synology_api.h"
#include "signin/login.h"
#include "fake_nas/fake_nas.h"

#include <gtest/gtest.h>

namespace tarvelo::media_testing {

struct Device {
    fake::FakeNas nas;
    SynologyApi session = SynologyApi::create("127.0.0.1", nas.https_port(), SynologyApi::Scheme::Https);

    Device()
    {
        auto reply = signin::sign_in_session(session, { "admin", "admin-password" });
        EXPECT_TRUE(reply && is_success(*reply)) << (reply ? reply->dump() : reply.error());
        nas.clear_requests();
    }

    std::vector<std::string> listed_folders() const
    {
        std::vector<std::string> folders;
        for (auto const& request : nas.requests_for("SYNO.FileStation.List"))
            folders.push_back(request.param("folder_path"));
        return folders;
    }
};

}
