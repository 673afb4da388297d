// `nas_discover` as the programs run it: outside the window app it scans only the
// fixture named by TARVELO_DISCOVERY_FIXTURE, and refuses without one.

#include "discovery/discovery.h"
#include "discovery/fixture.h"
#include "discovery/texts.h"
#include "discovery_device.h"
#include "fake_nas/host_process.h"
#include "command/app_state.h"
#include "support/commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarvelo::discovery {
namespace {

using testing_support::command;

// For the object's lifetime, puts the given JSON in a new temporary file and points the
// process-wide fixture variable at it. The destructor unsets the variable and deletes the file, so
// only one of these may exist at a time.
class FixtureFile {
public:
    explicit FixtureFile(std::string const& contents)
    {
        // mkstemp writes the created name into pattern in place. The descriptor is closed at once
        // because the contents are then written through an ofstream by name.
        char pattern[] = "/tmp/tarvelo-discovery-XXXXXX";
        int const descriptor = ::mkstemp(pattern);
        EXPECT_GE(descriptor, 0);
        ::close(descriptor);
        m_path = pattern;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any command reads it.
        std::ofstream(m_path) << contents;
        ::setenv(texts::fixture_variable, m_path.c_str(), 1);
    }
    ~FixtureFile()
    {
        ::unsetenv(texts::fixture_variable);
        std::filesystem::remove(m_path);
    }
    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

TEST(DiscoveryFixture, ReadsAddressesPrefixesAndPorts)
{
    auto const setup = parse_discovery_fixture(
        R"({"own":["127.61.20.1","8.8.8.8"],"neighbours":["127.61.21.7"],"private":["127.61.0.0/16"],"https_port":15001,"request_timeout_ms":9000})");
    ASSERT_TRUE(setup) << setup.error();
    EXPECT_EQ(setup->sources.own_addresses().size(), 2u); // the engine drops what is not private
    EXPECT_EQ(setup->sources.neighbour_addresses().at(0).to_string(), "127.61.21.7");
    EXPECT_TRUE(setup->sources.private_networks.contains(parse_ipv4("127.61.9.9").value()));
    EXPECT_FALSE(setup->sources.private_networks.contains(parse_ipv4("192.168.1.1").value()));
    EXPECT_EQ(setup->options.https_port, 15001);
    EXPECT_EQ(setup->options.http_port, 5000);
    EXPECT_EQ(setup->options.request_timeout, std::chrono::milliseconds(9000));
    EXPECT_EQ(setup->options.connect_timeout, DiscoveryOptions {}.connect_timeout);
    EXPECT_EQ(setup->options.probe_limit, 48u);

    // Each refused text must give exactly this error. Missing `own` is reported before missing
    // `private`, and both time-outs must lie between 1 and 600000 milliseconds.
    struct Case {
        char const* json;
        char const* reason;
    } const refused[] = {
        { "[]", "not a JSON object" },
        { "{\"own\":", "not a JSON object" },
        { R"({"private":["127.0.0.0/8"]})", "`own` is missing" },
        { R"({"own":["127.0.0.1"]})", "`private` is missing" },
        { R"({"own":"127.0.0.1","private":[]})", "`own` is not a list of texts" },
        { R"({"own":["localhost"],"private":[]})", "`own` holds localhost, which is not an IPv4 address" },
        { R"({"own":[],"neighbours":[7],"private":[]})", "`neighbours` is not a list of texts" },
        { R"({"own":[],"private":["127.0.0.0"]})", "not a network prefix a.b.c.d/n: 127.0.0.0" },
        { R"({"own":[],"private":[],"http_port":70000})", "`http_port` is not a port number" },
        { R"({"own":[],"private":[],"https_port":"5001"})", "`https_port` is not a port number" },
        { R"({"own":[],"private":[],"request_timeout_ms":0})", "`request_timeout_ms` is not a time in milliseconds (1 to 600000)" },
        { R"({"own":[],"private":[],"connect_timeout_ms":-5})", "`connect_timeout_ms` is not a time in milliseconds (1 to 600000)" },
    };
    // ASSERT_FALSE ends the test at the first text that is wrongly accepted, because error() would
    // be meaningless on a success.
    for (auto const& c : refused) {
        auto const outcome = parse_discovery_fixture(c.json);
        ASSERT_FALSE(outcome) << c.json;
        EXPECT_EQ(outcome.error(), c.reason) << c.json;
    }
}

TEST(DiscoveryCommand, WithoutAFixtureRefusesAndScansNothing)
{
    ::unsetenv(texts::fixture_variable);
    AppState state;
    // command looks up the named handler, which is then called with the arguments and the app
    // state.
    auto const outcome = command("nas_discover")(Json::object(), state);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), texts::no_fixture);

    ::setenv(texts::fixture_variable, "/nonexistent/fixture.json", 1);
    // The variable is set only for this call and unset right after, so later tests start without a
    // fixture.
    auto const missing = command("nas_discover")(Json::object(), state);
    ::unsetenv(texts::fixture_variable);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Discovery fixture /nonexistent/fixture.json is unusable: cannot be read");
}

TEST(DiscoveryCommand, AnswersTheReplyRecordForTheFixturesAddresses)
{
    // The default query reply makes this host a device. Its info reply names it through hostname
    // only, so "vault" must become the listed name.
    testing::DiscoveryDevice device({ .address = "127.61.30.5", .info = testing::CannedReply { 200, R"({"hostname":"vault"})" } });
    FixtureFile fixture(R"({"own":["127.61.30.1"],"private":["127.61.30.0/24"],"connect_timeout_ms":20000,"request_timeout_ms":20000})");

    AppState state;
    // The arguments are not read: an unrelated key leaves the outcome unchanged.
    auto const outcome = command("nas_discover")(Json { { "ignored", true } }, state);
    ASSERT_TRUE(outcome) << outcome.error();
    // Checked only up to elapsed_ms, whose value differs from run to run.
    auto const text = outcome->dump();
    // Declared field order, not ascending key order.
    EXPECT_TRUE(text.starts_with(R"({"devices":[{"host":"127.61.30.5","port":5001,"protocol":"https","address":"https://127.61.30.5:5001","name":"vault","model":null,"dsm_version":null}],"scanned_subnets":["127.61.30.0/24"],"elapsed_ms":)"))
        << text;
    EXPECT_EQ(outcome->json()["elapsed_ms"].type(), Json::value_t::number_unsigned);
}

TEST(DiscoveryCommand, TheAppsSystemSourcesGiveWayToAFixture)
{
    testing::DiscoveryDevice device({ .address = "127.61.32.9" });
    FixtureFile fixture(R"({"own":["127.61.32.1"],"private":["127.61.32.0/24"],"connect_timeout_ms":20000,"request_timeout_ms":20000})");
    AppState state;
    // Even with the app set to use its system sources, the fixture variable decides what is
    // scanned, so the one fixture device is found.
    state.discovery_source = DiscoverySource::System;
    auto const outcome = command("nas_discover")(Json::object(), state);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->json()["devices"].size(), 1u);
}

TEST(DiscoveryCommand, TarveloHostScansTheFixture)
{
    testing::DiscoveryDevice device({ .address = "127.61.31.200", .serve_https = false });
    FixtureFile fixture(R"({"own":["127.61.31.1"],"private":["127.61.31.0/24"],"connect_timeout_ms":20000,"request_timeout_ms":20000})");

    // Sends one request line to the host program's standard input and discards its error output.
    // The child inherits the environment, so it sees the fixture variable that FixtureFile set.
    std::string const command = std::string(R"(echo '{"id":1,"cmd":"nas_discover","args":{}}' | )") + testing_host::host_beside_this_program() + " 2>/dev/null";
    std::FILE* host = ::popen(command.c_str(), "r");
    ASSERT_TRUE(host);
    std::string output;
    char buffer[4096];
    // fread returns 0 at end of output, which ends the loop.
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, host))
        output.append(buffer, count);
    // pclose gives the child's wait status, so 0 means the host exited normally with code 0.
    EXPECT_EQ(::pclose(host), 0);

    // With exceptions off, unparsable output becomes a value that is not an object, so the next
    // assertion fails and prints the output.
    auto const answer = Json::parse(output, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << output;
    ASSERT_TRUE(answer.contains("ok")) << output;
    auto const& devices = answer["ok"]["devices"];
    ASSERT_EQ(devices.size(), 1u) << output;
    // The device serves HTTP only, so it is listed on port 5000. "archive" comes from the default
    // info reply's server_name.
    EXPECT_EQ(devices[0]["address"], "http://127.61.31.200:5000");
    EXPECT_EQ(devices[0]["name"], "archive");
}

}
}
