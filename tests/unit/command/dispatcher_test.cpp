#include "platform/countdown.h"
#include "command/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;
using Outcome = std::expected<std::string, std::string>;

constexpr auto patience = 30s;

// One call's answer, as the test waits for it.
class Answer {
public:
    Responder responder()
    {
        return [this](Outcome outcome) {
            std::lock_guard lock(m_mutex);
            m_outcomes.push_back(std::move(outcome));
            m_thread = std::this_thread::get_id();
            m_arrived.count_down();
        };
    }
    bool arrived() const { return m_arrived.remaining() == 0; }
    Outcome wait()
    {
        EXPECT_TRUE(m_arrived.wait(Deadline::after(patience))) << "the call was never answered";
        std::lock_guard lock(m_mutex);
        return m_outcomes.empty() ? std::unexpected(std::string("<no answer>")) : m_outcomes.front();
    }
    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_outcomes.size();
    }
    std::thread::id thread()
    {
        std::lock_guard lock(m_mutex);
        return m_thread;
    }

private:
    std::mutex m_mutex;
    std::vector<Outcome> m_outcomes;
    std::thread::id m_thread;
    Countdown m_arrived { 1 };
};

CommandResult answer_null(Call const&) { return Value(nullptr); }

// The table the tests dispatch to; the real one belongs to the subsystems.
struct TestCommands {
    std::shared_ptr<Countdown> gate = std::make_shared<Countdown>(1);
    std::shared_ptr<std::thread::id> body_thread = std::make_shared<std::thread::id>();

    CommandList table() const
    {
        auto gate = this->gate;
        auto body_thread = this->body_thread;
        return {
            { "secure_save", RunMode::Inline, answer_null },
            { "user_get", RunMode::Task, answer_null },
            { "share_permissions_by_user", RunMode::Task, answer_null },
            { "echo", RunMode::Task, [](Call const& call) -> CommandResult { return Value(call.args); } },
            { "inline_echo", RunMode::Inline, [](Call const& call) -> CommandResult { return Value(call.args); } },
            { "ordered", RunMode::Task,
                [](Call const&) -> CommandResult {
                    Json object = Json::object();
                    object["b"] = 3;
                    object["\xc3\xa9"] = 4;
                    object["a"] = 2;
                    object["Z"] = 1;
                    return Value(object);
                } },
            { "raw_record", RunMode::Task,
                [](Call const&) -> CommandResult { return Value::raw(R"({"success":true,"error":null,"host":"h"})"); } },
            { "fails", RunMode::Task, [](Call const&) -> CommandResult { return std::unexpected("Not connected"); } },
            { "throws", RunMode::Task, [](Call const&) -> CommandResult { throw std::runtime_error("boom"); } },
            { "throws_other", RunMode::Task, [](Call const&) -> CommandResult { throw 42; } },
            { "inline_throws", RunMode::Inline, [](Call const&) -> CommandResult { throw std::logic_error("bad state"); } },
            { "bad_text", RunMode::Task, [](Call const&) -> CommandResult { return Value(Json("\xff\xfe")); } },
            { "gated", RunMode::Task,
                [gate, body_thread](Call const&) -> CommandResult {
                    *body_thread = std::this_thread::get_id();
                    gate->wait();
                    return Value("opened");
                } },
        };
    }
};

class DispatcherTest : public testing::Test {
protected:
    TestCommands commands;
    Dispatcher dispatcher { AppState {}, commands.table() };
};

TEST_F(DispatcherTest, NamesMatchExactlyByteForByte)
{
    struct Case {
        std::string_view name;
        bool handled;
    };
    Case const cases[] = {
        { "secure_save", true },
        { "secure_Save", false },
        { "SECURE_SAVE", false },
        { "secure_save ", false },
        { " secure_save", false },
        { "secure_sav", false },
        { "secure_saves", false },
        { std::string_view("secure_save\0", 12), false },
        { "", false },
        { "user_get", true },
        { "user_ge", false },
        { "share_permissions_by_user", true },
        { "share_permissions_by_use", false },
        { "share_permissions_by_user_", false },
        { "plugin:window|close", false },
    };
    for (auto const& test_case : cases) {
        Answer answer;
        bool const handled = dispatcher.handle(test_case.name, Json::object(), answer.responder());
        EXPECT_EQ(handled, test_case.handled) << "name \"" << test_case.name << "\"";
        if (handled)
            EXPECT_TRUE(answer.wait().has_value()) << test_case.name;
        else
            EXPECT_EQ(answer.count(), 0u) << "an unhandled call must not be answered: " << test_case.name;
    }
    EXPECT_EQ(command_not_found_text("secure_Save"), "Command secure_Save not found");
    EXPECT_EQ(command_not_found_text("secure_save "), "Command secure_save  not found");
}

TEST_F(DispatcherTest, InlineCommandsAnswerOnTheCallingThreadBeforeHandleReturns)
{
    Answer answer;
    ASSERT_TRUE(dispatcher.handle("inline_echo", Json { { "key", "k" } }, answer.responder()));
    EXPECT_TRUE(answer.arrived());
    EXPECT_EQ(answer.thread(), std::this_thread::get_id());
    EXPECT_EQ(answer.wait(), Outcome(R"({"key":"k"})"));
}

TEST_F(DispatcherTest, TaskCommandsRunOnThePoolAndHandleDoesNotWait)
{
    Answer answer;
    // The body stays blocked until the gate opens, so handle returning proves it
    // did not wait for the task.
    ASSERT_TRUE(dispatcher.handle("gated", Json::object(), answer.responder()));
    EXPECT_FALSE(answer.arrived());
    commands.gate->count_down();
    EXPECT_EQ(answer.wait(), Outcome(R"("opened")"));
    EXPECT_NE(*commands.body_thread, std::this_thread::get_id());
    EXPECT_NE(answer.thread(), std::this_thread::get_id());
}

TEST_F(DispatcherTest, ResultsCrossAsJsonTextOrErrorText)
{
    struct Case {
        std::string_view name;
        Json args;
        Outcome expected;
    };
    Case const cases[] = {
        // Members in ascending byte order, whatever order the body built them in.
        { "ordered", Json::object(), Outcome(R"({"Z":1,"a":2,"b":3,"é":4})") },
        // Typed records keep their own order.
        { "raw_record", Json::object(), Outcome(R"({"success":true,"error":null,"host":"h"})") },
        { "echo", Json { { "request", { { "folder_path", "/home" } } } }, Outcome(R"({"request":{"folder_path":"/home"}})") },
        { "user_get", Json::object(), Outcome("null") },
        { "fails", Json::object(), std::unexpected("Not connected") },
        { "throws", Json::object(), std::unexpected("Internal error in command throws: boom") },
        { "throws_other", Json::object(), std::unexpected("Internal error in command throws_other: unknown fault") },
    };
    for (auto const& test_case : cases) {
        Answer answer;
        ASSERT_TRUE(dispatcher.handle(test_case.name, test_case.args, answer.responder()));
        EXPECT_EQ(answer.wait(), test_case.expected) << test_case.name;
        EXPECT_EQ(answer.count(), 1u) << test_case.name;
    }
}

TEST_F(DispatcherTest, AFaultRejectsOnlyItsOwnCall)
{
    constexpr int rounds = 20;
    std::vector<std::unique_ptr<Answer>> faulty, healthy;
    for (int i = 0; i < rounds; ++i) {
        faulty.push_back(std::make_unique<Answer>());
        healthy.push_back(std::make_unique<Answer>());
        ASSERT_TRUE(dispatcher.handle(i % 2 ? "throws" : "throws_other", Json::object(), faulty.back()->responder()));
        ASSERT_TRUE(dispatcher.handle("echo", Json { { "n", i } }, healthy.back()->responder()));
    }
    for (int i = 0; i < rounds; ++i) {
        auto const fault = faulty[i]->wait();
        ASSERT_FALSE(fault.has_value());
        EXPECT_TRUE(fault.error().starts_with("Internal error in command throws")) << fault.error();
        EXPECT_EQ(healthy[i]->wait(), Outcome("{\"n\":" + std::to_string(i) + "}"));
    }

    // An inline fault is answered before handle returns, too.
    Answer inline_fault;
    EXPECT_TRUE(dispatcher.handle("inline_throws", Json::object(), inline_fault.responder()));
    EXPECT_TRUE(inline_fault.arrived());
    EXPECT_EQ(inline_fault.wait(), Outcome(std::unexpected("Internal error in command inline_throws: bad state")));

    // A value that cannot be written as JSON text (invalid UTF-8) is a fault as well.
    Answer unwritable;
    ASSERT_TRUE(dispatcher.handle("bad_text", Json::object(), unwritable.responder()));
    auto const outcome = unwritable.wait();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(outcome.error().starts_with("Internal error in command bad_text: ")) << outcome.error();
}

TEST_F(DispatcherTest, AThrowingResponderIsNotAnsweredTwice)
{
    int calls = 0;
    auto const throwing = [&](Outcome) {
        ++calls;
        throw std::runtime_error("web view gone");
    };
    EXPECT_TRUE(dispatcher.handle("inline_echo", Json::object(), throwing));
    EXPECT_TRUE(dispatcher.handle("inline_throws", Json::object(), throwing));
    EXPECT_EQ(calls, 2);
}

TEST_F(DispatcherTest, ManyConcurrentCallsEachGetTheirOwnAnswerOnce)
{
    constexpr int call_count = 300;
    std::mutex mutex;
    std::map<int, std::vector<std::string>> answers;
    Countdown all_answered(call_count);
    for (int id = 0; id < call_count; ++id) {
        ASSERT_TRUE(dispatcher.handle("echo", Json { { "id", id } }, [&, id](Outcome outcome) {
            {
                std::lock_guard lock(mutex);
                answers[id].push_back(outcome.value_or("error"));
            }
            all_answered.count_down();
        }));
    }
    ASSERT_TRUE(all_answered.wait(Deadline::after(patience)));
    std::lock_guard lock(mutex);
    ASSERT_EQ(answers.size(), std::size_t(call_count));
    for (auto const& [id, texts] : answers)
        EXPECT_EQ(texts, std::vector<std::string> { "{\"id\":" + std::to_string(id) + "}" });
}

TEST(Dispatcher, ATaskOutlivesItsDispatcher)
{
    TestCommands commands;
    Answer answer;
    {
        Dispatcher dispatcher(AppState {}, commands.table());
        ASSERT_TRUE(dispatcher.handle("gated", Json::object(), answer.responder()));
    }
    commands.gate->count_down();
    EXPECT_EQ(answer.wait(), Outcome(R"("opened")"));
}

// Commands that use the device hold the session lock for their whole exchange, so
// two of them called at once run one after the other, in the order they asked.
TEST(Dispatcher, CallsThatHoldTheSessionLockRunOneAtATimeInOrder)
{
    struct Journal {
        std::mutex mutex;
        std::vector<std::string> events;
        void add(std::string event)
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
    };
    auto journal = std::make_shared<Journal>();
    auto first_may_end = std::make_shared<Countdown>(1);
    auto first_holds = std::make_shared<Countdown>(1);

    CommandList const table = {
        { "nas_get_system_info", RunMode::Task,
            [=](Call const& call) -> CommandResult {
                auto const label = call.args.at("label").get<std::string>();
                auto session = call.state.session->lock();
                if (!session->has_value())
                    return std::unexpected("Not connected");
                journal->add(label + " begins");
                if (label == "first") {
                    first_holds->count_down();
                    first_may_end->wait();
                }
                journal->add(label + " ends");
                return Value(Json { { "host", (*session)->host }, { "label", label } });
            } },
    };
    AppState state;
    Dispatcher dispatcher(state, table);

    Answer not_connected;
    ASSERT_TRUE(dispatcher.handle("nas_get_system_info", Json { { "label", "none" } }, not_connected.responder()));
    EXPECT_EQ(not_connected.wait(), Outcome(std::unexpected("Not connected")));

    SynologyApi api;
    api.host = "127.0.0.1";
    state.session->store(api);

    Answer first, second;
    ASSERT_TRUE(dispatcher.handle("nas_get_system_info", Json { { "label", "first" } }, first.responder()));
    ASSERT_TRUE(first_holds->wait(Deadline::after(patience)));
    ASSERT_TRUE(dispatcher.handle("nas_get_system_info", Json { { "label", "second" } }, second.responder()));
    // The second call is queued on the session lock behind the first.
    ASSERT_TRUE(state.session->wait_for_queue_length_at_least(2, Deadline::after(patience)));
    EXPECT_FALSE(second.arrived());

    first_may_end->count_down();
    EXPECT_EQ(first.wait(), Outcome(R"({"host":"127.0.0.1","label":"first"})"));
    EXPECT_EQ(second.wait(), Outcome(R"({"host":"127.0.0.1","label":"second"})"));
    std::lock_guard lock(journal->mutex);
    EXPECT_EQ(journal->events, (std::vector<std::string> { "first begins", "first ends", "second begins", "second ends" }));
}

}
}
