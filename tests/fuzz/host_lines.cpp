// tarvelo-host's line handling: the input, split into lines by the host's reader
// (fed in pieces whose size the first byte picks), each line that is not blank
// handled against a small table of commands. Every such line is answered exactly
// once, on one output line of the host's shape; a call's answer is the echo of its
// arguments, or a rejection with the host's texts.

#include "app/host_lines.h"
#include "base/json_read.h"
#include "command/dispatcher.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvelo;

namespace {

CommandResult echo(Call const& call) { return Value(call.args); }
CommandResult refuse(Call const&) { return std::unexpected(std::string("Not connected")); }
CommandResult fault(Call const&) { throw std::runtime_error("fault"); }

CommandList const& commands()
{
    static CommandList const table = {
        { "echo", RunMode::Inline, echo },
        { "task_echo", RunMode::Task, echo },
        { "refuse", RunMode::Inline, refuse },
        { "fault", RunMode::Inline, fault },
    };
    return table;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t const piece = std::size_t(data[0] % 32) + 1;
    auto input = fuzzing::text_of(data + 1, size - 1);

    std::vector<std::string> answers;
    host::AnswerWriter writer([&](std::string_view line) { answers.emplace_back(line); });
    host::LineReader reader([&](char* buffer, std::size_t room) -> long {
        auto const count = std::min({ piece, room, input.size() });
        std::memcpy(buffer, input.data(), count);
        input.remove_prefix(count);
        return long(count);
    });

    static Dispatcher dispatcher(AppState {}, commands());
    std::size_t calls = 0;
    while (auto line = reader.next()) {
        FUZZ_REQUIRE(line->find('\n') == std::string::npos);
        if (host::is_blank(*line))
            continue;
        ++calls;
        host::handle_line(*line, dispatcher, writer);
    }
    writer.wait_for_every_answer();

    FUZZ_REQUIRE(answers.size() == calls);
    for (auto const& line : answers) {
        FUZZ_REQUIRE(line.ends_with('\n') && line.find('\n') == line.size() - 1);
        auto const answer = read_json(line);
        FUZZ_REQUIRE(answer && answer->is_object() && answer->size() == 2 && answer->contains("id"));
        FUZZ_REQUIRE(answer->contains("ok") != answer->contains("error"));
        if (answer->contains("error"))
            FUZZ_REQUIRE((*answer)["error"].is_string());
    }
    return 0;
}
