// A device's reply body as every JSON command reads it: the envelope's reading
// (success, data, error code), the secret-hiding of diagnostic lines, and the answer
// written straight from the body, which must be the text that parsing and writing
// back gives, or the same error.

#include "base/json_read.h"
#include "base/json_text.h"
#include "command/session.h"
#include "session/synology_api.h"

#include "fuzz_support.h"

#include <algorithm>

using namespace tarvelo;

namespace {

// No text under a secret's name is left as it was, at any depth.
bool shows_no_secret(Json const& value)
{
    static constexpr std::string_view secret_names[] = { "token", "sid", "synotoken", "did", "device_id", "passwd", "password" };
    if (value.is_object()) {
        for (auto const& [name, member] : value.items()) {
            bool const secret = std::ranges::find(secret_names, name) != std::ranges::end(secret_names);
            if (secret && member.is_string() && member != "(hidden)")
                return false;
            if (!shows_no_secret(member))
                return false;
        }
    } else if (value.is_array()) {
        for (auto const& element : value) {
            if (!shows_no_secret(element))
                return false;
        }
    }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const body = fuzzing::text_of(data, size);
    auto const parsed = parse_reply_body(body);
    auto const answer = reply_body_answer(body);
    FUZZ_REQUIRE(parsed.has_value() == answer.has_value());
    if (!parsed) {
        FUZZ_REQUIRE(parsed.error() == answer.error());
        FUZZ_REQUIRE(parsed.error().starts_with("JSON parse error: "));
        return 0;
    }
    auto const written = parsed->dump();
    FUZZ_REQUIRE(answer->dump() == written);
    if (auto direct = canonical_json_text(body))
        FUZZ_REQUIRE(*direct == written);

    auto const& reply = *parsed;
    CommandResult const answered = ErrorOr<Json>(reply);
    FUZZ_REQUIRE(answered && answered->dump() == written);

    Json shown = reply;
    hide_secret_members(shown);
    FUZZ_REQUIRE(shows_no_secret(shown));
    return 0;
}
