// Reply shapes of the API families, as the client's views read them.

#include "device_client.h"

#include <gtest/gtest.h>

namespace tarvelo::fake::testing {
namespace {

// Each test gets a fake loaded with demo_state and a client already signed in as demo before its
// body runs.
class FakeNasReplies : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test at once if sign-in fails, so no body runs against a client
    // without a session.
    void SetUp() override { ASSERT_EQ(device.login("demo", "demo")["success"], true); }
    static FakeNas::Options demo()
    {
        FakeNas::Options options;
        options.state = demo_state();
        return options;
    }
    // nas is declared before device, so it is built first and the client is given an already
    // constructed fake.
    FakeNas nas { demo() };
    DeviceClient device { nas };
};

TEST_F(FakeNasReplies, DeviceInformationLeavesOutWhatTheDeviceDoesNotKnow)
{
    auto data = device.api("SYNO.DSM.Info", "getinfo", {}, "2")["data"];
    EXPECT_EQ(data["model"], "DS923+");
    EXPECT_EQ(data["hostname"], "demo-nas");
    EXPECT_TRUE(data["version_string"].is_string());
    EXPECT_TRUE(data["uptime"].is_number_integer());
    EXPECT_TRUE(data["temperature"].is_number_integer());

    // with_state hands the test the fake's live state; resetting the optional fields makes the
    // next reply drop those keys instead of sending them empty, while the set version appears.
    nas.with_state([](NasState& state) {
        state.system.device.version_string.reset();
        state.system.device.hostname.reset();
        state.system.device.version = "7.2.1";
    });
    data = device.api("SYNO.DSM.Info", "getinfo", {}, "2")["data"];
    EXPECT_FALSE(data.contains("version_string"));
    EXPECT_FALSE(data.contains("hostname"));
    EXPECT_EQ(data["version"], "7.2.1");
}

TEST_F(FakeNasReplies, UtilizationListsTheTotalFirstAndMovesBetweenReads)
{
    auto first = device.api("SYNO.Core.System.Utilization", "get")["data"];
    auto network = first["network"];
    ASSERT_TRUE(network.is_array());
    ASSERT_EQ(network.size(), 3u);
    EXPECT_EQ(network[0]["device"], "total");
    // The total entry comes first and equals the sum of the two interfaces, for rx and tx alike.
    EXPECT_EQ(network[0]["rx"].get<std::int64_t>(), network[1]["rx"].get<std::int64_t>() + network[2]["rx"].get<std::int64_t>());
    EXPECT_EQ(network[0]["tx"].get<std::int64_t>(), network[1]["tx"].get<std::int64_t>() + network[2]["tx"].get<std::int64_t>());

    ASSERT_TRUE(first["disk"].is_object());
    EXPECT_EQ(first["disk"]["disk"].size(), 4u);
    EXPECT_EQ(first["disk"]["total"]["device"], "total");

    auto memory = first["memory"];
    // 8'388'608 KiB is 8 × 1024 × 1024 KiB, that is 8 GiB.
    EXPECT_EQ(memory["memory_size"], 8'388'608); // KiB
    EXPECT_TRUE(memory.contains("avail_swap"));
    EXPECT_TRUE(memory.contains("total_swap"));
    // Swap is reported as available and total only; no used figure is sent.
    EXPECT_FALSE(memory.contains("used_swap"));
    EXPECT_TRUE(first["cpu"]["user_load"].is_number_integer());

    bool moved = false;
    // A single further read could repeat the values by chance, so up to five reads are tried and
    // the loop stops at the first change.
    for (int i = 0; i < 5 && !moved; ++i) {
        auto next = device.api("SYNO.Core.System.Utilization", "get")["data"];
        moved = next["cpu"] != first["cpu"] || next["network"] != first["network"];
    }
    EXPECT_TRUE(moved);

    // With live switched off the figures freeze: two reads in a row give equal cpu and network
    // parts.
    nas.with_state([](NasState& state) { state.system.utilization.live = false; });
    auto still = device.api("SYNO.Core.System.Utilization", "get")["data"];
    auto again = device.api("SYNO.Core.System.Utilization", "get")["data"];
    EXPECT_EQ(still["cpu"], again["cpu"]);
    EXPECT_EQ(still["network"], again["network"]);
}

TEST_F(FakeNasReplies, StorageSizesAreTexts)
{
    auto data = device.api("SYNO.Storage.CGI.Storage", "load_info")["data"];
    ASSERT_EQ(data["volumes"].size(), 2u);
    auto volume = data["volumes"][0];
    EXPECT_EQ(volume["id"], "volume_1");
    EXPECT_EQ(volume["vol_path"], "/volume1");
    // Volume and disk sizes come as strings, while the disk temperature stays an integer.
    EXPECT_TRUE(volume["size"]["total"].is_string());
    EXPECT_TRUE(volume["size"]["used"].is_string());
    EXPECT_EQ(data["disks"].size(), 4u);
    EXPECT_TRUE(data["disks"][0]["size_total"].is_string());
    EXPECT_TRUE(data["disks"][0]["temp"].is_number_integer());
    // The pool's pool_child list names the volume by its id, tying pool and volume together.
    EXPECT_EQ(data["storagePools"][0]["pool_child"][0]["id"], "volume_1");
}

TEST_F(FakeNasReplies, PackagesCarryTheirStatus)
{
    auto data = device.api("SYNO.Core.Package", "list", {}, "2")["data"];
    // total matches the number of packages listed, so this call returns the whole list in one
    // page.
    ASSERT_EQ(data["packages"].size(), data["total"].get<std::size_t>());
    auto audio = std::ranges::find_if(data["packages"], [](Json const& p) { return p["id"] == "AudioStation"; });
    ASSERT_NE(audio, data["packages"].end());
    EXPECT_EQ((*audio)["additional"]["status"], "stop");
    EXPECT_TRUE((*audio)["version"].is_string());
}

TEST_F(FakeNasReplies, LogsPageAndFilter)
{
    auto all = device.api("SYNO.Core.SyslogClient.Log", "list", { { "offset", "0" }, { "limit", "100" }, { "logtype", "general" } })["data"];
    std::size_t count = 0;
    // The expected count is read from the state rather than written out, so the checks follow any
    // change to demo_state.
    nas.with_state([&](NasState& state) { count = state.system.logs.size(); });
    EXPECT_EQ(all["total"], count);
    EXPECT_EQ(all["items"].size(), count);
    // Every log falls into exactly one of the error, warning and info counts.
    EXPECT_EQ(all["errorCount"].get<int>() + all["warnCount"].get<int>() + all["infoCount"].get<int>(), static_cast<int>(count));

    // Offset 2 with limit 3 yields three items, starting at the third item of the full list, while
    // total still counts every log, not the page.
    auto page = device.api("SYNO.Core.SyslogClient.Log", "list", { { "offset", "2" }, { "limit", "3" } })["data"];
    ASSERT_EQ(page["items"].size(), 3u);
    EXPECT_EQ(page["items"][0], all["items"][2]);
    EXPECT_EQ(page["total"], count);

    // The filter is sent as connection in lower case, but each item names its type Connection.
    auto connection = device.api("SYNO.Core.SyslogClient.Log", "list", { { "logtype", "connection" } })["data"];
    ASSERT_GT(connection["items"].size(), 0u);
    for (auto const& item : connection["items"])
        EXPECT_EQ(item["logtype"], "Connection");
    // A limit of 0 yields an empty page rather than meaning no limit.
    EXPECT_EQ(device.api("SYNO.Core.SyslogClient.Log", "list", { { "limit", "0" } })["data"]["items"].size(), 0u);

    auto status = device.api("SYNO.Core.SyslogClient.Status", "cnt_get")["data"];
    EXPECT_EQ(status["total"], count);
    auto latest = device.api("SYNO.Core.SyslogClient.Status", "latestlog_get")["data"]["logs"];
    // latestlog_get returns all logs, the same count as cnt_get.
    ASSERT_EQ(latest.size(), count);
    EXPECT_EQ(latest[0]["ldate"], "2026-12-15");
    EXPECT_EQ(latest[0]["ltime"], "09:12:44");
}

TEST_F(FakeNasReplies, ConnectionsPage)
{
    // Offset 1 of three connections leaves two items, while total still reports 3.
    auto data = device.api("SYNO.Core.CurrentConnection", "list", { { "offset", "1" }, { "limit", "50" } })["data"];
    EXPECT_EQ(data["total"], 3);
    ASSERT_EQ(data["items"].size(), 2u);
    EXPECT_EQ(data["items"][0]["type"], "SMB");
    // systime is a text that ends with a newline.
    EXPECT_TRUE(data["systime"].get<std::string>().ends_with("\n"));
}

TEST_F(FakeNasReplies, CompoundRunsEachEntryOnTheSameSession)
{
    Json compound = Json::array({
        { { "api", "SYNO.DSM.Info" }, { "method", "getinfo" }, { "version", 2 } },
        { { "api", "SYNO.Core.Package" }, { "method", "list" }, { "version", "2" }, { "limit", 1 } },
        { { "api", "SYNO.Not.There" }, { "method", "get" }, { "version", 1 } },
    });
    // The version is sent once as a number and once as a string, and the package entry carries its
    // own limit of 1. With stop_when_error false, the failing third entry yields its own error 102
    // and has_fail while the batch as a whole succeeds.
    auto reply = device.api("SYNO.Entry.Request", "request", { { "stop_when_error", "false" }, { "compound", compound.dump() } });
    ASSERT_EQ(reply["success"], true) << reply;
    auto data = reply["data"];
    EXPECT_EQ(data["has_fail"], true);
    ASSERT_EQ(data["result"].size(), 3u);
    EXPECT_EQ(data["result"][0]["api"], "SYNO.DSM.Info");
    EXPECT_EQ(data["result"][0]["version"], 2);
    EXPECT_EQ(data["result"][0]["data"]["model"], "DS923+");
    EXPECT_EQ(data["result"][1]["data"]["packages"].size(), 1u);
    EXPECT_EQ(data["result"][2]["success"], false);
    EXPECT_EQ(data["result"][2]["error"]["code"], 102);
    // An unknown API inside a batch is as loud as one sent alone.
    EXPECT_EQ(nas.unhandled_requests().size(), 1u);

    DeviceClient stranger(nas);
    // A client without a session is refused the whole batch with 119 instead of per entry.
    EXPECT_EQ(error_code_of(stranger.api("SYNO.Entry.Request", "request", { { "compound", compound.dump() } })), 119);
}

TEST_F(FakeNasReplies, ApiInfoAnswersTheAskedApis)
{
    // The query list is comma-separated and SYNO.Core. ends with a dot, yet SYNO.Core.Package is
    // answered while SYNO.DSM.Info, not asked for, is left out.
    auto data = device.call("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" }, { "query", "SYNO.API.Auth,SYNO.Core." } })["data"];
    EXPECT_EQ(data["SYNO.API.Auth"]["maxVersion"], 7);
    EXPECT_TRUE(data.contains("SYNO.Core.Package"));
    EXPECT_FALSE(data.contains("SYNO.DSM.Info"));
    // all answers every API, including SYNO.API.Info itself with its path query.cgi.
    auto all = device.call("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" }, { "query", "all" } })["data"];
    EXPECT_EQ(all["SYNO.API.Info"]["path"], "query.cgi");
}

}
}
