/*
 * Collects the machine's own IPv4 addresses and its neighbours for discovery. Each source first
 * tries a system interface: a connected UDP socket, getifaddrs or the kernel ARP file. If that
 * fails, it runs a tool through run_tool and parses the listing. system_discovery_setup hands both
 * functions, with the standard private networks, to the discovery code. FileDescriptor closes its
 * descriptor when it goes out of scope, so each early return releases the socket or pipe ends.
 */
#include "discovery/system.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvelo::discovery {

namespace {

constexpr char const* route_probe_variable = "TARVELO_DISCOVERY_ROUTE_PROBE";
constexpr char const* default_route_probe = "1.1.1.1";
constexpr char const* interface_tool = "/sbin/ifconfig";
constexpr char const* neighbour_tool = "/usr/sbin/arp";
constexpr char const* kernel_neighbour_table = "/proc/net/arp";

Ipv4Address from_socket_address(sockaddr const* address)
{
    auto const* inet = reinterpret_cast<sockaddr_in const*>(address);
    return { ntohl(inet->sin_addr.s_addr) };
}

// Owns one descriptor; copying is deleted so that two objects never close the same descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return m_descriptor; }
    bool is_open() const { return m_descriptor >= 0; }
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        // Resetting to -1 makes a second close, including the one in the destructor, do nothing.
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

// The local address the system would send from towards the public address.
std::optional<Ipv4Address> outgoing_interface_address()
{
    auto const target = route_probe_address();
    if (!target)
        return std::nullopt;
    // SOCK_CLOEXEC keeps this socket out of any tool that run_tool spawns.
    FileDescriptor socket_descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_descriptor.is_open())
        return std::nullopt;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(socket_descriptor.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return std::nullopt;
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    remote.sin_addr.s_addr = htonl(target->value);
    // Connecting a UDP socket sends no packet. It fails when there is no route to the probe
    // address, and that gives nothing.
    if (::connect(socket_descriptor.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
        return std::nullopt;
    sockaddr_in chosen {};
    socklen_t length = sizeof chosen;
    // getsockname now reports the local address the system picked for that route.
    if (::getsockname(socket_descriptor.get(), reinterpret_cast<sockaddr*>(&chosen), &length) != 0 || chosen.sin_family != AF_INET)
        return std::nullopt;
    return from_socket_address(reinterpret_cast<sockaddr*>(&chosen));
}

// What "ifconfig -a" lists on its inet lines: each address, and the broadcast or
// peer address beside it.
std::optional<std::vector<Ipv4Address>> interface_addresses()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::vector<Ipv4Address> found;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        found.push_back(from_socket_address(entry->ifa_addr));
        // Loopback and every other IPv4 entry are kept; a broadcast or peer address is added only
        // when the flags say the entry has one.
        bool const has_second_address = (entry->ifa_flags & (IFF_BROADCAST | IFF_POINTOPOINT)) != 0;
        if (has_second_address && entry->ifa_broadaddr && entry->ifa_broadaddr->sa_family == AF_INET)
            found.push_back(from_socket_address(entry->ifa_broadaddr));
    }
    ::freeifaddrs(list);
    return found;
}

std::optional<std::string> read_file(char const* path)
{
    std::ifstream file(path, std::ios::binary);
    // Only a file that cannot be opened gives nothing; an empty file gives an empty string.
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}

std::optional<Ipv4Address> route_probe_address()
{
    char const* value = std::getenv(route_probe_variable);
    // An unset or empty variable selects the default. A value that is not an IPv4 literal gives
    // nothing rather than the default, so no outgoing address is found.
    return parse_ipv4((value && *value) ? value : default_route_probe);
}

std::optional<std::string> run_tool(std::string const& path, std::string const& argument)
{
    if (::access(path.c_str(), X_OK) != 0)
        return std::nullopt;
    int pipe_ends[2];
    // O_CLOEXEC on both ends means the child gets the pipe only as its standard output, through
    // the dup2 action.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0)
        return std::nullopt;
    FileDescriptor read_end(pipe_ends[0]);
    FileDescriptor write_end(pipe_ends[1]);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = path;
    std::string single_argument = argument;
    // posix_spawn takes non-const argument strings, so the path and the argument are copied into
    // local strings that outlive the call.
    char* arguments[] = { program.data(), single_argument.data(), nullptr };
    pid_t child = 0;
    int const spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading. While it stays open, read never sees
    // end of file and the loop below would wait forever.
    write_end.close();
    if (spawned != 0)
        return std::nullopt;

    std::string output;
    char buffer[4096];
    for (;;) {
        ssize_t const count = ::read(read_end.get(), buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        // Reading stops at end of file or at any error other than an interrupted call, and
        // whatever was read so far is returned.
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    // The exit status says nothing about whether the listing is usable.
    int status = 0;
    // Reaps the child and retries when the wait is interrupted.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return output;
}

std::vector<Ipv4Address> system_own_addresses()
{
    std::vector<Ipv4Address> found;
    if (auto outgoing = outgoing_interface_address())
        found.push_back(*outgoing);
    // The ifconfig listing is used only when getifaddrs itself fails, not when it returns no IPv4
    // entries. The outgoing address comes first and may appear again in the listing.
    if (auto listed = interface_addresses()) {
        found.insert(found.end(), listed->begin(), listed->end());
    } else if (auto listing = run_tool(interface_tool, "-a")) {
        auto const parsed = parse_interface_listing(*listing, PrivateNetworks::standard());
        found.insert(found.end(), parsed.begin(), parsed.end());
    }
    return found;
}

std::vector<Ipv4Address> system_neighbour_addresses()
{
    // When /proc/net/arp can be read, even if it is empty, arp is not run.
    if (auto table = read_file(kernel_neighbour_table))
        return parse_ipv4_tokens(*table, PrivateNetworks::standard());
    if (auto listing = run_tool(neighbour_tool, "-a"))
        return parse_ipv4_tokens(*listing, PrivateNetworks::standard());
    return {};
}

DiscoverySetup system_discovery_setup()
{
    DiscoverySetup setup;
    setup.sources.own_addresses = system_own_addresses;
    setup.sources.neighbour_addresses = system_neighbour_addresses;
    setup.sources.private_networks = PrivateNetworks::standard();
    return setup;
}

}
