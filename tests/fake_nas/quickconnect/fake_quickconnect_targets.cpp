// The endpoints a QuickConnect resolution probes: one that answers like DSM, one that
// hangs, and a port where nothing listens.

#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "fake_nas/quickconnect/fake_quickconnect_ca.h"
#include "support/serving_thread.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvelo::fake {

namespace {

// The SYNO.API.Info reply of a device, for a query of SYNO.API.Auth.
constexpr char const* api_info_reply
    = R"({"data":{"SYNO.API.Auth":{"maxVersion":7,"minVersion":1,"path":"entry.cgi"}},"success":true})";

// Returns a listening IPv4 descriptor, or -1 on any failure, in which case bound_port is left
// untouched. Port 0 lets the kernel choose, and the actual port is read back with getsockname.
int listening_socket(std::string const& address, std::uint16_t port, std::uint16_t& bound_port)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    int reuse = 1;
    // SO_REUSEADDR lets a fixed port be bound again while earlier sockets on it linger in
    // TIME_WAIT.
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in socket_address {};
    socket_address.sin_family = AF_INET;
    socket_address.sin_port = htons(port);
    // address must be dotted IPv4 text; anything else makes inet_pton fail and the socket is
    // closed.
    if (inet_pton(AF_INET, address.c_str(), &socket_address.sin_addr) != 1
        || bind(descriptor, reinterpret_cast<sockaddr*>(&socket_address), sizeof socket_address) != 0
        || listen(descriptor, 64) != 0) {
        close(descriptor);
        return -1;
    }
    socklen_t length = sizeof socket_address;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&socket_address), &length);
    bound_port = ntohs(socket_address.sin_port);
    return descriptor;
}

}

// --- FakeDsmEndpoint -----------------------------------------------------------

struct FakeDsmEndpoint::Impl {
    // Set before the server starts and only read afterwards, which is why the handler reads it
    // without a lock.
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::uint16_t port { 0 };
    // Atomic because server threads increment it while the test thread reads it.
    std::atomic<std::size_t> probes { 0 };
};

FakeDsmEndpoint::FakeDsmEndpoint(Options options)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    if (m_impl->options.tls == Tls::On) {
        auto const& certificates = test_certificates();
        // SSLServer derives from Server, so both modes share the same pointer and routes.
        m_impl->server = std::make_unique<httplib::SSLServer>(certificates.server_certificate, certificates.server_key);
    } else {
        m_impl->server = std::make_unique<httplib::Server>();
    }
    // Without it, a reply written in two pieces waits out the client's delayed ACK.
    m_impl->server->set_tcp_nodelay(true);
    // The handler keeps a raw pointer that stays valid because the destructor stops and joins the
    // thread before m_impl is freed.
    auto* impl = m_impl.get();
    impl->server->Get("/webapi/entry.cgi", [impl](httplib::Request const& request, httplib::Response& response) {
        // Counted before the delay, so a probe is visible while its reply is still held back.
        ++impl->probes;
        if (impl->options.delay.count() > 0)
            std::this_thread::sleep_for(impl->options.delay); // the device's own latency
        // A configured body is returned for any query on this path.
        if (!impl->options.body.empty()) {
            response.set_content(impl->options.body, "application/json");
            return;
        }
        if (request.get_param_value("api") == "SYNO.API.Info" && request.get_param_value("query") == "SYNO.API.Auth") {
            response.set_content(api_info_reply, "application/json");
            return;
        }
        // Any other api/query pair gets error 102, the same code the fake NAS uses for an unknown
        // API.
        response.set_content(R"({"error":{"code":102},"success":false})", "application/json");
    });

    bool bound = false;
    // bind_to_any_port returns the chosen port or a negative value, while bind_to_port returns
    // only success, so the two cases fill port differently.
    if (impl->options.port == 0) {
        int port = impl->server->bind_to_any_port(impl->options.address);
        bound = port > 0;
        impl->port = bound ? static_cast<std::uint16_t>(port) : 0;
    } else {
        bound = impl->server->bind_to_port(impl->options.address, impl->options.port);
        impl->port = bound ? impl->options.port : 0;
    }
    // When binding fails, no thread runs and port stays 0, so is_listening reports false.
    if (bound)
        impl->thread = tarvelo::testing::serve_on_a_thread(*impl->server);
}

FakeDsmEndpoint::~FakeDsmEndpoint()
{
    m_impl->server->stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

// A port of 0 doubles as the "not listening" marker.
bool FakeDsmEndpoint::is_listening() const { return m_impl->port != 0; }
std::uint16_t FakeDsmEndpoint::port() const { return m_impl->port; }
std::size_t FakeDsmEndpoint::probes_seen() const { return m_impl->probes; }

// --- SilentListener ------------------------------------------------------------

struct SilentListener::Impl {
    int listener { -1 };
    // Writing to wake[1] makes the poll in accept_until_stopped return, which is how the
    // destructor ends the thread.
    int wake[2] { -1, -1 };
    std::uint16_t port { 0 };
    std::thread thread;
    mutable std::mutex mutex;
    // Accepted descriptors are never written to or closed until the destructor, which is what
    // makes clients see a hung host.
    mutable std::vector<int> held;
    std::size_t accepted { 0 };

    void accept_until_stopped()
    {
        // Waits with no timeout on both the listener and the wake pipe.
        pollfd watched[2] = { { listener, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
        // An interrupted poll is retried, while any other poll error ends the thread.
        while (poll(watched, 2, -1) >= 0 || errno == EINTR) {
            // Any event on the wake pipe, whether data or hang-up, stops accepting.
            if (watched[1].revents != 0)
                return;
            if (watched[0].revents & POLLIN) {
                // Connections are made non-blocking so that open_connections can drain them with
                // recv without stalling.
                int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (connection >= 0) {
                    std::lock_guard guard(mutex);
                    held.push_back(connection);
                    ++accepted;
                }
            }
        }
    }
};

SilentListener::SilentListener(std::string const& address, std::uint16_t port)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->listener = listening_socket(address, port, m_impl->port);
    // If either the socket or the pipe fails, port is reset to 0 and no thread starts; the
    // destructor then closes only what was opened.
    if (m_impl->listener < 0 || pipe2(m_impl->wake, O_CLOEXEC) != 0) {
        m_impl->port = 0;
        return;
    }
    auto* impl = m_impl.get();
    impl->thread = std::thread([impl] { impl->accept_until_stopped(); });
}

SilentListener::~SilentListener()
{
    // The stop byte is written only when the thread exists, since the pipe may not have been
    // created otherwise.
    if (m_impl->thread.joinable()) {
        char const stop = 1;
        [[maybe_unused]] auto written = write(m_impl->wake[1], &stop, 1);
        m_impl->thread.join();
    }
    // Closed after the join, so the accept thread can no longer add to held.
    for (int connection : m_impl->held)
        close(connection);
    for (int descriptor : { m_impl->listener, m_impl->wake[0], m_impl->wake[1] }) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

bool SilentListener::is_listening() const { return m_impl->port != 0; }
std::uint16_t SilentListener::port() const { return m_impl->port; }

std::size_t SilentListener::accepted() const
{
    std::lock_guard guard(m_impl->mutex);
    return m_impl->accepted;
}

// Drains each connection until it would block. A connection counts as closed on a 0-byte read (the
// client sent FIN) or on an error other than would-block, such as ECONNRESET. A client that sent a
// request and is still waiting gives bytes and then EAGAIN, so it counts as open.
std::size_t SilentListener::open_connections() const
{
    std::lock_guard guard(m_impl->mutex);
    std::size_t open = 0;
    for (int connection : m_impl->held) {
        // Read away what the client sent; a read of 0 bytes means it hung up.
        char buffer[4096];
        ssize_t received;
        while ((received = recv(connection, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) { }
        bool const closed = received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (!closed)
            ++open;
    }
    return open;
}

// Returns 0 when the socket cannot be made or bound. Binding to port 0 lets the kernel assign a
// port, and closing without listening leaves nothing there to accept connections.
std::uint16_t closed_port(std::string const& address)
{
    // Bound, then closed without listening: the kernel refuses connections to it.
    std::uint16_t port = 0;
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in socket_address {};
    socket_address.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &socket_address.sin_addr);
    if (descriptor >= 0 && bind(descriptor, reinterpret_cast<sockaddr*>(&socket_address), sizeof socket_address) == 0) {
        socklen_t length = sizeof socket_address;
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&socket_address), &length);
        port = ntohs(socket_address.sin_port);
    }
    if (descriptor >= 0)
        close(descriptor);
    return port;
}

}
