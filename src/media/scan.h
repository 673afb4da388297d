#pragma once
// The walk of a folder tree for the video and music libraries.

#include "media/requests.h"
#include "session/synology_api.h"

#include <cstddef>
#include <string>

namespace tarvelo::media {

// How far one scan may go. A scan holds the session lock from its first listing to its
// answer, so these bound how long every other session command may have to wait: at
// most `folders` listings, each within the session's request time-out.
struct ScanBounds {
    std::size_t depth { 64 };      // folder levels below the scanned folder
    std::size_t folders { 250'000 }; // listings in one scan, some twenty times a large real library
};

// Lists `folder` and every folder below it, depth first (a folder's last-named
// subfolder next), one listing of at most 2000 entries per folder, and answers the
// files of the library found: the video reply {"success", "total", "videos"} or the
// audio reply {"files", "success", "total"}. A folder the device refuses or that is
// empty is skipped; the first listing that fails in transport fails the scan with its
// text.
//
// A folder already listed in this scan is not listed again: neither one of the same
// path nor one whose `real_path` (where the device says the folder really is, which
// names the target of a symbolic link) was already seen. So a link to a parent
// costs one listing instead of an endless /a/l/a/l/... walk. A device whose listings
// keep naming new folders anyway is walked no further once it passes a bound: the
// reply then holds what was found until then and names the stop in one more member,
// `stopped` (`texts::scan_too_deep_text` or `texts::scan_too_large_text`), so that
// the page keeps the tracks and says that the scan stopped.
ErrorOr<Json> scan_library(SynologyApi const& session, std::string const& folder, Library library, ScanBounds bounds = {});

}
