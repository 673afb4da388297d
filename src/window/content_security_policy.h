#pragma once
// The content security policy that every response of the app's asset scheme carries.
//
// Scripts and style sheets come only from the app's own origin and never inline, so
// that markup which ever reached the page unescaped could not run script, and with it
// call the program's commands. What the views load from elsewhere is allowed by kind:
//   images       the app, data: URLs (device and photo thumbnails), the loopback
//                media proxy, and https addresses (the movie service's posters and
//                backdrops, the package pictures at the addresses the package
//                server's list gives); the movie service's picture origin as well
//                when it is configured as plain http
//   media        the loopback media proxy, and blob: URLs (mpegts.js feeds the
//                video element through a media source)
//   connections  the app, the loopback media proxy (mpegts.js fetches the stream)
//   fonts        the app (the fonts are part of the page)
// Everything else (frames, objects, workers, form targets, a base URL) is refused.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

// `image_base` is the movie service's picture address ("https://host/path");
// `proxy_port` the media proxy's port, named in the policy (0: no proxy is allowed).
std::string content_security_policy(std::string_view image_base, std::uint16_t proxy_port);

}
