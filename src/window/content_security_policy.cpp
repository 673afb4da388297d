#include "window/content_security_policy.h"

#include <utility>

namespace tarvelo {

namespace {

// "scheme://host[:port]" of an address, or nothing.
std::string_view address_origin(std::string_view address)
{
    auto const scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    auto const path = address.find('/', scheme_end + 3);
    return address.substr(0, path);
}

}

std::string content_security_policy(std::string_view image_base, std::uint16_t proxy_port)
{
    // The media proxy listens on 127.0.0.1 on the port chosen at start-up; the page
    // always names it by that address. Without a proxy there is nothing to allow.
    std::string const media_proxy = proxy_port == 0 ? std::string() : " http://127.0.0.1:" + std::to_string(proxy_port);
    std::string images = "'self' data: https:" + media_proxy;
    // An https picture origin is already allowed; a plain http one is added by name.
    if (auto const origin = address_origin(image_base); origin.starts_with("http://") && origin.size() > 7)
        images.append(" ").append(origin);
    std::pair<std::string_view, std::string> const directives[] = {
        { "default-src", "'none'" },
        { "script-src", "'self'" },
        { "style-src", "'self'" },
        { "img-src", images },
        { "font-src", "'self'" },
        { "media-src", "blob:" + media_proxy },
        { "connect-src", "'self'" + media_proxy },
        { "base-uri", "'none'" },
        { "form-action", "'none'" },
    };
    std::string policy;
    for (auto const& [name, sources] : directives) {
        if (!policy.empty())
            policy += "; ";
        policy.append(name).append(" ").append(sources);
    }
    return policy;
}

}
