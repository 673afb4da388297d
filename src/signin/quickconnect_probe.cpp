// The probe race: every candidate is probed at once and the first endpoint that
// answers like DSM wins. The race does not wait for the other probes: they keep
// running on the pool until their own time-out, and everything they touch lives in
// the shared race state, never on the caller's stack.

#include "signin/quickconnect.h"
#include "signin/quickconnect_texts.h"
#include "platform/channel.h"
#include "platform/http_client.h"
#include "platform/worker_pool.h"

#include <unordered_set>

namespace tarvelo::quickconnect {

ErrorOr<void> probe_single(QuickConnectResult const& candidate, std::chrono::milliseconds timeout)
{
    // Devices present self-signed certificates, so a probe accepts any.
    http::Client client({ .timeout = timeout, .tls = http::TlsCheck::AcceptAny });
    http::Request request {
        .method = "GET",
        .url = std::string(candidate.https ? "https" : "http") + "://" + candidate.host + ":"
            + std::to_string(candidate.port)
            + "/webapi/entry.cgi?api=SYNO.API.Info&version=1&method=query&query=SYNO.API.Auth",
    };
    auto response = TRY(client.send(request, http::short_reply_limit));
    // Any reply naming the auth API counts, whatever its `success` says: it is DSM.
    auto const& body = response.body;
    if (body.find("\"success\"") != std::string::npos && body.find("SYNO.API.Auth") != std::string::npos)
        return {};
    return std::unexpected(std::string(texts::not_dsm));
}

static Candidates without_duplicates(Candidates const& candidates)
{
    Candidates distinct;
    std::unordered_set<std::string> seen;
    for (auto const& candidate : candidates) {
        if (seen.insert(candidate.identity()).second)
            distinct.push_back(candidate);
    }
    return distinct;
}

Candidates probe_plan(Candidates const& candidates)
{
    Candidates probes;
    for (auto const& candidate : without_duplicates(candidates)) {
        probes.push_back(candidate);
        // Port 5001 is DSM's HTTPS port; any other may serve DSM over plain HTTP.
        if (candidate.port != 5001)
            probes.push_back({ candidate.host, candidate.port, false });
    }
    return probes;
}

ErrorOr<QuickConnectResult> unprobed_fallback(Candidates const& candidates)
{
    // A host name may still resolve elsewhere (another network, later); an IPv4
    // address that no probe reached is not worth answering.
    for (auto const& candidate : without_duplicates(candidates)) {
        if (candidate.host.empty() || candidate.host.front() < '0' || candidate.host.front() > '9')
            return candidate;
    }
    return std::unexpected(std::string(texts::none_reachable));
}

ErrorOr<QuickConnectResult> probe_first(Candidates const& candidates, RaceLimits limits)
{
    // One slot: the first endpoint to arrive wins; a later winner waits for room or
    // finds the channel closed, and drops its endpoint.
    Channel<QuickConnectResult> arrivals(1);
    {
        auto const sender = arrivals.sender();
        for (auto const& probe : probe_plan(candidates)) {
            WorkerPool::shared().spawn([sender, probe, timeout = limits.probe] {
                if (probe_single(probe, timeout))
                    sender.send(probe);
            });
        }
        // The race's own sender ends here, so the channel closes once every probe
        // has ended without a winner.
    }

    auto winner = arrivals.receive(Deadline::after(limits.wait));
    arrivals.close();
    if (winner)
        return std::move(*winner);
    return unprobed_fallback(candidates);
}

}
