// The sign-in's replies: the login reply (sid and token taken over, or the refusal's
// text from its code), then the device information reply, and the sign-in's answer
// written from both. The input is the login reply's body, a NUL byte, and the
// device information reply's body.

#include "base/json_read.h"
#include "session/synology_api.h"
#include "signin/login.h"
#include "signin/records.h"
#include "signin/texts.h"

#include "fuzz_support.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const [login_body, information_body] = fuzzing::split_once(fuzzing::text_of(data, size), '\0');
    auto const login = parse_reply_body(login_body);
    if (!login)
        return 0;

    SynologyApi api;
    signin::take_login_reply(api, *login, "Core");
    signin::LoginResponse response;
    if (!is_success(*login)) {
        FUZZ_REQUIRE(!api.sid && !api.synotoken);
        auto const code = error_code_of(*login);
        response.error = signin::texts::sign_in_refusal(code);
        response.error_code = code;
        FUZZ_REQUIRE(!response.error->empty());
    } else {
        Json const reply_data = data_of(*login);
        FUZZ_REQUIRE(api.sid == text_member(reply_data, "sid"));
        FUZZ_REQUIRE(api.synotoken == text_member(reply_data, "synotoken"));
        response.success = true;
        if (auto const information = parse_reply_body(information_body))
            signin::read_device_information(response, *information);
        response.did = text_member(reply_data, "did");
        if (!response.did)
            response.did = text_member(reply_data, "device_id");
    }
    auto const written = signin::write_login_response(response);
    auto const reread = read_json(written);
    FUZZ_REQUIRE(reread && reread->is_object() && (*reread)["success"] == response.success);
    return 0;
}
