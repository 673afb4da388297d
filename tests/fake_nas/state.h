#pragma once
// The fake device's content: plain structs that tests read and change through
// `FakeNas::with_state`. Handlers render them in the shapes real devices answer.
// Each API family keeps its own state in its folder (`fake_nas/<family>/state.h`);
// NasState holds one member per family.

#include "base/result.h"
#include "fake_nas/admin/state.h"
#include "fake_nas/auth/state.h"
#include "fake_nas/file_station/state.h"
#include "fake_nas/media/state.h"
#include "fake_nas/photos/library.h"
#include "fake_nas/system/state.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::fake {

// DSM error codes the fake answers, under the names DSM documents for them.
namespace dsm_error {
inline constexpr int unknown = 100;
inline constexpr int bad_parameter = 101;
inline constexpr int no_such_api = 102;
inline constexpr int no_such_method = 103;
inline constexpr int permission_denied = 105; // signed in, but not allowed (non-admin)
inline constexpr int session_timeout = 106;
inline constexpr int sid_not_found = 119;     // unknown session or anti-forgery token
inline constexpr int wrong_password = 400;
inline constexpr int account_disabled = 401;
inline constexpr int session_denied = 402;    // the account may not open that session
inline constexpr int otp_required = 403;
inline constexpr int otp_wrong = 404;
}

struct NasState {
    AuthState auth;
    SystemState system;
    FileStationState file_station;
    media::MediaState media;      // thumbnails
    AdminState admin { default_admin_state() }; // users, groups, shares, privileges, containers, catalogue
    photos::Library photos { photos::default_library() }; // SYNO.Foto.* and SYNO.FotoTeam.*
};

// The content of a freshly made fake device: one administrator account, a small
// realistic device. Tests start from it and change what they need.
NasState default_state();
// The demo device: the accounts "demo"/"demo" (administrator) and "twostep"/"twostep"
// (asks for the two-step code `demo_two_step_code`), and fuller content.
NasState demo_state();
inline constexpr char const* demo_two_step_code = "123456";

// DSM envelopes.
Json ok(Json data = Json::object());
Json fail(int code, Json extra = Json::object()); // extra members of `error`

}
