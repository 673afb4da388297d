/*
 * Builds the DSM requests of signing in and out as DsmRequest values. Login assembles its
 * parameter map from the credentials and the session kind, and adds the optional members only when
 * their inputs are present and non-empty. The other requests pass fixed values.
 */
#include "signin/requests.h"

namespace tarvelo::signin {

DsmRequest login(Credentials const& credentials, SessionKind const& session)
{
    DsmParameters parameters {
        { "api", "SYNO.API.Auth" },
        { "version", session.version },
        { "method", "login" },
        { "account", credentials.account },
        { "passwd", credentials.password },
        { "session", session.name },
        { "format", "sid" },
    };
    // Exact, case-sensitive match, so a FileStation session asks for no token.
    if (session.name == "Core" || session.name == "DSM")
        parameters["enable_syno_token"] = "yes";
    if (credentials.device_token && !credentials.device_token->empty()) {
        parameters["device_id"] = *credentials.device_token;
        parameters["device_name"] = device_name_for_tokens;
    }
    // With both a device token and a code, device_name is set twice to the same value.
    if (credentials.otp_code && !credentials.otp_code->empty()) {
        parameters["otp_code"] = *credentials.otp_code;
        parameters["enable_device_token"] = "yes";
        parameters["device_name"] = device_name_for_tokens;
    }
    return DsmRequest { "auth.cgi", std::move(parameters), Effect::Writes, Verb::Post };
}

DsmRequest logout(std::string const& session_name)
{
    return DsmRequest { "auth.cgi", { { "api", "SYNO.API.Auth" }, { "version", "6" }, { "method", "logout" }, { "session", session_name } }, Effect::Writes };
}

DsmRequest administrator_probe() { return entry_read("SYNO.Core.System.Utilization", "1", "get"); }

DsmRequest device_information() { return entry_read("SYNO.DSM.Info", "2", "getinfo"); }

}
