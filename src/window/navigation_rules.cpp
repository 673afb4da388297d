#include "window/navigation_rules.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tarvelo {

namespace {

std::string lower_scheme(std::string_view uri)
{
    auto const colon = uri.find(':');
    if (colon == std::string_view::npos)
        return {};
    return ascii::lower(uri.substr(0, colon));
}

}

PageOrigin origin_of(std::string_view uri)
{
    std::string_view const origin = app_origin;
    if (uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/'))
        return PageOrigin::Local;
    return PageOrigin::Remote;
}

bool opens_externally(std::string_view uri)
{
    constexpr std::array<std::string_view, 4> schemes { "http", "https", "mailto", "tel" };
    return std::ranges::find(schemes, lower_scheme(uri)) != schemes.end();
}

NavigationVerdict decide_navigation(std::string_view uri, NavigationTarget target, NavigationCause cause)
{
    bool const followed_link = cause != NavigationCause::Other;
    if (opens_externally(uri)) {
        if (target == NavigationTarget::NewWindow || followed_link)
            return NavigationVerdict::OpenExternally;
        return NavigationVerdict::Refuse;
    }
    if (target == NavigationTarget::NewWindow)
        return NavigationVerdict::Refuse;
    // A frame's inline document loads; an empty page never replaces the app's (a script
    // that sends the window to about:blank would leave it blank, with nothing to come back).
    if (origin_of(uri) == PageOrigin::Local || uri == "about:srcdoc")
        return NavigationVerdict::Load;
    return NavigationVerdict::Refuse;
}

}
