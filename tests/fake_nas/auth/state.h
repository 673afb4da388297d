#pragma once
// The fake device's accounts and sessions (SYNO.API.Auth).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::fake {

struct Account {
    std::string username;
    std::string password;
    bool admin { true };
    std::optional<std::string> otp_code; // when set, sign-in asks for this two-step code
    bool disabled { false };
};

// One signed-in session.
struct Session {
    std::string account;
    std::string session_name;        // "Core", "FileStation", ...
    std::optional<std::string> synotoken; // required as X-SYNO-TOKEN when present
    bool expired { false };          // answers 106 from then on
};

struct AuthState {
    std::vector<Account> accounts { { "admin", "admin-password" } };
    // Session names that sign-in refuses with 402 for every account ("Core" makes
    // clients fall back to the "FileStation" session).
    std::set<std::string> refused_sessions;
    // Remembered-device tokens: token → account. Sign-in with a token skips the
    // two-step code of that account.
    std::map<std::string, std::string> device_tokens;
    // DSM 6 named the remembered-device token `did` in the sign-in reply; DSM 7 names
    // it `device_id`.
    bool names_device_token_did { false };
    std::map<std::string, Session> sessions; // sid → session

    Account const* find_account(std::string const& username) const;
};

}
