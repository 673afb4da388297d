#pragma once
// QuickConnect: turns a QuickConnect ID into one reachable DSM endpoint.
//
// A resolution asks the vendor's directory where the device can be reached (falling
// back to the regional sites the directory names, and asking a control host for a
// relay tunnel when the device reports no relay), builds an ordered candidate list
// from the answer, probes every candidate at once and answers the first that speaks
// DSM. The module keeps no state between calls.
//
//   quickconnect.cpp             identifier test, ID extraction, resolve
//   quickconnect_directory.cpp   directory, regional and tunnel requests
//   quickconnect_candidates.cpp  candidate list from a server info
//   quickconnect_probe.cpp       one probe, the probe race
//   quickconnect_settings.h      directory host, control host, portal domain
//   quickconnect_reply.h         how values are read from the services' replies
//   quickconnect_texts.h         every error text of the module

#include "signin/quickconnect_settings.h"
#include "base/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvelo::quickconnect {

struct QuickConnectResult {
    std::string host; // IPv4 literal or host name, no scheme, no port
    std::uint16_t port { 0 };
    bool https { false };

    // "{host}:{port}:{https}", e.g. 192.168.1.20:5001:true; duplicates share it.
    std::string identity() const;
    bool operator==(QuickConnectResult const&) const = default;
};

using Candidates = std::vector<QuickConnectResult>;

// Whether a typed address is a QuickConnect ID or portal address.
bool is_quickconnect(std::string_view text);
bool is_quickconnect(std::string_view text, std::string_view portal_domain);

// The ID part of a typed QuickConnect address (case kept as typed).
std::string extract_id(std::string_view text);
std::string extract_id(std::string_view text, std::string_view portal_domain);

// The whole resolution; blocks the calling task (never the pool) until an endpoint
// is chosen or resolution fails with one of this module's error texts.
ErrorOr<QuickConnectResult> resolve(std::string const& id);
ErrorOr<QuickConnectResult> resolve(std::string const& id, Settings const& settings);

// --- Directory and control services ---------------------------------------------

// The get_server_info body: two entries, "mainapp_https" then "mainapp_http".
Json make_payload(std::string const& id);
// The request_tunnel body: one entry.
Json make_tunnel_payload(std::string const& id);

// Asks `host` for the server info of `id`, following the regional sites when the
// directory names them instead of answering.
ErrorOr<Json> get_server_info(std::string const& id, std::string const& host);
// The regional fallback: the first site that answers a usable entry.
ErrorOr<Json> get_server_info_from_region(std::string const& id, Json const& sites);
// Asks a control host for a relay tunnel to the device.
ErrorOr<QuickConnectResult> request_tunnel(std::string const& id, std::string const& control_host);

// What a directory reply means, without following anything.
struct UseRegionalSites {
    Json sites; // a non-empty array
};
using ServerInfoChoice = std::variant<Json, UseRegionalSites, std::string>; // info, sites, error text
ServerInfoChoice choose_server_info(Json const& reply);
// The usable entry of a regional site's reply, if it has one.
std::optional<Json> usable_entry(Json const& reply);
// The endpoint a tunnel reply offers.
ErrorOr<QuickConnectResult> tunnel_endpoint(Json const& reply);

// --- Candidates ----------------------------------------------------------------

// Called with the control host when the server info reports no relay; answers the
// tunnel endpoint, or nothing when the tunnel request failed.
using TunnelLookup = std::function<std::optional<QuickConnectResult>(std::string const& control_host)>;

// The candidate endpoints of a server info, in probing order (duplicates kept).
Candidates build_candidates(Json const& server_info, std::string const& default_control_host,
    TunnelLookup const& request_tunnel);

// --- Probe race ----------------------------------------------------------------

struct RaceLimits {
    std::chrono::milliseconds wait { 8000 };  // how long the race waits for a winner
    std::chrono::milliseconds probe { 4000 }; // whole-request time-out of one probe
};

// The probes to start for a candidate list: duplicates removed, each candidate as
// given, and its plain-HTTP twin unless it is on 5001.
Candidates probe_plan(Candidates const& candidates);
// The endpoint answered when no probe won: the first candidate that is a host name.
ErrorOr<QuickConnectResult> unprobed_fallback(Candidates const& candidates);

// Success when the endpoint answers like DSM.
ErrorOr<void> probe_single(QuickConnectResult const& candidate,
    std::chrono::milliseconds timeout = RaceLimits {}.probe);
// Probes all candidates at once; the first that answers like DSM wins. Probes still
// running when it answers are left to end at their own time-out.
ErrorOr<QuickConnectResult> probe_first(Candidates const& candidates, RaceLimits limits = {});

}
