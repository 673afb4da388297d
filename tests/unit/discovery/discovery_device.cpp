/*
 * Runs the test device behind the header's interface. The constructor starts an HTTPS listener
 * with a self-signed certificate for the device's address, then a plain HTTP listener, each served
 * on its own thread. Every request is logged as "scheme target" under the mutex. The query page
 * and the info page get the configured canned replies, and any other path gets a 404. requests()
 * copies the log under the same mutex. The destructor, and a constructor that fails part way, stop
 * whichever servers exist and join their threads.
 */
#include "discovery_device.h"

#include "fake_nas/certificate.h"
#include "support/serving_thread.h"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace tarvelo::discovery::testing {

struct DiscoveryDevice::Impl {
    DeviceOptions options;
    // mutable so that the const requests() can lock it while server threads append.
    mutable std::mutex mutex;
    std::vector<std::string> requests;
    std::unique_ptr<httplib::Server> http_server;
    std::unique_ptr<httplib::SSLServer> https_server;
    std::thread http_thread;
    std::thread https_thread;

    void serve(httplib::Server& server, std::thread& thread, std::uint16_t port, std::string const& scheme)
    {
        // The handler runs on the server's thread. It captures the scheme by value, so both
        // listeners can share this code and still log which one was asked.
        server.Get(R"(.*)", [this, scheme](httplib::Request const& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                // The log uses the target, which keeps the query string; dispatch below uses the
                // path, which drops it.
                requests.push_back(scheme + " " + request.target);
            }
            std::optional<CannedReply> reply;
            if (request.path == "/webapi/query.cgi")
                reply = options.query;
            else if (request.path == "/webman/info.cgi")
                reply = options.info;
            else
                reply = CannedReply { 404, "not here" };
            if (!reply) {
                // A reply head that promises a body, then a closed connection.
                response.set_content_provider(64, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return;
            }
            response.status = reply->status;
            response.set_content(reply->body, "application/json");
        });
        // Throws when the address or port cannot be bound. The constructor's catch then stops a
        // listener that was already started.
        if (!server.bind_to_port(options.address, port))
            throw std::runtime_error("discovery device: cannot listen on " + options.address + ":" + std::to_string(port));
        thread = tarvelo::testing::serve_on_a_thread(server);
    }

    // Each server is stopped before any thread is joined, because a serving thread returns only
    // after its server stops. Each step is guarded, since either server may never have been
    // created.
    void stop()
    {
        if (http_server)
            http_server->stop();
        if (https_server)
            https_server->stop();
        if (http_thread.joinable())
            http_thread.join();
        if (https_thread.joinable())
            https_thread.join();
    }
};

DiscoveryDevice::DiscoveryDevice(DeviceOptions options)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    try {
        if (m_impl->options.serve_https) {
            auto identity = fake::make_self_signed(m_impl->options.address);
            m_impl->https_server = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
            m_impl->serve(*m_impl->https_server, m_impl->https_thread, m_impl->options.https_port, "https");
        }
        if (m_impl->options.serve_http) {
            m_impl->http_server = std::make_unique<httplib::Server>();
            m_impl->serve(*m_impl->http_server, m_impl->http_thread, m_impl->options.http_port, "http");
        }
    } catch (...) {
        // Stops whatever started before the failure, so no serving thread outlives the throw.
        m_impl->stop();
        throw;
    }
}

DiscoveryDevice::~DiscoveryDevice()
{
    m_impl->stop();
}

std::vector<std::string> DiscoveryDevice::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    // Returns a copy, so the caller can read it while requests keep arriving.
    return m_impl->requests;
}

}
