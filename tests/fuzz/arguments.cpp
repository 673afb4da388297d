// A call's arguments, as the commands read them: every value kind under a key, and
// request records of several families in object and array form. A reader answers a
// value or the full rejection text naming the key and the command, never anything
// else.

#include "base/json_read.h"
#include "command/app_state.h"
#include "command/args.h"
#include "command/record.h"
#include "file_station/records.h"
#include "photos/records.h"
#include "signin/records.h"

#include "fuzz_support.h"

#include <string>

using namespace tarvelo;

namespace {

constexpr std::string_view command_name = "fuzz_command";

template<typename Outcome>
void check_rejection(Outcome const& outcome, std::string_view key)
{
    if (outcome)
        return;
    auto const& text = outcome.error();
    FUZZ_REQUIRE(text.starts_with("invalid args `" + std::string(key) + "` for command `fuzz_command`: "));
}

template<typename T>
void read_everywhere(Call const& call)
{
    for (std::string_view key : { "path", "offset", "paths", "flag", "request", "" })
        check_rejection(args::value<T>(call, key), key);
}

template<typename Record>
void read_record(Call const& call)
{
    check_rejection(args::record<Record>(call), "request");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const parsed = read_json(fuzzing::text_of(data, size));
    if (!parsed)
        return 0;
    AppState state;
    Call const call { command_name, *parsed, state };

    read_everywhere<std::string>(call);
    read_everywhere<std::optional<std::string>>(call);
    read_everywhere<bool>(call);
    read_everywhere<std::optional<bool>>(call);
    read_everywhere<std::optional<std::uint32_t>>(call);
    read_everywhere<std::int64_t>(call);
    read_everywhere<std::uint64_t>(call);
    read_everywhere<std::vector<std::string>>(call);
    read_everywhere<std::vector<std::int64_t>>(call);

    read_record<signin::LoginRequest>(call);
    read_record<file_station::FileListRequest>(call);
    read_record<file_station::FileCopyMoveRequest>(call);
    read_record<file_station::FileRenameRequest>(call);
    read_record<photos::PhotoListRequest>(call);
    read_record<photos::PhotoRatingRequest>(call);
    read_record<photos::PhotoThumbnailRequest>(call);
    return 0;
}
