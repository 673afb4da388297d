#include "command/dispatcher.h"

#include "base/diagnostics.h"
#include "platform/worker_pool.h"

#include <exception>
#include <utility>

namespace tarvelo {

std::string command_not_found_text(std::string_view name)
{
    return "Command " + std::string(name) + " not found";
}

std::string internal_error_text(std::string_view name, std::string_view what)
{
    return "Internal error in command " + std::string(name) + ": " + std::string(what);
}

namespace {

using Outcome = std::expected<std::string, std::string>;

// The one place where a command's fault is caught: it becomes that call's
// rejection and nothing else. Writing the value to text is inside, since a value
// holding invalid UTF-8 throws only there.
Outcome run_command(CommandSpec const& command, Json const& args, AppState& state)
{
    try {
        auto result = command.body(Call { command.name, args, state });
        if (!result)
            return std::unexpected(std::move(result.error()));
        return std::move(*result).dump();
    } catch (std::exception const& fault) {
        return std::unexpected(internal_error_text(command.name, fault.what()));
    } catch (...) {
        return std::unexpected(internal_error_text(command.name, "unknown fault"));
    }
}

// A responder that throws is the caller's fault; it must not travel into the
// window's event loop or end a worker, and the call must not be answered twice.
void answer(Responder const& respond, std::string_view name, Outcome outcome) noexcept
{
    try {
        respond(std::move(outcome));
    } catch (std::exception const& fault) {
        write_prefixed_diagnostic("The answer to command " + std::string(name) + " was not delivered: " + fault.what());
    } catch (...) {
        write_prefixed_diagnostic("The answer to command " + std::string(name) + " was not delivered");
    }
}

}

Dispatcher::Dispatcher(AppState state, CommandList const& table)
    : m_state(std::move(state))
    , m_table(std::make_shared<CommandList const>(table))
{
    m_by_name.reserve(m_table->size());
    for (auto const& command : *m_table)
        m_by_name.try_emplace(command.name, &command);
}

bool Dispatcher::handle(std::string_view name, Json args, Responder respond)
{
    auto const found = m_by_name.find(name);
    if (found == m_by_name.end())
        return false;
    CommandSpec const& command = *found->second;

    if (command.mode == RunMode::Inline) {
        answer(respond, command.name, run_command(command, args, m_state));
        return true;
    }

    // The task keeps the table alive, so the dispatcher may end before it does.
    WorkerPool::shared().spawn([table = m_table, &command, args = std::move(args), state = m_state,
                                   respond = std::move(respond)]() mutable {
        answer(respond, command.name, run_command(command, args, state));
    });
    return true;
}

}
