#pragma once
// Build-time facts about the application.

namespace tarvelo::app_info {

inline constexpr char const* product_name = "Tarvelo Pro";
// From the build (web/package.json is the one source).
inline constexpr char const* version = TARVELO_VERSION;
inline constexpr char const* description = "Tarvelo Pro - Multi-NAS Manager";
// Reverse-domain identifier; also the name of the encrypted store's folder.
inline constexpr char const* identifier = "app.tarvelo.pro";
inline constexpr char const* package_name = "tarvelos";
inline constexpr char const* maker = "Tarvelo";
// The origin the page is served from (the window's asset scheme).
inline constexpr char const* page_origin = "app://localhost";

}
