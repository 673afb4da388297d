#pragma once
// The installation of a package from its download link: ask the device to download
// it, check the download until the device reports the file, then install that file.

#include "admin/records.h"
#include "command/app_state.h"
#include "session/synology_api.h"

namespace tarvelo::admin::packages {

// The single-line rendering of a JSON value in the flow's progress lines and texts:
// Null, Bool(true), Number(1), String("a"), Array [..], Object {"key": ..}.
std::string render(Json const&);
std::string render_result(ErrorOr<Json> const&);

// The whole flow on a session the caller holds locked, its download checks at the
// pace `polling` sets (the state's `install_polling`: 40 checks, 3 s before each, 15 s
// for each, given up after 5 failures in a row; tests shorten it).
ErrorOr<Json> install(SynologyApi const&, InstallRequest const&, InstallPolling const& polling);

}
