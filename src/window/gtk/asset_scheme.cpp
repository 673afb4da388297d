#include "window/gtk/asset_scheme.h"

#include "media/media_proxy.h"
#include "media/movie_search.h"
#include "platform/allocator.h"
#include "window/content_security_policy.h"
#include "window/navigation_rules.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace tarvelo::gtk {

namespace {

void fail(WebKitURISchemeRequest* request, char const* reason)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, reason);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// The host part of "app://HOST/...".
std::string_view host_of(std::string_view uri)
{
    auto const start = uri.find("://");
    if (start == std::string_view::npos)
        return {};
    auto const rest = uri.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// The policy names the media proxy's port. The setup task binds the proxy as the
// window opens, well before the page's first request in practice; should that request
// come first, it waits a little for the port, and while the proxy is starting still
// the policy allows no proxy and is made again for the next response.
std::string const& policy()
{
    static std::optional<std::string> settled;
    static std::string unsettled;
    if (settled)
        return *settled;
    auto const port = media::process_proxy_port(std::chrono::seconds(2));
    auto text = content_security_policy(media::movie_image_base(), port.value_or(0));
    if (!port)
        return unsettled = std::move(text);
    return *(settled = std::move(text));
}

// Each file is decompressed for its request and its copy freed once WebKit has read
// it, but the heap keeps the freed pages (up to 8 MiB at its top, see allocator.h).
// Once the main loop has nothing left to do after a burst of requests, they go back
// to the system: one pass however many copies were freed.
std::atomic<bool> giving_back { false };

gboolean give_back_after_requests(gpointer)
{
    giving_back = false;
    give_back_free_memory();
    return G_SOURCE_REMOVE;
}

void free_served_copy(gpointer owned)
{
    delete static_cast<Bytes*>(owned);
    if (!giving_back.exchange(true))
        g_idle_add_full(G_PRIORITY_LOW, give_back_after_requests, nullptr, nullptr);
}

void on_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto const& table = *static_cast<AssetTable const*>(data);
    // Only the one origin is served, so that every page of the program shares it.
    if (host_of(webkit_uri_scheme_request_get_uri(request)) != app_host) {
        fail(request, "unknown host");
        return;
    }
    char const* path = webkit_uri_scheme_request_get_path(request);
    auto served = table.serve(path ? path : "/");
    if (!served) {
        fail(request, "not found");
        return;
    }
    auto* content = new Bytes(std::move(served->content));
    GBytes* bytes = g_bytes_new_with_free_func(content->data(), content->size(), free_served_copy, content);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    std::string const mime_type(served->mime_type);
    webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
    // The type as a header too, so that fetch() in the page sees it like any server's.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime_type.c_str());
    soup_message_headers_replace(headers, "Content-Security-Policy", policy().c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}

void register_asset_scheme(WebKitWebContext* context, AssetTable const& table)
{
    webkit_web_context_register_uri_scheme(context, app_scheme, on_request, const_cast<AssetTable*>(&table), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

}
