// tarvelo-host: the native core without the window, for scripts and tests.
//
// Standard input carries one call per line, {"id": any, "cmd": name, "args": {...}};
// standard output carries one answer per line as each call completes,
// {"id": same, "ok": value} or {"id": same, "error": text}. Calls run exactly as the
// window runs them: task commands on the worker pool, inline commands on this
// (main) thread. Everything else the core prints goes to standard error.

#include "app/command_table.h"
#include "app/startup.h"
#include "base/diagnostics.h"
#include "base/json_read.h"
#include "command/dispatcher.h"
#include "media/media_proxy.h"

#include <cerrno>
#include <iostream>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace tarvelo;

// The host's own rejection texts, for lines that are not calls.
constexpr std::string_view not_json_text = "Request line is not valid JSON";
constexpr std::string_view not_object_text = "Request line must be a JSON object";
constexpr std::string_view no_command_text = "Request line has no \"cmd\" text";
constexpr std::string_view bad_args_text = "Request \"args\" must be a JSON object";

// Texts that reach the output line are escaped with replacement characters for
// invalid UTF-8, so that writing an answer can never fail.
std::string json_text(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Answers go straight from the thread that has them to the output descriptor:
// no stream buffer to flush and no writer thread to wake.
class AnswerWriter {
public:
    explicit AnswerWriter(int output)
        : m_output(output)
    {
    }

    void expect_answer()
    {
        std::lock_guard lock(m_mutex);
        ++m_unanswered;
    }

    // Writes the whole line before anyone else may write.
    void answer(Json const& id, std::expected<std::string, std::string> const& outcome)
    {
        std::string line = "{\"id\":" + json_text(id);
        if (outcome) {
            // A JSON text holds line breaks only as white space between tokens, so
            // turning them into spaces keeps one answer on one line unchanged.
            line += ",\"ok\":";
            auto const start = line.size();
            line += *outcome;
            for (auto index = start; index < line.size(); ++index) {
                if (line[index] == '\n' || line[index] == '\r')
                    line[index] = ' ';
            }
        } else {
            line += ",\"error\":" + json_text(Json(outcome.error()));
        }
        line += "}\n";

        bool everything_answered = false;
        {
            std::lock_guard lock(m_mutex);
            write_whole(line);
            everything_answered = --m_unanswered == 0 && m_input_ended;
        }
        if (everything_answered)
            m_answered.notify_all();
    }

    void reject(Json const& id, std::string_view text)
    {
        expect_answer();
        answer(id, std::unexpected(std::string(text)));
    }

    void wait_for_every_answer()
    {
        std::unique_lock lock(m_mutex);
        m_input_ended = true;
        m_answered.wait(lock, [&] { return m_unanswered == 0; });
    }

private:
    // A reader that has gone away loses the rest of the line; the host goes on
    // answering (and discarding) until its input ends.
    void write_whole(std::string_view text)
    {
        while (!text.empty()) {
            auto const written = ::write(m_output, text.data(), text.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int m_output;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::size_t m_unanswered { 0 };
    bool m_input_ended { false };
};

// Splits standard input into lines straight from read(), which is where the
// reading thread waits between calls.
class LineReader {
public:
    explicit LineReader(int input)
        : m_input(input)
    {
    }

    // The next line without its line break; the last line may lack one. Empty at
    // the end of input (or when reading fails).
    std::optional<std::string> next()
    {
        for (;;) {
            auto const end = m_buffer.find('\n', m_scanned);
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(m_start, end - m_start);
                m_start = m_scanned = end + 1;
                return line;
            }
            m_scanned = m_buffer.size();
            if (m_start != 0) {
                m_buffer.erase(0, m_start);
                m_scanned -= m_start;
                m_start = 0;
            }
            if (m_ended) {
                if (m_buffer.empty())
                    return std::nullopt;
                std::string line = std::move(m_buffer);
                m_buffer.clear();
                m_scanned = 0;
                return line;
            }
            char chunk[64 * 1024];
            auto const got = ::read(m_input, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                m_ended = true;
            else
                m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int m_input;
    std::string m_buffer;
    std::size_t m_start { 0 };   // where the next line begins
    std::size_t m_scanned { 0 }; // searched for a line break up to here
    bool m_ended { false };
};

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
    if (auto const given = request.find("args"); given != request.end() && !given->is_null()) {
        if (!given->is_object())
            return writer.reject(id, bad_args_text);
        args = std::move(*given);
    }

    std::string const name = command->get<std::string>();
    writer.expect_answer();
    bool const handled = dispatcher.handle(name, std::move(args),
        [&writer, id](std::expected<std::string, std::string> outcome) { writer.answer(id, outcome); });
    if (!handled)
        writer.answer(id, std::unexpected(command_not_found_text(name)));
}

bool is_blank(std::string const& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

}

int main()
{
    // A reader that goes away must not kill the host in the middle of a call.
    std::signal(SIGPIPE, SIG_IGN);

    // Answers get standard output to themselves: the core's other lines (which
    // the window app prints on standard output) are sent to standard error.
    int const answers = ::dup(STDOUT_FILENO);
    if (answers < 0) {
        write_prefixed_diagnostic("tarvelo-host cannot open its answer stream");
        return 1;
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    AppState state;
    // Tests and benchmarks reach the media proxy with this token.
    write_prefixed_diagnostic("Media proxy token " + media::proxy_token());
    start_background_services(state);
    Dispatcher dispatcher(state, command_table());
    AnswerWriter writer(answers);

    LineReader reader(STDIN_FILENO);
    while (auto line = reader.next()) {
        if (!is_blank(*line))
            handle_line(*line, dispatcher, writer);
    }
    writer.wait_for_every_answer();

    // Tasks that outlive their calls (race losers, the media proxy) may still run;
    // the process ends without tearing down what they use.
    std::fflush(stderr);
    std::_Exit(0);
}
