// A discovery of one loopback /24 with two fake devices on it.
//
// refusing: every other host refuses at once (nothing listens); the whole scan
//   should take well under 2 s.
// silent:   every other host's ports 5001 and 5000 drop connection attempts (a
//   listener whose accept queue is kept full: the kernel drops further SYNs, as a
//   firewall that drops would), so each of those probes ends at the 550 ms connect
//   time-out. The bound is ceil(probes / 48) x 550 ms; the scan should stay within
//   1.1x of it (reported as `of_bound`).
//
// Run inside a network namespace: tools/netns.sh build/<dir>/bench_discovery_scan

#include "discovery/discovery.h"
#include "fake_nas/fake_nas.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using namespace tarvelo;
using namespace tarvelo::discovery;

std::string host_in(int subnet, int host)
{
    return "127.62." + std::to_string(subnet) + "." + std::to_string(host);
}

DiscoverySetup loopback_setup(int subnet)
{
    DiscoverySetup setup;
    auto const own = parse_ipv4(host_in(subnet, 1)).value();
    setup.sources.own_addresses = [own] { return std::vector<Ipv4Address> { own }; };
    setup.sources.neighbour_addresses = [] { return std::vector<Ipv4Address> {}; };
    setup.sources.private_networks = PrivateNetworks::from_prefixes({ "127.62.0.0/16" }).value();
    return setup;
}

// The two devices of a scene, on hosts .20 and .30 of the subnet.
struct Devices {
    std::vector<std::unique_ptr<fake::FakeNas>> devices;
    explicit Devices(int subnet)
    {
        for (int host : { 20, 30 }) {
            fake::FakeNas::Options options;
            options.address = host_in(subnet, host);
            options.https_port = 5001;
            options.http_port = 5000;
            devices.push_back(std::make_unique<fake::FakeNas>(options));
        }
    }
};

// A port that takes no connection: a listener with a one-place accept queue that a
// connection of our own fills and that is never accepted.
class DroppingPort {
public:
    DroppingPort(std::string const& address, std::uint16_t port)
    {
        sockaddr_in where {};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int const yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(m_listener, 0) != 0)
            throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        (void)::connect(m_filler, reinterpret_cast<sockaddr*>(&where), sizeof where); // non-blocking: it completes later
        // The filler is in the queue once its connection is established.
        pollfd ready { m_filler, POLLOUT, 0 };
        if (::poll(&ready, 1, 5000) != 1)
            throw std::runtime_error("cannot fill the queue of " + address + ":" + std::to_string(port));
    }
    ~DroppingPort()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    DroppingPort(DroppingPort const&) = delete;
    DroppingPort& operator=(DroppingPort const&) = delete;

private:
    int m_listener { -1 };
    int m_filler { -1 };
};

void report(benchmark::State& state, DiscoveryResponse const& response, double bound_ms)
{
    state.counters["devices"] = static_cast<double>(response.devices.size());
    state.counters["elapsed_ms"] = static_cast<double>(response.elapsed_ms);
    state.counters["bound_ms"] = bound_ms;
    state.counters["of_bound"] = static_cast<double>(response.elapsed_ms) / bound_ms;
}

void scan_with_refusing_hosts(benchmark::State& state)
{
    int const subnet = 1;
    Devices devices(subnet);
    auto const setup = loopback_setup(subnet);
    for (auto _ : state) {
        auto response = discover(setup);
        if (!response || response->devices.size() != 2) {
            state.SkipWithError(response ? "expected two devices" : response.error().c_str());
            return;
        }
        report(state, *response, 2000.0);
    }
}

void scan_with_silent_hosts(benchmark::State& state)
{
    int const subnet = 2;
    Devices devices(subnet);
    auto setup = loopback_setup(subnet);

    rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    std::vector<std::unique_ptr<DroppingPort>> silent;
    std::size_t probes = 0;
    for (int host = 2; host <= 254; ++host) {
        probes += 2;
        if (host == 20 || host == 30)
            continue;
        silent.push_back(std::make_unique<DroppingPort>(host_in(subnet, host), setup.options.https_port));
        silent.push_back(std::make_unique<DroppingPort>(host_in(subnet, host), setup.options.http_port));
    }
    double const waves = std::ceil(static_cast<double>(probes) / static_cast<double>(setup.options.probe_limit));
    double const bound_ms = waves * static_cast<double>(setup.options.connect_timeout.count());

    for (auto _ : state) {
        auto response = discover(setup);
        if (!response || response->devices.size() != 2) {
            state.SkipWithError(response ? "expected two devices" : response.error().c_str());
            return;
        }
        report(state, *response, bound_ms);
    }
}

}

BENCHMARK(scan_with_refusing_hosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(scan_with_silent_hosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
