#include "signin/login.h"

#include "base/diagnostics.h"
#include "base/utf8.h"
#include "signin/quickconnect.h"
#include "session/texts.h"
#include "signin/texts.h"

#include <cctype>
#include <optional>

namespace tarvelo::signin {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t index = 0; index < prefix.size(); ++index) {
        if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index])
            return false;
    }
    return true;
}

// An unsigned 16-bit decimal number: an optional "+", then digits only.
std::optional<std::uint16_t> read_port(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
        if (value > 65535)
            return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

LoginResponse refused(std::string error, std::optional<std::int64_t> error_code = std::nullopt)
{
    LoginResponse response;
    response.success = false;
    response.error = std::move(error);
    response.error_code = error_code;
    return response;
}

// A session whose client refuses any certificate but `pin` (unless it verifies), or
// takes any while no pin is given.
SynologyApi new_session(ParsedAddress const& address, std::optional<std::string> const& pin)
{
    auto session = SynologyApi::create(address.host, address.port,
        address.https ? SynologyApi::Scheme::Https : SynologyApi::Scheme::Http);
    if (address.https && pin && !pin->empty())
        session.client.pin_certificate(*pin);
    return session;
}

bool answers_administrator_calls(SynologyApi const& session)
{
    auto reply = session.send(administrator_probe());
    return reply && is_success(*reply);
}

void fill_device_information(LoginResponse& response, SynologyApi const& session)
{
    auto reply = session.send(device_information());
    if (reply)
        read_device_information(response, *reply);
}

}

ErrorOr<Json> sign_in_session(SynologyApi& session, Credentials const& credentials, SessionKind const& kind)
{
    auto reply = TRY(session.send(login(credentials, kind)));
    take_login_reply(session, reply, kind.name);
    return reply;
}

void take_login_reply(SynologyApi& session, Json const& reply, std::string const& session_name)
{
    if (is_success(reply)) {
        Json const data = data_of(reply);
        session.sid = text_member(data, "sid");
        session.synotoken = text_member(data, "synotoken");
        session.session_name = session_name;
        using texts::Received;
        auto const device_token = text_member(data, "did") || text_member(data, "device_id") ? Received::Yes : Received::No;
        write_diagnostic(texts::sign_in_succeeded_line(session_name, device_token, session.synotoken ? Received::Yes : Received::No));
    } else {
        Json error = reply.is_object() && reply.contains("error") ? reply["error"] : Json();
        hide_secret_members(error);
        write_diagnostic(texts::sign_in_failed_line(session_name, error_code_of(reply).value_or(0),
            error.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
}

void read_device_information(LoginResponse& response, Json const& reply)
{
    if (!is_success(reply))
        return;
    Json data = data_of(reply);
    response.model = text_member(data, "model");
    response.dsm_version = text_member(data, "version_string");
    if (!response.dsm_version) {
        if (auto version = text_member(data, "version"))
            response.dsm_version = "DSM " + *version;
    }
    response.serial = text_member(data, "serial");
    response.hostname = text_member(data, "hostname");
}

ParsedAddress parse_address(std::string_view text)
{
    text = utf8::trim_white_space(text);
    ParsedAddress address;
    if (starts_with_ignoring_case(text, "https://")) {
        address.https = true;
        text.remove_prefix(8);
    } else if (starts_with_ignoring_case(text, "http://")) {
        address.https = false;
        text.remove_prefix(7);
    }
    while (text.ends_with('/'))
        text.remove_suffix(1);

    std::uint16_t const default_port = address.https ? 5001 : 5000;
    auto first_colon = text.find(':');
    address.host = std::string(text.substr(0, first_colon));
    address.port = default_port;
    if (first_colon != std::string_view::npos) {
        auto rest = text.substr(first_colon + 1);
        auto port_text = rest.substr(0, rest.find(':'));
        address.port = read_port(port_text).value_or(default_port);
    }
    return address;
}

LoginResponse sign_in(LoginRequest const& request, AppState& state)
{
    std::string_view const typed = utf8::trim_white_space(request.address);

    ParsedAddress address;
    if (quickconnect::is_quickconnect(typed)) {
        auto endpoint = quickconnect::resolve(quickconnect::extract_id(typed));
        if (!endpoint)
            return refused(texts::quickconnect_failed(endpoint.error()));
        // The probe race may answer a plain-HTTP twin; the password goes out in clear
        // only when the user types http:// for it.
        if (!endpoint->https)
            return refused(texts::quickconnect_plain_http(endpoint->host, endpoint->port));
        address = { endpoint->host, endpoint->port, endpoint->https };
    } else {
        address = parse_address(typed);
    }
    // Only a scheme typed in lower case counts as the user's choice of scheme.
    bool const scheme_typed = typed.starts_with("https://") || typed.starts_with("http://");

    Credentials const credentials { request.username, request.password, request.otp_code, request.device_id };
    auto pin = address.https ? request.certificate_sha256 : std::nullopt;
    auto session = new_session(address, pin);
    auto outcome = sign_in_session(session, credentials);

    // The handshake refused a certificate that is not the trusted one: the login
    // request never went out. The reply names it, for the user to trust or not.
    if (!outcome && pin) {
        if (auto presented = session.client.refused_certificate(); !presented.empty()) {
            auto response = refused(texts::certificate_changed(*pin, presented));
            response.certificate_sha256 = presented;
            return response;
        }
    }
    // No scheme typed and HTTPS out of reach: no retry over plain HTTP, which would
    // send the password in clear without the user's word.
    if (!outcome && address.https && !scheme_typed && outcome.error().starts_with(session_text::network_error_prefix))
        return refused(texts::https_unreachable(address.host, address.port, outcome.error()));

    // From here on the session holds the device to the certificate it presented.
    std::optional<std::string> presented;
    if (address.https) {
        if (auto seen = session.client.presented_certificate(); !seen.empty()) {
            presented = seen;
            session.client.pin_certificate(seen);
            pin = seen;
        }
    }

    bool through_file_station = false;
    if (outcome && !is_success(*outcome) && error_code_of(*outcome) == 402) {
        write_diagnostic(texts::file_station_fallback_line());
        auto fallback = new_session(address, pin);
        auto fallback_outcome = sign_in_session(fallback, credentials, file_station_session());
        if (fallback_outcome && is_success(*fallback_outcome)) {
            session = std::move(fallback);
            outcome = std::move(fallback_outcome);
            through_file_station = true;
        }
    }

    if (!outcome)
        return refused(outcome.error());
    if (!is_success(*outcome)) {
        auto code = error_code_of(*outcome);
        return refused(texts::sign_in_refusal(code), code);
    }

    LoginResponse response;
    response.success = true;
    response.host = address.host;
    response.port = address.port;
    response.use_https = address.https;
    response.is_admin = !through_file_station && session.sid && answers_administrator_calls(session);
    fill_device_information(response, session);

    // Stored at once: a command still running on the session it replaces finishes on
    // that one, and the sign-in never waits for it.
    state.session->store(std::move(session));
    update_proxy_state(state);

    Json data = data_of(*outcome);
    response.did = text_member(data, "did");
    if (!response.did)
        response.did = text_member(data, "device_id");
    response.certificate_sha256 = presented;
    return response;
}

void update_proxy_state(AppState& state)
{
    state.session->with_current([&](std::optional<SynologyApi> const& current) {
        if (!current)
            return;
        auto target = state.proxy_session->lock();
        auto device = current->address();
        device.sid = device.sid.value_or(""); // the proxy's target always names one, empty when none
        *target = std::move(device);
    });
}

void sign_out(AppState& state)
{
    // The slot is emptied first, so no command starts on the session being signed
    // out; one still running on it finishes on its own handle, and the sign-out does
    // not wait for it.
    auto taken = state.session->take();
    if (taken && taken->sid) {
        // The reply does not matter: the session is dropped whatever the device says.
        (void)taken->send(logout(taken->session_name));
    }
}

}
