// Connection reuse of the session client, measured end to end.
//
// Spawns tarvelo-host (from beside this program, or $TARVELO_HOST_BIN), signs it in
// to an in-process fake device over HTTPS and sends 200 sequential
// nas_get_connections calls as JSON lines. The fake counts the TCP connections they
// open; their median round trip is set against the same request sent directly with
// libcurl over one kept-alive connection.
//
// Goals: at most 2 connections for the whole run, and a median within 1.2x of the
// direct one. Prints the figures; exits 1 when a goal is missed. Run it inside a
// network namespace of its own (tools/netns.sh).

#include "session/synology_api.h"
#include "signin/login.h"
#include "fake_nas/fake_nas.h"
#include "fake_nas/host_process.h"
#include "base/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tarvelo;
using Clock = std::chrono::steady_clock;

constexpr int calls_per_round = 200;
constexpr int rounds = 3;
constexpr double allowed_ratio = 1.2;
constexpr std::size_t allowed_connections = 2;

size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One libcurl handle, kept across requests, as the reference.
class DirectClient {
public:
    DirectClient()
        : m_easy(curl_easy_init())
    {
        curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &m_body);
    }
    ~DirectClient()
    {
        curl_slist_free_all(m_headers);
        curl_easy_cleanup(m_easy);
    }

    void set_token(std::string const& token)
    {
        m_headers = curl_slist_append(m_headers, ("X-SYNO-TOKEN: " + token).c_str());
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
    }

    Json get(std::string const& url)
    {
        m_body.clear();
        curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(m_easy) != CURLE_OK)
            return Json();
        return Json::parse(m_body, nullptr, false);
    }

private:
    CURL* m_easy;
    curl_slist* m_headers { nullptr };
    std::string m_body;
};

// Processor time this thread has used.
std::chrono::nanoseconds thread_processor_time()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Processor time every thread of process `pid` has used, from the scheduler's own
// count (nanoseconds, the first figure of each thread's schedstat).
std::chrono::nanoseconds process_processor_time(pid_t pid)
{
    std::chrono::nanoseconds total { 0 };
    std::error_code error;
    for (auto const& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long ran = 0;
        if (stat >> ran)
            total += std::chrono::nanoseconds(ran);
    }
    return total;
}

double per_call_microseconds(std::chrono::nanoseconds total, int calls)
{
    return std::chrono::duration<double, std::micro>(total).count() / calls;
}

double median_microseconds(std::vector<Clock::duration> samples)
{
    std::sort(samples.begin(), samples.end());
    auto middle = samples[samples.size() / 2];
    return std::chrono::duration<double, std::micro>(middle).count();
}

struct HostCalls {
    std::vector<Clock::duration> round_trips;
    std::chrono::nanoseconds host_processor { 0 };
};

// `calls_per_round` calls of `command` one after another, nothing in between.
HostCalls calls_in_a_row(testing_host::HostProcess& host, std::string const& command)
{
    HostCalls calls;
    auto const before = process_processor_time(host.pid());
    for (int call = 0; call < calls_per_round; ++call) {
        auto start = Clock::now();
        (void)host.call(command, Json::object());
        calls.round_trips.push_back(Clock::now() - start);
    }
    calls.host_processor = process_processor_time(host.pid()) - before;
    return calls;
}

bool is_envelope_success(Json const& reply)
{
    return reply.is_object() && reply.value("success", false) == true;
}

}

int main() // NOLINT(bugprone-exception-escape): a failed set-up ends the benchmark with its message
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    fake::FakeNas::Options options;
    options.serve_http = false;
    fake::FakeNas nas(options);
    std::string const address = "127.0.0.1:" + std::to_string(nas.https_port());

    // Through the host: one sign-in, then the calls.
    testing_host::HostProcess host({ .program = testing_host::host_beside_this_program() });
    if (host.start_error()) {
        std::fprintf(stderr, "%s\n", host.start_error()->c_str());
        return 2;
    }
    auto signed_in = host.call("nas_login",
        { { "request", { { "address", "https://" + address }, { "username", "admin" }, { "password", "admin-password" } } } });
    if (!signed_in.is_object() || !signed_in.contains("ok") || signed_in["ok"]["success"] != true) {
        std::fprintf(stderr, "sign-in through tarvelo-host failed: %s\n", signed_in.dump().c_str());
        return 2;
    }
    auto const connections_before = nas.connection_count();

    // Directly: its own session on the same device.
    DirectClient direct;
    auto login = direct.get(url::with_query("https://" + address + "/webapi/auth.cgi",
        std::map<std::string, std::string> { { "api", "SYNO.API.Auth" }, { "version", "7" }, { "method", "login" },
            { "account", "admin" }, { "passwd", "admin-password" }, { "session", "Core" }, { "format", "sid" },
            { "enable_syno_token", "yes" } }));
    if (!is_envelope_success(login)) {
        std::fprintf(stderr, "direct sign-in failed: %s\n", login.dump().c_str());
        return 2;
    }
    direct.set_token(login["data"]["synotoken"].get<std::string>());
    std::string const direct_url = url::with_query("https://" + address + "/webapi/entry.cgi",
        std::map<std::string, std::string> { { "api", "SYNO.Core.CurrentConnection" }, { "version", "1" }, { "method", "list" },
            { "offset", "0" }, { "limit", "50" }, { "_sid", login["data"]["sid"].get<std::string>() } });

    std::vector<Clock::duration> through_host;
    std::vector<Clock::duration> directly;
    std::size_t host_connections = 0;
    // Processor time of each side's client: the host process (its threads still
    // alive at the end; the pool's workers stay) plus this thread's share of a host
    // call (writing the line, reading the answer), against this thread's share of a
    // direct request (libcurl, the body parsed). The fake device's own time is the
    // same for both and not counted.
    std::chrono::nanoseconds caller_for_host { 0 };
    std::chrono::nanoseconds caller_direct { 0 };
    auto const host_time_before = process_processor_time(host.pid());
    // Host calls and direct requests alternate, so that both see the same load on
    // the machine.
    for (int round = 0; round < rounds; ++round) {
        std::size_t opened = 0;
        for (int call = 0; call < calls_per_round; ++call) {
            auto const before = nas.connection_count();
            auto processor_start = thread_processor_time();
            auto start = Clock::now();
            auto answer = host.call("nas_get_connections", Json::object());
            through_host.push_back(Clock::now() - start);
            caller_for_host += thread_processor_time() - processor_start;
            opened += nas.connection_count() - before;
            if (!answer.contains("ok") || !is_envelope_success(answer["ok"])) {
                std::fprintf(stderr, "call %d failed: %s\n", call, answer.dump().c_str());
                return 2;
            }

            processor_start = thread_processor_time();
            start = Clock::now();
            auto reply = direct.get(direct_url);
            directly.push_back(Clock::now() - start);
            caller_direct += thread_processor_time() - processor_start;
            if (!is_envelope_success(reply)) {
                std::fprintf(stderr, "direct request %d failed: %s\n", call, reply.dump().c_str());
                return 2;
            }
        }
        host_connections += opened;
    }
    auto const host_processor = process_processor_time(host.pid()) - host_time_before;
    constexpr int host_calls = rounds * calls_per_round;

    // The same calls back to back, with no direct request between them: the host's
    // threads no longer sleep while this process works.
    auto const back_to_back = calls_in_a_row(host, "nas_get_connections");

    // The host's own round trip: a call that sends nothing to the device.
    auto const host_only = calls_in_a_row(host, "get_proxy_port");

    // In process, without the host: the session client alone.
    auto session = SynologyApi::create("127.0.0.1", nas.https_port(), SynologyApi::Scheme::Https);
    (void)signin::sign_in_session(session, { "admin", "admin-password" });
    std::vector<Clock::duration> in_process;
    auto const in_process_start = thread_processor_time();
    for (int call = 0; call < calls_per_round; ++call) {
        auto start = Clock::now();
        auto reply = session.send(entry_read("SYNO.Core.CurrentConnection", "1", "list", { { "offset", "0" }, { "limit", "50" } }));
        in_process.push_back(Clock::now() - start);
    }
    auto const in_process_processor = thread_processor_time() - in_process_start;

    // The host's connections: those of its sign-in and those opened during its calls.
    std::size_t const session_connections = connections_before + host_connections;
    double const host_median = median_microseconds(through_host);
    double const direct_median = median_microseconds(directly);
    double const ratio = host_median / direct_median;

    std::printf("connection_reuse: %d rounds of %d sequential nas_get_connections calls over HTTPS\n", rounds, calls_per_round);
    std::printf("  connections opened by the host's session: %zu (goal <= %zu)\n", session_connections, allowed_connections);
    std::printf("  median through tarvelo-host: %.1f us\n", host_median);
    std::printf("  median direct libcurl:       %.1f us\n", direct_median);
    std::printf("  median session client alone: %.1f us\n", median_microseconds(in_process));
    std::printf("  median through tarvelo-host, calls back to back: %.1f us (host processor time %.1f us a call)\n",
        median_microseconds(back_to_back.round_trips), per_call_microseconds(back_to_back.host_processor, calls_per_round));
    std::printf("  median host call sending nothing: %.1f us\n", median_microseconds(host_only.round_trips));
    std::printf("  processor time per call: host %.1f us + caller %.1f us; direct %.1f us\n",
        per_call_microseconds(host_processor, host_calls), per_call_microseconds(caller_for_host, host_calls),
        per_call_microseconds(caller_direct, host_calls));
    std::printf("  processor time per call: session client alone %.1f us; host for a call sending nothing %.1f us\n",
        per_call_microseconds(in_process_processor, calls_per_round), per_call_microseconds(host_only.host_processor, calls_per_round));
    std::printf("  ratio: %.2f (goal <= %.2f)\n", ratio, allowed_ratio);

    bool const met = session_connections <= allowed_connections && ratio <= allowed_ratio;
    std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
    return met ? 0 : 1;
}
