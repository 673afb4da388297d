// tarvelo-host: the native core without the window, for scripts and tests.
//
// Standard input carries one call per line, {"id": any, "cmd": name, "args": {...}};
// standard output carries one answer per line as each call completes,
// {"id": same, "ok": value} or {"id": same, "error": text}. Calls run exactly as the
// window runs them: task commands on the worker pool, inline commands on this
// (main) thread. Everything else the core prints goes to standard error.

#include "shell/dispatcher.h"
#include "shell/startup.h"

#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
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

class AnswerWriter {
public:
    explicit AnswerWriter(std::FILE* output)
        : m_output(output)
    {
    }

    void expect_answer()
    {
        std::lock_guard lock(m_mutex);
        ++m_unanswered;
    }

    // Writes the whole line and flushes it before anyone else may write.
    void answer(Json const& id, std::expected<std::string, std::string> const& outcome)
    {
        std::string line = "{\"id\":" + json_text(id);
        if (outcome) {
            // A JSON text holds line breaks only as white space between tokens, so
            // turning them into spaces keeps one answer on one line unchanged.
            std::string value = *outcome;
            for (char& character : value) {
                if (character == '\n' || character == '\r')
                    character = ' ';
            }
            line += ",\"ok\":" + value;
        } else {
            line += ",\"error\":" + json_text(Json(outcome.error()));
        }
        line += "}\n";

        std::lock_guard lock(m_mutex);
        std::fwrite(line.data(), 1, line.size(), m_output);
        std::fflush(m_output);
        --m_unanswered;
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
        m_answered.wait(lock, [&] { return m_unanswered == 0; });
    }

private:
    std::FILE* m_output;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::size_t m_unanswered { 0 };
};

void handle_line(std::string const& line, Dispatcher& dispatcher, AnswerWriter& writer)
{
    Json request = Json::parse(line, nullptr, false);
    if (request.is_discarded())
        return writer.reject(nullptr, not_json_text);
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
    int const answer_fd = ::dup(STDOUT_FILENO);
    std::FILE* answers = answer_fd >= 0 ? ::fdopen(answer_fd, "w") : nullptr;
    if (!answers) {
        std::fprintf(stderr, "[Tarvelo Pro] tarvelo-host cannot open its answer stream\n");
        return 1;
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    AppState state;
    start_background_services(state);
    Dispatcher dispatcher(state);
    AnswerWriter writer(answers);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!is_blank(line))
            handle_line(line, dispatcher, writer);
    }
    writer.wait_for_every_answer();

    // Tasks that outlive their calls (race losers, the media proxy) may still run;
    // the process ends without tearing down what they use.
    std::fflush(answers);
    std::fflush(stderr);
    std::_Exit(0);
}
