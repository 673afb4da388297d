/*
 * Runs the application: it builds the dispatcher over the command table and the services for the
 * shell, then builds the application context on a separate thread with a `startup_stack_size`
 * stack and joins it, then hands both to the shell's event loop. A failure to create the thread,
 * build the context or run the shell is written as one diagnostic line and answered with
 * `failure_status`; a normal end answers 0.
 */
#include "app/run.h"

#include "app/command_table.h"
#include "app/startup.h"
#include "base/diagnostics.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace tarvelo {

namespace {

constexpr int failure_status = 101;

// Start-up's own texts.
std::string thread_failure_text(int error) { return std::string("unable to create thread with 8MiB stack: ") + std::strerror(error); }
std::string context_failure_text(std::string_view reason) { return std::string(diagnostic_prefix) + "the application context failed during its creation: " + std::string(reason); }
std::string shell_failure_text(std::string_view reason) { return std::string(diagnostic_prefix) + "error while running the application: " + std::string(reason); }

void write_line(std::string const& line)
{
    write_diagnostic(line);
}

// Shared with the start-up thread by pointer. It lives on the caller's frame, which joins the
// thread before reading `result`; a `result` still empty after the join is reported as "no
// result".
struct StartupJob {
    ContextBuilder const* build;
    std::optional<ErrorOr<AppContext>> result;
};

void* build_on_startup_thread(void* argument)
{
    auto& job = *static_cast<StartupJob*>(argument);
    pthread_setname_np(pthread_self(), "app-context");
    // A fault while the context is built must end the program with its own status,
    // not take the process down from a thread nobody joins with a value.
    try {
        job.result = (*job.build)();
    } catch (std::exception const& exception) {
        job.result = std::unexpected(std::string(exception.what()));
    } catch (...) {
        job.result = std::unexpected(std::string("unknown fault"));
    }
    return nullptr;
}

// The context, built on a thread of its own with an 8 MiB stack; the exit status on failure.
std::expected<AppContext, int> build_context_on_startup_thread(ContextBuilder const& build)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, startup_stack_size);
    StartupJob job { &build, std::nullopt };
    pthread_t thread;
    int const error = pthread_create(&thread, &attributes, &build_on_startup_thread, &job);
    // Destroyed right after the create call, whether or not it succeeded; a thread already created
    // keeps its stack size.
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        write_line(thread_failure_text(error));
        return std::unexpected(failure_status);
    }
    pthread_join(thread, nullptr);
    // Fails either when the thread set no result or when the builder answered an error.
    if (!job.result || !*job.result) {
        write_line(context_failure_text(job.result ? job.result->error() : "no result"));
        return std::unexpected(failure_status);
    }
    return std::move(**job.result);
}

}

int run(DesktopShell& shell, ContextBuilder const& build_context, AppState state)
{
    Dispatcher dispatcher(state, command_table());
    ShellServices services;
    services.state = state;
    services.dispatcher = &dispatcher;
    services.setup_hook = [state]() mutable { start_background_services(state); };

    auto context = build_context_on_startup_thread(build_context);
    if (!context)
        return context.error();

    if (auto outcome = shell.run(*context, std::move(services)); !outcome) {
        write_line(shell_failure_text(outcome.error()));
        return failure_status;
    }
    return 0;
}

}
