// The sign-in family's requests as values: what each asks of the device.

#include "signin/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::signin {
namespace {

// Each case builds the expected parameters from the seven fixed ones plus the case's extras, then
// compares the whole request, script, effect and verb included, with what login returns. For
// example, the "code" case expects seven plus four, eleven parameters in all.
TEST(SignInRequests, LoginParametersFollowCodeTokenAndSessionName)
{
    struct Case {
        char const* name;
        // The session kind supplies both the version parameter and the session parameter's value.
        SessionKind session;
        std::optional<std::string> otp_code;
        std::optional<std::string> device_token;
        DsmParameters extra; // beyond the seven that every sign-in sends
    };
    // The extras show the rules: only the file station kind omits enable_syno_token, an empty code
    // or token adds nothing, a code adds otp_code and enable_device_token, a token adds device_id,
    // and either one adds device_name once.
    Case const cases[] = {
        { "core", core_session(), {}, {}, { { "enable_syno_token", "yes" } } },
        { "dsm", { "DSM", "7" }, {}, {}, { { "enable_syno_token", "yes" } } },
        { "file station", file_station_session(), {}, {}, {} },
        { "empty code and token count as absent", core_session(), "", "", { { "enable_syno_token", "yes" } } },
        { "code", core_session(), "123456", {},
            { { "enable_syno_token", "yes" }, { "otp_code", "123456" }, { "enable_device_token", "yes" }, { "device_name", "Tarvelo Pro Desktop" } } },
        { "token", core_session(), {}, "remembered-token",
            { { "enable_syno_token", "yes" }, { "device_id", "remembered-token" }, { "device_name", "Tarvelo Pro Desktop" } } },
        { "code and token", file_station_session(), "654321", "remembered-token",
            { { "otp_code", "654321" }, { "enable_device_token", "yes" }, { "device_id", "remembered-token" }, { "device_name", "Tarvelo Pro Desktop" } } },
    };
    // Space, ampersand, equals and plus would all change a form body if left unescaped; the
    // expected map holds the raw text, so login passes it on unchanged.
    std::string const password = "p@ss word&=+";
    for (auto const& example : cases) {
        DsmParameters expected {
            { "api", "SYNO.API.Auth" },
            { "version", example.session.version },
            { "method", "login" },
            { "account", "admin" },
            { "passwd", password },
            { "session", example.session.name },
            { "format", "sid" },
        };
        expected.insert(example.extra.begin(), example.extra.end());
        // The password travels in a form body, and a sign-in is never sent twice.
        EXPECT_EQ(login({ "admin", password, example.otp_code, example.device_token }, example.session),
            (DsmRequest { "auth.cgi", expected, Effect::Writes, Verb::Post }))
            << example.name;
    }
}

// These three requests are fixed values except sign-out, which passes its one argument through as
// the session parameter. Sign-out writes but goes as GET, unlike sign-in's POST.
TEST(SignInRequests, TheOtherRequestsOfSigningInAndOut)
{
    struct Case {
        char const* name;
        DsmRequest request;
        DsmRequest expected;
    };
    Case const cases[] = {
        { "administrator probe", administrator_probe(),
            { "entry.cgi", { { "api", "SYNO.Core.System.Utilization" }, { "version", "1" }, { "method", "get" } }, Effect::Reads, Verb::Get } },
        { "device information", device_information(),
            { "entry.cgi", { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } }, Effect::Reads, Verb::Get } },
        { "sign-out", logout("FileStation"),
            { "auth.cgi", { { "api", "SYNO.API.Auth" }, { "version", "6" }, { "method", "logout" }, { "session", "FileStation" } }, Effect::Writes, Verb::Get } },
    };
    for (auto const& example : cases)
        EXPECT_EQ(example.request, example.expected) << example.name;
}

}
}
