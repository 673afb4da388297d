#pragma once
// tarvelo-host's line protocol: one call per input line,
// {"id": any, "cmd": name, "args": {...}}, one answer per output line as each call
// completes, {"id": same, "ok": value} or {"id": same, "error": text}. Lines that
// are not calls are answered with the host's own rejection texts.

#include "base/result.h"
#include "command/dispatcher.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::host {

// The host's own rejection texts, for lines that are not calls.
inline constexpr std::string_view not_json_text = "Request line is not valid JSON";
inline constexpr std::string_view not_object_text = "Request line must be a JSON object";
inline constexpr std::string_view no_command_text = "Request line has no \"cmd\" text";
inline constexpr std::string_view bad_args_text = "Request \"args\" must be a JSON object";

// Writes whole answer lines to `sink`, one at a time, from whichever thread has the
// answer, and knows when every expected answer is out.
class AnswerWriter {
public:
    // Receives each answer line, its line break included, under the writer's lock.
    using Sink = std::function<void(std::string_view line)>;

    explicit AnswerWriter(Sink sink);

    void expect_answer();
    void answer(Json const& id, std::expected<std::string, std::string> const& outcome);
    void reject(Json const& id, std::string_view text);
    // Called once the input has ended: returns when every expected answer is written.
    void wait_for_every_answer();

private:
    Sink m_sink;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::size_t m_unanswered { 0 };
    bool m_input_ended { false };
};

// Splits a byte source into lines, reading straight into its buffer, which is where
// the reading thread waits between calls.
class LineReader {
public:
    // Reads up to `size` bytes into `buffer`: the count, 0 at the end, negative on
    // failure (retried when errno is EINTR, else taken as the end).
    using Source = std::function<long(char* buffer, std::size_t size)>;

    explicit LineReader(Source source);

    // The next line without its line break; the last line may lack one. Empty at
    // the end of input.
    std::optional<std::string> next();

private:
    Source m_source;
    std::string m_buffer;
    std::size_t m_start { 0 };   // where the next line begins
    std::size_t m_scanned { 0 }; // searched for a line break up to here
    bool m_ended { false };
};

bool is_blank(std::string_view line);

// Answers one line that is not blank: dispatches the call, or rejects the line.
void handle_line(std::string const& line, Dispatcher& dispatcher, AnswerWriter& writer);

}
