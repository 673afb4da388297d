#pragma once
// The walk of a folder tree for the video and music libraries.

#include "session/synology_api.h"
#include "media/media_requests.h"

namespace tarvelo::media {

// Lists `folder` and every folder below it, depth first (a folder's last-named
// subfolder next), one listing of at most 2000 entries per folder, and answers the
// files of the library found: the video reply {"success", "total", "videos"} or the
// audio reply {"files", "success", "total"}. A folder the device refuses or that is
// empty is skipped; the first listing that fails in transport fails the scan with its
// text. A folder already listed in this scan is not listed again, so a device that
// reports a folder inside itself cannot keep the scan going for ever.
ErrorOr<Json> scan_library(SynologyApi const& session, std::string const& folder, Library library);

}
