#pragma once
// A device on one loopback address for discovery's tests and benchmark: HTTPS and
// HTTP listeners on the given ports, answering the API query and the info page
// with whatever the test sets. Every request path is recorded.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::discovery::testing {

struct CannedReply {
    int status { 200 };
    std::string body;
};

// What a real device answers to the API information query for SYNO.API.Auth.
inline CannedReply dsm_query_reply()
{
    return { 200, R"({"data":{"SYNO.API.Auth":{"maxVersion":7,"minVersion":1,"path":"entry.cgi"}},"success":true})" };
}

struct DeviceOptions {
    std::string address;
    std::uint16_t https_port { 5001 };
    std::uint16_t http_port { 5000 };
    bool serve_https { true };
    bool serve_http { true };
    CannedReply query = dsm_query_reply();
    // Nothing: the info page's connection is closed without an answer.
    std::optional<CannedReply> info = CannedReply { 200, R"({"model":"DS923+","server_name":"archive","version":"DSM 7.2.1-69057"})" };
};

class DiscoveryDevice {
public:
    explicit DiscoveryDevice(DeviceOptions options); // serving when constructed; throws when it cannot listen
    ~DiscoveryDevice();
    DiscoveryDevice(DiscoveryDevice const&) = delete;
    DiscoveryDevice& operator=(DiscoveryDevice const&) = delete;

    // "https /webapi/query.cgi?api=..." per request, in arrival order.
    std::vector<std::string> requests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}
