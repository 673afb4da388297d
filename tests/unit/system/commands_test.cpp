// The system, log and connection commands against the fake device.

#include "system/requests.h"
#include "support/patience.h"
#include "support/signed_in_device.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <future>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;
using testing_support::signed_in_session;

using Body = testing_support::CommandByName;
using testing_support::command;

using Signed = testing_support::SignedInDevice;

// With no stored session, each command rejects with "Not connected", and the fake device records
// no request at all.
TEST(SystemCommands, AnswerNotConnectedWithoutSendingAnything)
{
    fake::FakeNas nas;
    AppState state;
    std::pair<char const*, Body> const commands[] = {
        { "nas_get_system_info", command("nas_get_system_info") },
        { "nas_get_logs", command("nas_get_logs") },
        { "nas_get_log_status", command("nas_get_log_status") },
        { "nas_get_latest_logs", command("nas_get_latest_logs") },
        { "nas_get_connections", command("nas_get_connections") },
    };
    for (auto const& [name, body] : commands) {
        auto result = body(Json::object(), state);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), "Not connected") << name;
        // A queue length of zero after the early exit shows that the command gave the session lock
        // back.
        EXPECT_EQ(state.session->queue_length(), 0u) << name << " released the lock";
    }
    EXPECT_TRUE(nas.requests().empty());
}

// Argument checks come before any session lookup. Each bad case is rejected with the same "invalid
// args" prefix whether the caller is signed out or signed in.
TEST(SystemCommands, RejectBadArgumentsBeforeLookingForASession)
{
    struct Case {
        Body body;
        Json args;
        std::string key;
    };
    // The accepted cases elsewhere take offsets up to 4294967295, so 4294967296 is one past the
    // range. The value -1 is below it, and 1.5, "10" and true have the wrong type. logtype must be
    // a string, so 5 is refused.
    Case const cases[] = {
        { command("nas_get_logs"), { { "offset", -1 } }, "offset" },
        { command("nas_get_logs"), { { "offset", 4294967296ull } }, "offset" },
        { command("nas_get_logs"), { { "limit", 1.5 } }, "limit" },
        { command("nas_get_logs"), { { "limit", "10" } }, "limit" },
        { command("nas_get_logs"), { { "logtype", 5 } }, "logtype" },
        { command("nas_get_logs"), { { "offset", "x" }, { "logtype", 5 } }, "offset" }, // the first key read decides
        { command("nas_get_connections"), { { "offset", true } }, "offset" },
        { command("nas_get_connections"), { { "limit", -3 } }, "limit" },
    };
    Signed device;
    AppState signed_out;
    for (auto const& example : cases) {
        // Both states run every case, which shows that the rejection cannot depend on whether a
        // session exists.
        for (AppState* state : { &signed_out, &device.state }) {
            auto result = example.body(example.args, *state);
            ASSERT_FALSE(result) << example.args.dump();
            EXPECT_TRUE(result.error().starts_with("invalid args `" + example.key + "` for command `")) << result.error();
        }
    }
    EXPECT_TRUE(device.nas.requests().empty());
}

// Every numeric argument reaches the device as decimal text. Missing and null arguments both give
// the defaults: offset 0, limit 100 and logtype general for logs, and offset 0 with limit 50 for
// connections.
TEST(SystemCommands, SendTheirParametersAsText)
{
    struct Case {
        Body body;
        Json args;
        std::map<std::string, std::string> parameters; // beyond `_sid`
    };
    // An empty logtype leaves the parameter out rather than sending it empty. Unknown keys such as
    // extra are ignored, and log status sends no offset even when given 5.
    Case const cases[] = {
        { command("nas_get_logs"), Json::object(),
            { { "api", "SYNO.Core.SyslogClient.Log" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "100" }, { "logtype", "general" } } },
        { command("nas_get_logs"), { { "offset", nullptr }, { "limit", nullptr }, { "logtype", nullptr } },
            { { "api", "SYNO.Core.SyslogClient.Log" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "100" }, { "logtype", "general" } } },
        { command("nas_get_logs"), { { "offset", 0 }, { "limit", 200 }, { "logtype", "" } },
            { { "api", "SYNO.Core.SyslogClient.Log" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "200" } } },
        { command("nas_get_logs"), { { "offset", 4294967295u }, { "limit", 0 }, { "logtype", "connection & more" }, { "extra", "ignored" } },
            { { "api", "SYNO.Core.SyslogClient.Log" }, { "version", "1" }, { "method", "list" }, { "offset", "4294967295" }, { "limit", "0" }, { "logtype", "connection & more" } } },
        { command("nas_get_log_status"), { { "offset", 5 } },
            { { "api", "SYNO.Core.SyslogClient.Status" }, { "version", "1" }, { "method", "cnt_get" } } },
        { command("nas_get_latest_logs"), Json::object(),
            { { "api", "SYNO.Core.SyslogClient.Status" }, { "version", "1" }, { "method", "latestlog_get" } } },
        { command("nas_get_connections"), Json::object(),
            { { "api", "SYNO.Core.CurrentConnection" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "50" } } },
        { command("nas_get_connections"), { { "offset", 7 }, { "limit", 3 } },
            { { "api", "SYNO.Core.CurrentConnection" }, { "version", "1" }, { "method", "list" }, { "offset", "7" }, { "limit", "3" } } },
    };
    Signed device;
    for (auto const& example : cases) {
        // The request log is cleared for each case, so exactly one GET to entry.cgi must come from
        // each command.
        device.nas.clear_requests();
        auto result = example.body(example.args, device.state);
        ASSERT_TRUE(result) << result.error();
        auto sent = device.nas.requests();
        ASSERT_EQ(sent.size(), 1u) << example.args.dump();
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].script, "entry.cgi");
        auto expected = example.parameters;
        // The session id from sign-in is added to every query, and the token header must also be
        // present.
        expected["_sid"] = device.sid;
        EXPECT_EQ(sent[0].query, expected) << example.args.dump();
        EXPECT_FALSE(sent[0].header("x-syno-token").empty());
    }
}

// The device's reply passes through unchanged, and a refusal with an error code still resolves.
// Only a failure to get or parse a reply becomes an error.
TEST(SystemCommands, PassTheReplyThroughAndFailWithTheClientsText)
{
    Signed device;
    std::pair<char const*, Body> const commands[] = {
        { "SYNO.Core.SyslogClient.Log", command("nas_get_logs") },
        { "SYNO.Core.SyslogClient.Status", command("nas_get_log_status") },
        { "SYNO.Core.SyslogClient.Status", command("nas_get_latest_logs") },
        { "SYNO.Core.CurrentConnection", command("nas_get_connections") },
    };
    for (auto const& [api, body] : commands) {
        auto result = body(Json::object(), device.state);
        ASSERT_TRUE(result) << api << ": " << result.error();
        auto reply = result->json();
        EXPECT_EQ(reply["success"], true) << api << ": " << reply.dump();
        EXPECT_TRUE(reply["data"].is_object()) << api;

        // With code 105 scripted, the device answers success false. The command still resolves,
        // carrying that reply.
        device.nas.script(fake::Fault::error(api, 105));
        auto refused = body(Json::object(), device.state);
        ASSERT_TRUE(refused) << "a refusal is a result";
        // The dump lists members in key order, so "error" comes before "success".
        EXPECT_EQ(refused->dump(), R"({"error":{"code":105},"success":false})");

        // A body that is not JSON fails with the parser's message after the prefix "JSON parse
        // error: ".
        device.nas.script(fake::Fault::not_json(api));
        auto html = body(Json::object(), device.state);
        ASSERT_FALSE(html);
        EXPECT_TRUE(html.error().starts_with("JSON parse error: ")) << html.error();
    }

    // The reply is the device's, members in key order.
    device.nas.handle("SYNO.Core.CurrentConnection", "list", [](fake::Call&) {
        // The reply comes back sorted by key: "from" before "who", and "data" before "success".
        return fake::ok({ { "total", 1 }, { "items", Json::array({ { { "who", "admin" }, { "from", "127.0.0.1" } } }) } });
    });
    auto connections = command("nas_get_connections")(Json::object(), device.state);
    ASSERT_TRUE(connections);
    EXPECT_EQ(connections->dump(), R"({"data":{"items":[{"from":"127.0.0.1","who":"admin"}],"total":1},"success":true})");

    // This swaps in a client aimed at a closed local port, so the next command fails with a
    // "Network error: " rejection.
    device.state.session->store(SynologyApi::create("127.0.0.1", fake::closed_port(), SynologyApi::Scheme::Https));
    auto unreachable = command("nas_get_logs")(Json::object(), device.state);
    ASSERT_FALSE(unreachable);
    EXPECT_TRUE(unreachable.error().starts_with("Network error: ")) << unreachable.error();
}

// The dump orders its four members by key (dsm, packages, storage, utilization). The reads
// themselves go out in the different order pinned below.
TEST(SystemInfo, GathersFourReadsInOrder)
{
    Signed device;
    auto result = command("nas_get_system_info")(Json::object(), device.state);
    ASSERT_TRUE(result);
    auto text = result->dump();
    auto reply = result->json();
    EXPECT_EQ(reply.size(), 4u);
    EXPECT_TRUE(text.starts_with(R"({"dsm":{)")) << text;
    EXPECT_LT(text.find(R"("packages":)"), text.find(R"("storage":)"));
    EXPECT_LT(text.find(R"("storage":)"), text.find(R"("utilization":)"));
    EXPECT_EQ(reply["dsm"]["model"], "DS923+");
    for (char const* member : { "dsm", "utilization", "storage", "packages" })
        EXPECT_FALSE(reply[member].is_null()) << member;

    std::vector<std::string> reads;
    for (auto const& request : device.nas.requests())
        reads.push_back(request.api() + " " + request.param("version") + " " + request.api_method());
    // Each entry is api, version and method. Device information and the package list both use
    // version 2.
    EXPECT_EQ(reads, (std::vector<std::string> { "SYNO.DSM.Info 2 getinfo", "SYNO.Core.System.Utilization 1 get", "SYNO.Storage.CGI.Storage 1 load_info", "SYNO.Core.Package 2 list" }));

    // Each member is the read's `data`, unchanged.
    auto packages = device.session().send(system::packages());
    ASSERT_TRUE(packages);
    EXPECT_EQ(reply["packages"], (*packages)["data"]);
}

// A fault on one read leaves only that read's member null. The other three are filled, and all
// four requests still go out.
TEST(SystemInfo, AFailedReadOnlyEmptiesItsOwnMember)
{
    struct Case {
        char const* name;
        fake::Fault fault;
        char const* empty_member;
    };
    // The cases cover a refusal, a non-JSON body, a dropped connection, a 500 status, a success
    // reply without data, and data that is an array rather than an object.
    Case const cases[] = {
        { "storage refused", fake::Fault::error("SYNO.Storage.CGI.Storage", 105), "storage" },
        { "device information not JSON", fake::Fault::not_json("SYNO.DSM.Info"), "dsm" },
        { "utilization connection dropped", fake::Fault::drop("SYNO.Core.System.Utilization"), "utilization" },
        { "packages as an error page", fake::Fault::http_status("SYNO.Core.Package", 500, R"({"success":false,"error":{"code":100}})"), "packages" },
        { "packages without data", fake::Fault::http_status("SYNO.Core.Package", 200, R"({"success":true})"), "packages" },
        { "utilization not an object", fake::Fault::http_status("SYNO.Core.System.Utilization", 200, R"([1,2])"), "utilization" },
    };
    for (auto const& example : cases) {
        Signed device;
        device.nas.script(example.fault);
        auto result = command("nas_get_system_info")(Json::object(), device.state);
        ASSERT_TRUE(result) << example.name;
        auto reply = result->json();
        for (char const* member : { "dsm", "utilization", "storage", "packages" }) {
            bool const should_be_empty = std::string(member) == example.empty_member;
            EXPECT_EQ(reply[member].is_null(), should_be_empty) << example.name << ": " << member;
        }
        EXPECT_EQ(device.nas.requests().size(), 4u) << example.name << ": the other reads still go out";
    }

    // Nothing answers: four nulls, and no error.
    AppState state;
    // With nothing answering, every read fails, yet the command resolves with four nulls instead
    // of an error.
    state.session->store(SynologyApi::create("127.0.0.1", fake::closed_port(), SynologyApi::Scheme::Https));
    auto unreachable = command("nas_get_system_info")(Json::object(), state);
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->dump(), R"({"dsm":null,"packages":null,"storage":null,"utilization":null})");
}

TEST(SystemInfo, HoldsTheSessionLockAcrossAllFourReads)
{
    Signed device;
    // The first read of the first call is slow; the second call must still wait for
    // the whole first exchange instead of slipping its reads in between.
    device.nas.script(fake::Fault::delayed("SYNO.DSM.Info", 300ms));
    auto first = std::async(std::launch::async, [&] { return command("nas_get_system_info")(Json::object(), device.state); });
    // eventually polls until the first call shows in the lock queue. Only then does the second
    // call start, so the two calls run in a fixed order.
    EXPECT_TRUE(eventually([&] { return device.state.session->queue_length() > 0; })) << "the first call never took the lock";
    auto second = std::async(std::launch::async, [&] { return command("nas_get_system_info")(Json::object(), device.state); });
    ASSERT_TRUE(first.get());
    ASSERT_TRUE(second.get());

    std::vector<std::string> apis;
    for (auto const& request : device.nas.requests())
        apis.push_back(request.api());
    std::vector<std::string> const one_call { "SYNO.DSM.Info", "SYNO.Core.System.Utilization", "SYNO.Storage.CGI.Storage", "SYNO.Core.Package" };
    std::vector<std::string> two_calls = one_call;
    two_calls.insert(two_calls.end(), one_call.begin(), one_call.end());
    // Eight requests in two unbroken runs of four show that the second call waited for the whole
    // first exchange.
    EXPECT_EQ(apis, two_calls);
}

}
}
