#pragma once
// In-process stand-ins for the QuickConnect services and for the endpoints a
// resolution probes, for tests, benchmarks and the demo.
//
// `FakeQuickConnect` serves "/Serv.php" over HTTPS on loopback for the directory, the
// control host and any number of regional sites, each on a port of its own. Their
// certificate is signed by a test CA made once per process; its PEM file is what
// TARVELO_CA_FILE must name for the client to trust them. Replies are scripted per
// service, command and serverID; every request is recorded, and one that no script
// covers answers HTTP 500 with a body that is not JSON and is marked `unhandled`.
//
//     fake::FakeQuickConnect qc;
//     qc.export_environment();               // TARVELO_CA_FILE and the QC hosts
//     qc.on_server_info(qc.directory_host(), "myid", fake::ServiceReply::json(...));
//     auto result = quickconnect::resolve("myid", qc.settings());
//     EXPECT_EQ(qc.requests_to(qc.directory_host()).size(), 1u);
//
// Probe targets: `FakeDsmEndpoint` answers the DSM probe (after a chosen delay),
// `SilentListener` accepts connections and never answers, `closed_port` names a port
// on which nothing listens.

#include "signin/quickconnect_settings.h"
#include "base/result.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvelo::fake {

// The test CA's certificate as a PEM file (made on first use, removed at exit).
std::string const& test_ca_file();

struct ServiceReply {
    std::string body; // sent as is
    int status { 200 };
    std::chrono::milliseconds delay { 0 };

    static ServiceReply json(Json const& value, int status = 200);
    static ServiceReply text(std::string body, int status = 200);
    ServiceReply&& after(std::chrono::milliseconds wait) &&;
};

struct ServiceRequest {
    std::string service_host; // the host:port that received it
    std::string path;
    Json body;             // null when the body is not JSON
    std::string command;   // of the first entry of the body
    std::string server_id; // `serverID` of the first entry
    bool unhandled { false };
};

class FakeQuickConnect {
public:
    FakeQuickConnect(); // the directory and the control host serve when constructed
    ~FakeQuickConnect();
    FakeQuickConnect(FakeQuickConnect const&) = delete;
    FakeQuickConnect& operator=(FakeQuickConnect const&) = delete;

    // "127.0.0.1:{port}"
    std::string directory_host() const;
    std::string control_host() const;
    // Starts one more regional site and answers its host.
    std::string add_site();

    // Settings that point at this fake (portal domain left at the vendor's).
    quickconnect::Settings settings() const;
    // Sets TARVELO_CA_FILE and the directory and control hosts for this fake. Call
    // it before starting threads that read the environment.
    void export_environment() const;

    // What `service_host` answers to get_server_info / request_tunnel for `server_id`.
    void on_server_info(std::string const& service_host, std::string const& server_id, ServiceReply reply);
    void on_tunnel(std::string const& service_host, std::string const& server_id, ServiceReply reply);

    std::vector<ServiceRequest> requests() const;
    std::vector<ServiceRequest> requests_to(std::string const& service_host) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

enum class Tls {
    Off,
    On,
};

// Answers the DSM probe ("/webapi/entry.cgi" with api SYNO.API.Info) like a device,
// or with `body` when one is given, after `delay`. Other paths answer 404.
class FakeDsmEndpoint {
public:
    struct Options {
        std::string address { "127.0.0.1" };
        std::uint16_t port { 0 }; // 0: the system picks one
        Tls tls { Tls::On };
        std::chrono::milliseconds delay { 0 };
        std::string body {}; // empty: the device's SYNO.API.Info reply
    };

    explicit FakeDsmEndpoint(Options options);
    ~FakeDsmEndpoint();
    FakeDsmEndpoint(FakeDsmEndpoint const&) = delete;
    FakeDsmEndpoint& operator=(FakeDsmEndpoint const&) = delete;

    bool is_listening() const;
    std::uint16_t port() const;
    std::size_t probes_seen() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Accepts connections and holds them without a byte in reply, like a host that
// took the connection and hung.
class SilentListener {
public:
    explicit SilentListener(std::string const& address = "127.0.0.1", std::uint16_t port = 0);
    ~SilentListener();
    SilentListener(SilentListener const&) = delete;
    SilentListener& operator=(SilentListener const&) = delete;

    bool is_listening() const;
    std::uint16_t port() const;
    // Connections accepted so far.
    std::size_t accepted() const;
    // Accepted connections whose client has not closed its end.
    std::size_t open_connections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// A port on `address` on which nothing listens (connections are refused).
std::uint16_t closed_port(std::string const& address = "127.0.0.1");

}
