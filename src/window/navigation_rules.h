#pragma once
// Where the page may go: its own pages load in the window; web, mail and telephone
// links that the user follows open in the system's default handler; nothing else
// loads, so the window never shows a remote page.

#include "base/app_info.h"
#include "window/command_access.h"

#include <string_view>

namespace tarvelo {

// The scheme and origin under which the asset table is served.
inline constexpr char const* app_scheme = "app";
inline constexpr char const* app_host = "localhost";
inline constexpr char const* app_origin = app_info::page_origin;
inline constexpr char const* app_start_page = "app://localhost/index.html";

PageOrigin origin_of(std::string_view uri);

enum class NavigationTarget {
    SameWindow,
    NewWindow, // a link with a new-window target, or window.open
};

enum class NavigationCause {
    LinkClick,      // the user clicked a link
    LinkClickWithModifier, // ... with Ctrl or Shift held
    Other,          // scripts, redirects, form submissions, reloads
};

enum class NavigationVerdict {
    Load,
    OpenExternally,
    Refuse,
};

NavigationVerdict decide_navigation(std::string_view uri, NavigationTarget target, NavigationCause cause);

// http, https, mailto and tel: the schemes that a followed link hands to the default handler.
bool opens_externally(std::string_view uri);

}
