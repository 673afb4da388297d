/*
 * Reads requests as lines, dispatches them and writes one JSON answer line per request. LineReader
 * splits the source's bytes into lines. handle_line checks each line and hands it to the
 * Dispatcher. AnswerWriter counts the answers owed and writes each line under one mutex, so lines
 * never interleave; wait_for_every_answer blocks until every expected answer is written.
 */
#include "app/host_lines.h"

#include "base/json_read.h"

#include <cerrno>
#include <utility>

namespace tarvelo::host {

namespace {

// Texts that reach the output line are escaped with replacement characters for
// invalid UTF-8, so that writing an answer can never fail.
std::string json_text(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}

AnswerWriter::AnswerWriter(Sink sink)
    : m_sink(std::move(sink))
{
}

void AnswerWriter::expect_answer()
{
    std::lock_guard lock(m_mutex);
    // Each expected answer must be counted here before its answer call, or the count could reach
    // zero while work is still pending.
    ++m_unanswered;
}

void AnswerWriter::answer(Json const& id, std::expected<std::string, std::string> const& outcome)
{
    std::string const id_text = json_text(id);
    std::string const error_text = outcome ? std::string() : json_text(Json(outcome.error()));
    std::string_view const value = outcome ? std::string_view(*outcome) : std::string_view(error_text);
    // Made at its whole size at once: a large listing's line grown piece by piece
    // would be copied into fresh memory at every doubling.
    std::string line;
    line.reserve(id_text.size() + value.size() + 16);
    // The ok value is already JSON text and goes in as it is, while an error becomes a JSON
    // string. For id 7 and ok text {"n":1}, the line is {"id":7,"ok":{"n":1}}.
    line += "{\"id\":";
    line += id_text;
    line += outcome ? ",\"ok\":" : ",\"error\":";
    auto const start = line.size();
    line += value;
    if (outcome) {
        // A JSON text holds line breaks only as white space between tokens, so
        // turning them into spaces keeps one answer on one line unchanged.
        for (auto index = start; index < line.size(); ++index) {
            if (line[index] == '\n' || line[index] == '\r')
                line[index] = ' ';
        }
    }
    line += "}\n";

    bool everything_answered = false;
    {
        std::lock_guard lock(m_mutex);
        m_sink(line);
        // The waiter is woken only once input has ended and the count falls to zero. The notify
        // happens after the lock is released.
        everything_answered = --m_unanswered == 0 && m_input_ended;
    }
    if (everything_answered)
        m_answered.notify_all();
}

void AnswerWriter::reject(Json const& id, std::string_view text)
{
    expect_answer();
    answer(id, std::unexpected(std::string(text)));
}

void AnswerWriter::wait_for_every_answer()
{
    std::unique_lock lock(m_mutex);
    m_input_ended = true;
    // m_input_ended is set under the lock before waiting, so the last answer's decrement always
    // sees it. If nothing is pending, the wait returns at once.
    m_answered.wait(lock, [&] { return m_unanswered == 0; });
}

LineReader::LineReader(Source source)
    : m_source(std::move(source))
{
}

std::optional<std::string> LineReader::next()
{
    for (;;) {
        // Searching from m_scanned skips bytes already known to hold no newline. For the buffer
        // "ab\ncd", the first call returns "ab" and sets m_start to 3.
        auto const end = m_buffer.find('\n', m_scanned);
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(m_start, end - m_start);
            m_start = m_scanned = end + 1;
            return line;
        }
        m_scanned = m_buffer.size();
        if (m_start != 0) {
            // The consumed prefix is dropped only when no whole line is left, and m_scanned shifts
            // by the same amount. The "cd" above becomes the buffer with m_scanned at 2.
            m_buffer.erase(0, m_start);
            m_scanned -= m_start;
            m_start = 0;
        }
        // At the end of input, trailing text without a newline still comes back as a last line;
        // only an empty buffer ends the reading.
        if (m_ended) {
            if (m_buffer.empty())
                return std::nullopt;
            std::string line = std::move(m_buffer);
            m_buffer.clear();
            m_scanned = 0;
            return line;
        }
        char chunk[64 * 1024];
        auto const got = m_source(chunk, sizeof chunk);
        // A read interrupted by a signal is retried; zero or any other error ends the input.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            m_ended = true;
        else
            m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

bool is_blank(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

void handle_line(std::string const& line, Dispatcher& dispatcher, AnswerWriter& writer)
{
    auto read = read_json(line);
    if (!read)
        return writer.reject(nullptr, not_json_text);
    Json& request = *read;
    if (!request.is_object())
        return writer.reject(nullptr, not_object_text);

    Json id = request.contains("id") ? request["id"] : Json();
    auto const command = request.find("cmd");
    if (command == request.end() || !command->is_string())
        return writer.reject(id, no_command_text);

    Json args = Json::object();
    // An absent or null `args` becomes an empty object; anything else other than an object is
    // refused.
    if (auto const given = request.find("args"); given != request.end() && !given->is_null()) {
        if (!given->is_object())
            return writer.reject(id, bad_args_text);
        args = std::move(*given);
    }

    std::string const name = command->get<std::string>();
    // The answer is counted before dispatch, so any answer the callback gives is already counted.
    // A name the dispatcher does not handle is answered here, which settles that count.
    writer.expect_answer();
    bool const handled = dispatcher.handle(name, std::move(args),
        [&writer, id](std::expected<std::string, std::string> outcome) { writer.answer(id, outcome); });
    if (!handled)
        writer.answer(id, std::unexpected(command_not_found_text(name)));
}

}
