#pragma once
// An in-process stand-in for a DSM device, for tests, benchmarks and the demo.
//
// It serves the DSM Web API (query.cgi, auth.cgi, entry.cgi) over plain HTTP and over
// HTTPS with a self-signed certificate made at start, on the loopback address and ports
// it is given. Replies have the members, types and nesting of real devices; the values
// are our own and come from `NasState`, which a test may change at any time.
//
// Every request is recorded. A test can script faults (delay, a reply cut short, a
// connection closed without reply, a body that is not JSON, any HTTP status, a chosen
// DSM error code, a folder tree without end). A request for an API that no handler knows answers HTTP 500 and is
// recorded with `unhandled` set, so a test notices instead of reading a plausible
// empty reply.
//
//     fake::FakeNas nas;                                   // serving when constructed
//     nas.with_state([](fake::NasState& s) { s.auth.accounts.push_back({ "bob", "pw" }); });
//     nas.script(fake::Fault::error("SYNO.Storage.CGI.Storage", 105));
//     ... talk to https://127.0.0.1:{nas.https_port()} ...
//     EXPECT_EQ(nas.requests_for("SYNO.API.Auth").size(), 1u);

#include "fake_nas/state.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::fake {

enum class Scheme {
    Http,
    Https,
};

struct RecordedRequest {
    std::string method; // "GET", "POST"
    std::string path;   // "/webapi/entry.cgi"
    std::string script; // "entry.cgi"
    std::map<std::string, std::string> query; // decoded
    std::map<std::string, std::string> form;  // decoded application/x-www-form-urlencoded body
    std::map<std::string, std::string> headers; // names in lower case
    Scheme scheme { Scheme::Http };
    bool unhandled { false }; // no handler knew the API and method

    // A parameter from the form body, else from the query; empty when absent.
    std::string param(std::string const& name) const;
    bool has_param(std::string const& name) const;
    std::string header(std::string const& lower_case_name) const;
    std::string api() const { return param("api"); }
    std::string api_method() const { return param("method"); }
};

// One scripted misbehaviour. It applies to the next `times` requests that match
// (`times` < 0: every matching request). A request matches when each of `api`,
// `method` and `script` is empty or equal to the request's. The first matching fault
// that still has uses left wins.
struct Fault {
    enum class Kind {
        Delay,     // wait `delay`, then answer normally
        Drop,      // send the reply head, then close the connection without a body
        Close,     // close the connection without sending anything (libcurl sends the
                   // request again once on a fresh connection when a reused one closes
                   // so; use repeat(2) to make the failure reach the caller)
        NotJson,   // HTTP 200 with `body` (an HTML page by default) as text/html
        Status,    // HTTP `status`; body is `body` when set, else the normal reply
        ErrorCode, // HTTP 200, {"error":{"code":error_code},"success":false}
        EndlessTree, // a File Station listing of a folder that holds a folder again
    };
    Kind kind { Kind::ErrorCode };
    std::string api;
    std::string method;
    std::string script;
    int times { 1 };
    std::chrono::milliseconds delay { 0 };
    int status { 500 };
    int error_code { 0 };
    std::optional<std::string> body;
    bool resolves_links { false }; // EndlessTree: the real paths name the link's target

    static Fault delayed(std::string api, std::chrono::milliseconds delay);
    static Fault drop(std::string api);
    static Fault close(std::string api);
    static Fault not_json(std::string api);
    static Fault http_status(std::string api, int status, std::optional<std::string> body = {});
    static Fault error(std::string api, int code);
    // Answers a SYNO.FileStation.List listing of any folder F with the file
    // F/clip.mp4 and the folder F/l, as a symbolic link from each folder to its parent
    // makes a real device do (/a/l/l/...), so the tree never ends. Each entry's
    // `additional.real_path` is "/volume1" followed by where it really is: with
    // `resolves_links`, the link's target (F without its trailing "/l" parts), as for
    // a link that the device resolves; without, the path as named, as if every folder
    // were a new one.
    static Fault endless_tree(bool resolves_links);
    Fault& with_method(std::string value) &;
    Fault&& with_method(std::string value) &&;
    Fault&& on_script(std::string value) &&;
    Fault&& repeat(int count) &&;
};

// What a handler sees of one DSM call (also of one entry of a compound request).
// A reply that is not a DSM envelope (a file's bytes, for Download). `read` runs
// after the state lock is released, so it owns what it reads.
struct RawReply {
    std::string content_type;
    std::uint64_t length { 0 };
    std::function<std::string(std::uint64_t offset, std::size_t length)> read;
    std::map<std::string, std::string> headers;
};

struct Call {
    std::string api;
    std::string method;
    std::string version;
    std::map<std::string, std::string> params; // query and form together, form wins
    Scheme scheme { Scheme::Http };
    std::string sid;                     // `_sid` the call carried, empty if none
    std::string synotoken;               // X-SYNO-TOKEN (or `SynoToken`) it carried
    std::optional<std::string> account;  // signed-in account, set for calls that need a session
    NasState& state;                     // locked for the handler's run
    bool unhandled { false };            // set by the dispatcher when no handler answered
    std::string host;                    // the Host header the request carried
    std::optional<RawReply> raw_reply;   // set by a handler that answers bytes instead of its envelope

    std::string param(std::string const& name, std::string const& fallback = {}) const;
};

// A handler answers the whole DSM envelope (use `ok()` / `fail()` of state.h).
using Handler = std::function<Json(Call&)>;

// Who may call an API method; the checks run before the handler.
enum class Access {
    Public,  // no session needed (API info, sign-in, sign-out)
    Session, // a valid `_sid`, and its X-SYNO-TOKEN when the session has one (else 119)
    Admin,   // as Session, and an administrator account (else 105, as real devices answer)
    // A valid `_sid` alone: URLs that a page opens or plays (downloads) carry no
    // anti-forgery token.
    SessionIdOnly,
};

class FakeNas {
public:
    struct Options {
        std::string address { "127.0.0.1" };
        std::uint16_t https_port { 0 }; // 0: the system picks a free port
        std::uint16_t http_port { 0 };
        bool serve_http { true };
        bool serve_https { true };
        NasState state = default_state(); // the device's content at start (demo_state() for the demo)
        // How long a kept-alive connection may stay idle before the fake closes it (a
        // real device closes idle connections too, with a TLS close_notify on HTTPS).
        std::chrono::seconds idle_timeout { 30 };
        // Called for every request as it arrives, on a server thread.
        std::function<void(RecordedRequest const&)> on_request {};
    };

    FakeNas();
    explicit FakeNas(Options options);
    ~FakeNas(); // stops serving; ends scripted delays early
    FakeNas(FakeNas const&) = delete;
    FakeNas& operator=(FakeNas const&) = delete;

    std::string const& address() const;
    std::uint16_t https_port() const; // 0 when not serving HTTPS
    std::uint16_t http_port() const;  // 0 when not serving HTTP
    // Each fake makes a certificate of its own: two fakes on one address are two
    // devices, or one device whose certificate was replaced.
    std::string certificate_sha256() const; // "AB:CD:...", as openssl's -fingerprint -sha256 prints it; empty without HTTPS
    std::string certificate_pem() const;    // the certificate in PEM; empty without HTTPS
    std::string https_url() const;    // "https://127.0.0.1:5001"
    std::string http_url() const;

    // Runs `function` with the state locked; the server answers nothing meanwhile.
    template<typename Function>
    auto with_state(Function&& function)
    {
        auto guard = lock_state();
        return function(state_unlocked());
    }

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_for(std::string const& api) const;
    std::vector<RecordedRequest> unhandled_requests() const;
    void clear_requests();

    void script(Fault fault);
    void clear_faults();

    // Adds or replaces the handler of one API method, for tests that need a reply
    // the built-in families do not give.
    void handle(std::string api, std::string method, Handler handler, Access access = Access::Session);

    // TCP connections accepted so far, both schemes together.
    std::size_t connection_count() const;
    // TCP connections accepted and not yet closed by the fake.
    std::size_t open_connection_count() const;

    struct Impl;

private:
    std::unique_lock<std::mutex> lock_state();
    NasState& state_unlocked();

    std::unique_ptr<Impl> m_impl;
};

}
