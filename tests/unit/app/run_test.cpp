#include "app/run.h"
#include "app/startup.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace tarvelo {
AssetTable const& fixture_asset_table();
}

using namespace tarvelo;

namespace {

class FakeShell final : public DesktopShell {
public:
    ErrorOr<void> run(AppContext const& context, ShellServices services) override
    {
        ran = true;
        window_label = context.configuration.windows.at(0).label;
        had_dispatcher = services.dispatcher != nullptr;
        state = services.state;
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
    bool ran { false };
    bool had_dispatcher { false };
    std::string window_label;
    AppState state;
    std::optional<std::string> failure;
};

std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}

TEST(Run, BuildsTheContextOnAnEightMebibyteThreadAndRunsTheShell)
{
    FakeShell shell;
    std::size_t stack_size = 0;
    bool on_main_thread = true;
    pthread_t const main_thread = pthread_self();
    AppState given = new_app_state();
    given.discovery_source = DiscoverySource::System;
    int status = run(shell, [&]() -> ErrorOr<AppContext> {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        on_main_thread = pthread_equal(pthread_self(), main_thread);
        return build_app_context(fixture_asset_table()); }, given);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(on_main_thread);
    EXPECT_GE(stack_size, startup_stack_size);
    EXPECT_TRUE(shell.ran);
    EXPECT_TRUE(shell.had_dispatcher);
    EXPECT_EQ(shell.window_label, "main");
    // The shell and the commands share the state start-up made, with its settings.
    EXPECT_EQ(shell.state.session, given.session);
    EXPECT_EQ(shell.state.discovery_source, DiscoverySource::System);
    EXPECT_EQ(shell.state.proxy_token, given.proxy_token);
}

TEST(Run, StartupFailuresEndWithStatus101AndOneLine)
{
    struct Case {
        char const* name;
        ContextBuilder builder;
        std::optional<std::string> shell_failure;
        char const* line_start;
    };
    Case const cases[] = {
        { "context error", [] { return ErrorOr<AppContext>(std::unexpected(std::string("bad version"))); }, std::nullopt,
            "[Tarvelo Pro] the application context failed during its creation: bad version" },
        { "context fault", []() -> ErrorOr<AppContext> { throw std::runtime_error("boom"); }, std::nullopt,
            "[Tarvelo Pro] the application context failed during its creation: boom" },
        { "shell error", [] { return build_app_context(fixture_asset_table()); }, std::string("no display"),
            "[Tarvelo Pro] error while running the application: no display" },
    };
    for (auto const& c : cases) {
        FakeShell shell;
        shell.failure = c.shell_failure;
        ::testing::internal::CaptureStderr();
        int status = run(shell, c.builder, new_app_state());
        auto const lines = lines_of(::testing::internal::GetCapturedStderr());
        EXPECT_EQ(status, 101) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], c.line_start) << c.name;
        EXPECT_EQ(shell.ran, c.shell_failure.has_value()) << c.name;
    }
}

TEST(Run, NewStateScansOnlyTheFixtureAndCarriesAFreshProxyToken)
{
    auto const state = new_app_state();
    EXPECT_EQ(state.discovery_source, DiscoverySource::Fixture);
    EXPECT_EQ(state.install_polling.interval, std::chrono::milliseconds(3000));
    EXPECT_EQ(state.install_polling.checks, 40);
    EXPECT_EQ(state.proxy_token.size(), 32u);
    EXPECT_NE(state.proxy_token, new_app_state().proxy_token);
    EXPECT_FALSE(state.session->current());
}
