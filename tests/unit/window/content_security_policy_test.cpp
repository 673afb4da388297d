// The policy the asset scheme sends with every response.

#include "window/content_security_policy.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

TEST(ContentSecurityPolicy, AllowsWhatTheViewsLoadAndNoInlineScript)
{
    // The proxy is named by its port, never by any port of the loopback address.
    EXPECT_EQ(content_security_policy("https://image.tmdb.org/t/p", 41234),
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: https: http://127.0.0.1:41234; "
        "font-src 'self'; media-src blob: http://127.0.0.1:41234; connect-src 'self' http://127.0.0.1:41234; "
        "base-uri 'none'; form-action 'none'");
    // A proxy that could not start is allowed nowhere.
    EXPECT_EQ(content_security_policy("https://image.tmdb.org/t/p", 0),
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: https:; "
        "font-src 'self'; media-src blob:; connect-src 'self'; base-uri 'none'; form-action 'none'");

    struct Case {
        std::string_view image_base;
        std::string_view images; // the img-src sources
    };
    Case const cases[] = {
        { "http://pictures.test:8080/t/p", "'self' data: https: http://127.0.0.1:8001 http://pictures.test:8080" },
        { "http://pictures.test", "'self' data: https: http://127.0.0.1:8001 http://pictures.test" },
        { "https://pictures.test/t/p", "'self' data: https: http://127.0.0.1:8001" },
        { "", "'self' data: https: http://127.0.0.1:8001" },
    };
    for (auto const& test_case : cases) {
        auto const policy = content_security_policy(test_case.image_base, 8001);
        EXPECT_NE(policy.find("; img-src " + std::string(test_case.images) + "; "), std::string::npos) << policy;
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
    }
}

}
}
