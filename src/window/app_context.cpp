/*
 * Assembles the AppContext the shell runs on. It fills the configuration and product facts from
 * app_info and fixed values, parses the version and the development address, and builds the
 * permission catalogue and then the command access table resolved from it. TRY returns the first
 * parse or resolution error, so a bad constant stops start-up rather than yielding a partial
 * context.
 */
#include "window/app_context.h"

#include "base/app_info.h"

#include <charconv>

namespace tarvelo {

namespace {

constexpr char const* development_address = "http://127.0.0.1:1420";

// Rejects empty digits and a leading zero such as "07", but allows "0" on its own. from_chars must
// consume every character and fit a uint64, so "1a" or a 21-digit number fails. Every error names
// the whole version text, not just the failing part.
ErrorOr<std::uint64_t> parse_version_number(std::string_view digits, std::string_view whole)
{
    auto failure = [&] { return std::unexpected("invalid semantic version: " + std::string(whole)); };
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
        return failure();
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return failure();
    return value;
}

}

ErrorOr<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    auto const first = text.find('.');
    auto const second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos)
        return std::unexpected("invalid semantic version: " + std::string(text));
    SemanticVersion version;
    version.major = TRY(parse_version_number(text.substr(0, first), text));
    version.minor = TRY(parse_version_number(text.substr(first + 1, second - first - 1), text));
    version.patch = TRY(parse_version_number(text.substr(second + 1), text));
    return version;
}

ErrorOr<DevelopmentUrl> DevelopmentUrl::parse(std::string_view text)
{
    auto failure = [&] { return std::unexpected("invalid development URL: " + std::string(text)); };
    constexpr std::string_view scheme = "http://";
    if (!text.starts_with(scheme))
        return failure();
    auto const authority = text.substr(scheme.size());
    auto const colon = authority.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return failure();
    DevelopmentUrl url;
    url.host = std::string(authority.substr(0, colon));
    auto const port = authority.substr(colon + 1);
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), url.port);
    if (error != std::errc() || end != port.data() + port.size() || url.port == 0)
        return failure();
    return url;
}

ErrorOr<AppContext> build_app_context(AssetTable const& assets)
{
    AppContext context;
    auto& configuration = context.configuration;
    configuration.product_name = app_info::product_name;
    configuration.version = app_info::version;
    configuration.identifier = app_info::identifier;
    configuration.windows.push_back(WindowSettings {});
    configuration.development_url = TRY(DevelopmentUrl::parse(development_address));
    configuration.front_end_folder = "../dist";
    configuration.bundle_icons = { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" };

    context.product = ProductInfo {
        app_info::product_name,
        TRY(SemanticVersion::parse(app_info::version)),
        app_info::maker,
        app_info::description,
        app_info::package_name,
    };
    context.catalogue = make_permission_catalogue();
    context.access = TRY(CommandAccessTable::make(context.catalogue));
    // Only a pointer is kept, so the caller's asset table must outlive the context.
    context.assets = &assets;
    context.icon = default_window_icon();
    return context;
}

}
