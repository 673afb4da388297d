#pragma once
// The installation of a package from its download link: ask the device to download
// it, check the download until the device reports the file, then install that file.

#include "admin/records.h"
#include "session/synology_api.h"

#include <chrono>

namespace tarvelo::admin::packages {

// The pace of the download checks: 40 checks, 3 s before each. Tests shorten it.
struct Polling {
    std::chrono::milliseconds interval { 3000 };
    int checks { 40 };
};
Polling polling();
void set_polling(Polling);

// The single-line rendering of a JSON value in the flow's progress lines and texts:
// Null, Bool(true), Number(1), String("a"), Array [..], Object {"key": ..}.
std::string render(Json const&);
std::string render_result(ErrorOr<Json> const&);

// The whole flow on a session the caller holds locked.
ErrorOr<Json> install(SynologyApi const&, InstallRequest const&);

}
