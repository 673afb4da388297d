// SYNO.API.Auth: sign-in with accounts, two-step codes and remembered-device tokens,
// and sign-out.

#include "fake_nas/registry.h"

namespace tarvelo::fake {

namespace {

Json login(Call& call)
{
    auto& state = call.state;
    auto username = call.param("account");
    auto const* account = state.auth.find_account(username);
    // An unknown account and a wrong password both answer wrong_password. The disabled check runs
    // only after the password has matched, so only a caller who knows the password learns that an
    // account is disabled.
    if (!account || account->password != call.param("passwd"))
        return fail(dsm_error::wrong_password);
    if (account->disabled)
        return fail(dsm_error::account_disabled);
    auto session_name = call.param("session", "Core");
    if (state.auth.refused_sessions.contains(session_name))
        return fail(dsm_error::session_denied);

    auto device_token = call.param("device_id");
    // A device token counts only when it is registered and maps to this same username. A token
    // remembered for another account does not skip this account's two-step code.
    auto remembered = !device_token.empty() && state.auth.device_tokens.contains(device_token)
        && state.auth.device_tokens.at(device_token) == username;
    auto otp_code = call.param("otp_code");
    std::optional<std::string> new_device_token;
    // Accounts without an otp_code skip this block. For them enable_device_token is ignored and no
    // token is issued, and a remembered device likewise gets no new token.
    if (account->otp_code && !remembered) {
        if (otp_code.empty())
            return fail(dsm_error::otp_required);
        if (otp_code != *account->otp_code)
            return fail(dsm_error::otp_wrong);
        if (call.param("enable_device_token") == "yes") {
            new_device_token = random_token(86);
            state.auth.device_tokens[*new_device_token] = username;
        }
    }

    Session session { username, session_name, std::nullopt, false };
    Json data = Json { { "account", username }, { "ik_message", "" }, { "is_portal_port", false } };
    auto sid = random_token(86);
    data["sid"] = sid;
    // A session that asked for an anti-forgery token must send it back on every call;
    // without one, DSM answers a placeholder.
    if (call.param("enable_syno_token") == "yes") {
        session.synotoken = random_token(11);
        data["synotoken"] = *session.synotoken;
    } else {
        data["synotoken"] = "--------";
    }
    // The key follows names_device_token_did: "did" when it is set, "device_id" otherwise.
    if (new_device_token)
        data[state.auth.names_device_token_did ? "did" : "device_id"] = *new_device_token;
    state.auth.sessions[sid] = std::move(session);
    return ok(std::move(data));
}

Json logout(Call& call)
{
    // Erasing an unknown sid removes nothing, and the answer is still success.
    call.state.auth.sessions.erase(call.sid);
    return Json { { "success", true } };
}

}

void register_auth(Registry& registry)
{
    registry.add("SYNO.API.Auth", "login", Access::Public, login);
    registry.add("SYNO.API.Auth", "logout", Access::Public, logout);
}

}
