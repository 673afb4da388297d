#pragma once
// Every text the photo commands answer, used exactly.

namespace tarvelo::photos::texts {

// Before the client's text, or the status with its reason ("404 Not Found").
inline constexpr char const* thumbnail_request_failed = "Thumbnail request failed: ";

}
