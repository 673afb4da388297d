/*
 * Checks first_success, which runs a list of RaceJob callables and answers the first successful
 * value, or nullopt once every job has failed or thrown, or once the deadline has passed. Some
 * jobs are held back by Countdown gates, so each test decides when they finish. The gates are held
 * in shared_ptr and captured by copy, so a job still running after first_success returns keeps
 * them alive.
 */
#include "platform/countdown.h"
#include "platform/race.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(FirstSuccess, TheFirstJobToSucceedWinsAndLosersRunOnSafely)
{
    // slow_gate holds the second job until the winner is known, and slow_finished lets the test
    // see that job end.
    auto slow_gate = std::make_shared<Countdown>(1);
    auto slow_finished = std::make_shared<Countdown>(1);
    std::vector<RaceJob<std::string>> jobs;
    jobs.emplace_back([] { return ErrorOr<std::string>(std::unexpected("refused")); });
    jobs.emplace_back([slow_gate, slow_finished]() -> ErrorOr<std::string> {
        slow_gate->wait();
        slow_finished->count_down();
        return "slow";
    });
    jobs.emplace_back([] { return ErrorOr<std::string>("fast"); });

    // The refused job can never win and the gated one cannot finish yet, so only "fast" can
    // succeed.
    auto winner = first_success(std::move(jobs), Deadline::after(patience));
    EXPECT_EQ(winner, "fast");

    // The loser ends after the race has answered and drops its result.
    slow_gate->count_down();
    EXPECT_TRUE(slow_finished->wait(Deadline::after(patience)));
}

TEST(FirstSuccess, AnswersNothingAsSoonAsEveryJobHasFailed)
{
    std::vector<RaceJob<int>> jobs;
    jobs.emplace_back([] { return ErrorOr<int>(std::unexpected("Not DSM")); });
    // A throwing job counts as a failure, just like an unexpected result.
    jobs.emplace_back([]() -> ErrorOr<int> { throw std::runtime_error("broke down"); });
    jobs.emplace_back([] { return ErrorOr<int>(std::unexpected("timed out")); });
    // A generous deadline: the race must end on the failures, not on the clock.
    auto const started = Deadline::Clock::now();
    EXPECT_EQ(first_success(std::move(jobs), Deadline::after(patience)), std::nullopt);
    // Ending well inside patience shows that the race stopped on the third failure rather than
    // waiting out the deadline.
    EXPECT_LT(Deadline::Clock::now() - started, patience);

    EXPECT_EQ(first_success(std::vector<RaceJob<int>> {}, Deadline::after(patience)), std::nullopt);
}

TEST(FirstSuccess, AnswersNothingWhenTheDeadlinePassesFirst)
{
    auto gate = std::make_shared<Countdown>(1);
    auto finished = std::make_shared<Countdown>(1);
    std::vector<RaceJob<int>> jobs;
    jobs.emplace_back([gate, finished]() -> ErrorOr<int> {
        gate->wait();
        finished->count_down();
        return 1;
    });
    // The only job waits at its gate, so the 20 ms deadline passes first. The gate is opened
    // afterwards so the job does not stay blocked.
    EXPECT_EQ(first_success(std::move(jobs), Deadline::after(20ms)), std::nullopt);
    gate->count_down();
    EXPECT_TRUE(finished->wait(Deadline::after(patience)));
}

}
}
