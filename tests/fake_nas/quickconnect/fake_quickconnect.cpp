/*
 * Runs loopback HTTPS servers that answer scripted JSON replies and log every request they
 * receive. Impl keeps all shared state under one mutex: a script map keyed by host, command and
 * serverID, the request log, and the list of running services. The constructor starts two
 * services, whose hosts are later read back as the directory and control hosts, and add_site
 * starts more. Each server thread calls answer, which parses the body, looks up a script, records
 * the request and writes either the scripted reply or a 500. Tests set scripts with on_server_info
 * or on_tunnel before the client calls, and read the log afterwards; the destructor stops and
 * joins every server before Impl is freed.
 */
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "fake_nas/quickconnect/fake_quickconnect_ca.h"
#include "support/serving_thread.h"

#include <httplib.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace tarvelo::fake {

ServiceReply ServiceReply::json(Json const& value, int status)
{
    return ServiceReply { .body = value.dump(), .status = status };
}

ServiceReply ServiceReply::text(std::string body, int status)
{
    return ServiceReply { .body = std::move(body), .status = status };
}

// Can only be called on a temporary, so it chains onto json or text, as in
// ServiceReply::json(v).after(std::chrono::milliseconds(300)), and the caller's reply is then
// moved from this object.
ServiceReply&& ServiceReply::after(std::chrono::milliseconds wait) &&
{
    delay = wait;
    return std::move(*this);
}

namespace {

// One HTTPS server of the fake on 127.0.0.1 and a port of its own.
struct Service {
    std::string host;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
};

using ScriptKey = std::tuple<std::string, std::string, std::string>; // host, command, serverID

}

struct FakeQuickConnect::Impl {
    mutable std::mutex mutex;
    // Holds one reply per key, and a later on_* call with the same key replaces it. A request
    // whose body has no command or serverID looks for a key with empty strings there.
    std::map<ScriptKey, ServiceReply> scripts;
    std::vector<ServiceRequest> requests;
    // The index order depends on the constructor starting exactly two services before any
    // add_site; directory_host and control_host read [0] and [1].
    std::vector<std::unique_ptr<Service>> services; // [0] directory, [1] control, then sites

    // Binds a port that the system picks, installs the handlers, starts the serving thread and
    // returns the new host. It throws std::runtime_error if TLS setup or binding fails.
    std::string start_service()
    {
        auto const& certificates = test_certificates();
        auto service = std::make_unique<Service>();
        service->server = std::make_unique<httplib::SSLServer>(certificates.server_certificate, certificates.server_key);
        if (!service->server->is_valid())
            throw std::runtime_error("fake QuickConnect: TLS server could not be set up");
        // Without it, a reply written in two pieces waits out the client's delayed ACK.
        service->server->set_tcp_nodelay(true);
        int const port = service->server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("fake QuickConnect: cannot listen on 127.0.0.1");
        service->host = "127.0.0.1:" + std::to_string(port);

        // The handlers capture the raw Service pointer. It stays valid because only the unique_ptr
        // is moved into services, not the object, and stop_all joins every thread before Impl goes
        // away.
        auto* raw = service.get();
        raw->server->Post("/Serv.php", [this, raw](httplib::Request const& request, httplib::Response& response) {
            answer(raw->host, request, response);
        });
        // Anything else is a request the resolution should never make.
        auto stray = [this, raw](httplib::Request const& request, httplib::Response& response) {
            record({ .service_host = raw->host, .path = request.path, .unhandled = true });
            response.status = 404;
            response.set_content("not a QuickConnect path", "text/plain");
        };
        // cpp-httplib tries handlers in the order they were registered, so "/Serv.php" is matched
        // before these catch-alls.
        raw->server->Post(".*", stray);
        raw->server->Get(".*", stray);
        raw->thread = tarvelo::testing::serve_on_a_thread(*raw->server);

        // Handlers may already be serving before the push, which is harmless because they use only
        // raw->host and never read services.
        std::lock_guard guard(mutex);
        services.push_back(std::move(service));
        return services.back()->host;
    }

    void record(ServiceRequest request)
    {
        std::lock_guard guard(mutex);
        requests.push_back(std::move(request));
    }

    void answer(std::string const& host, httplib::Request const& request, httplib::Response& response)
    {
        ServiceRequest seen { .service_host = host, .path = request.path };
        // With exceptions disabled, a body that is not JSON yields a discarded value instead of
        // throwing, and seen.body stays null.
        Json body = Json::parse(request.body, nullptr, false);
        if (!body.is_discarded()) {
            seen.body = body;
            // A batch body such as [{"command":"get_server_info","serverID":"myid"}, …] gives the
            // key (host, "get_server_info", "myid"). An empty array or a non-object leaves command
            // and serverID empty.
            Json const& entry = body.is_array() && !body.empty() ? body.front() : body;
            if (entry.is_object()) {
                seen.command = entry.value("command", "");
                seen.server_id = entry.value("serverID", "");
            }
        }

        // The reply is copied out under the lock, so the delay and the write below run unlocked
        // and other services and script changes are not blocked.
        std::optional<ServiceReply> reply;
        {
            std::lock_guard guard(mutex);
            if (auto found = scripts.find({ host, seen.command, seen.server_id }); found != scripts.end())
                reply = found->second;
        }
        seen.unhandled = !reply.has_value();
        // The request is recorded before any delay, so a test can see it while its reply is still
        // being held back.
        record(seen);

        if (!reply) {
            response.status = 500;
            response.set_content("no scripted reply for " + seen.command + " of " + seen.server_id, "text/plain");
            return;
        }
        if (reply->delay.count() > 0)
            std::this_thread::sleep_for(reply->delay); // the service's own latency
        response.status = reply->status;
        response.set_content(reply->body, "application/json");
    }

    // Stops the services one at a time, joining each thread before moving on to the next.
    void stop_all()
    {
        for (auto& service : services) {
            service->server->stop();
            if (service->thread.joinable())
                service->thread.join();
        }
    }
};

FakeQuickConnect::FakeQuickConnect()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->start_service();
    m_impl->start_service();
}

FakeQuickConnect::~FakeQuickConnect()
{
    m_impl->stop_all();
}

std::string FakeQuickConnect::directory_host() const
{
    std::lock_guard guard(m_impl->mutex);
    return m_impl->services[0]->host;
}

std::string FakeQuickConnect::control_host() const
{
    std::lock_guard guard(m_impl->mutex);
    return m_impl->services[1]->host;
}

std::string FakeQuickConnect::add_site()
{
    return m_impl->start_service();
}

quickconnect::Settings FakeQuickConnect::settings() const
{
    // All other settings come from the environment; only the two hosts are overridden to point at
    // this fake.
    auto settings = quickconnect::Settings::from_environment();
    settings.directory_host = directory_host();
    settings.control_host = control_host();
    return settings;
}

void FakeQuickConnect::export_environment() const
{
    // The overwrite flag of 1 replaces any values the process already had.
    setenv("TARVELO_CA_FILE", test_ca_file().c_str(), 1);
    setenv("TARVELO_QC_DIRECTORY_HOST", directory_host().c_str(), 1);
    setenv("TARVELO_QC_CONTROL_HOST", control_host().c_str(), 1);
}

void FakeQuickConnect::on_server_info(std::string const& service_host, std::string const& server_id, ServiceReply reply)
{
    std::lock_guard guard(m_impl->mutex);
    // insert_or_assign lets a test rescript a reply between calls of the client.
    m_impl->scripts.insert_or_assign({ service_host, "get_server_info", server_id }, std::move(reply));
}

void FakeQuickConnect::on_tunnel(std::string const& service_host, std::string const& server_id, ServiceReply reply)
{
    std::lock_guard guard(m_impl->mutex);
    m_impl->scripts.insert_or_assign({ service_host, "request_tunnel", server_id }, std::move(reply));
}

std::vector<ServiceRequest> FakeQuickConnect::requests() const
{
    std::lock_guard guard(m_impl->mutex);
    return m_impl->requests;
}

// Filters a snapshot taken under the lock, so elements of the copy can be moved out without
// touching the shared log.
std::vector<ServiceRequest> FakeQuickConnect::requests_to(std::string const& service_host) const
{
    std::vector<ServiceRequest> matching;
    for (auto& request : requests()) {
        if (request.service_host == service_host)
            matching.push_back(std::move(request));
    }
    return matching;
}

}
