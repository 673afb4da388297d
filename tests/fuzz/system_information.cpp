// nas_get_system_info's four reads (DSM information, utilisation, storage,
// packages), each a reply body or a failed read, joined into its answer. The input
// holds the four bodies separated by NUL bytes; a missing body is a failed read.

#include "system/commands.h"
#include "session/synology_api.h"

#include "fuzz_support.h"

#include <string>

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto rest = fuzzing::text_of(data, size);
    ErrorOr<Json> reads[4] = { std::unexpected(std::string("no reply")), std::unexpected(std::string("no reply")),
        std::unexpected(std::string("no reply")), std::unexpected(std::string("no reply")) };
    for (auto& read : reads) {
        if (rest.empty())
            break;
        auto const [body, after] = fuzzing::split_once(rest, '\0');
        read = parse_reply_body(body);
        rest = after;
    }
    auto const answer = system::system_information(reads[0], reads[1], reads[2], reads[3]);
    FUZZ_REQUIRE(answer.is_object() && answer.size() == 4);
    char const* names[4] = { "dsm", "utilization", "storage", "packages" };
    for (int index = 0; index < 4; ++index) {
        auto const& member = answer[names[index]];
        FUZZ_REQUIRE(reads[index] ? member == data_of(*reads[index]) : member.is_null());
    }
    (void)answer.dump();
    return 0;
}
