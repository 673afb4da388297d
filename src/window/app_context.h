#pragma once
// Everything start-up hands to the window shell: the configuration, the product facts,
// the default window icon, the command access table and the asset table. Built once,
// before the event loop runs, and read-only afterwards.

#include "window/asset_table.h"
#include "window/command_access.h"
#include "window/window_icon.h"
#include "base/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelo {

struct SemanticVersion {
    std::uint64_t major { 0 };
    std::uint64_t minor { 0 };
    std::uint64_t patch { 0 };

    // "MAJOR.MINOR.PATCH", digits only, no leading zeros.
    static ErrorOr<SemanticVersion> parse(std::string_view text);
    bool operator==(SemanticVersion const&) const = default;
};

// A loopback development server address "http://HOST:PORT".
struct DevelopmentUrl {
    std::string host;
    std::uint16_t port { 0 };

    static ErrorOr<DevelopmentUrl> parse(std::string_view text);
};

struct WindowSettings {
    std::string label { "main" };
    std::string page { "index.html" };
    std::string title { "Tarvelo Pro" };
    int width { 1280 };
    int height { 800 };
    int min_width { 960 };
    int min_height { 640 };
    bool centred { true };
    bool decorations { false };
    bool shadow { true };
    bool resizable { true };
    bool closable { true };
    bool visible { true };
    bool focused { true };
};

struct AppConfiguration {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowSettings> windows;
    DevelopmentUrl development_url;
    std::string front_end_folder;
    std::vector<std::string> bundle_icons;
};

struct ProductInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct AppContext {
    AppConfiguration configuration;
    AssetTable const* assets { nullptr };
    WindowIcon icon;
    ProductInfo product;
    PermissionCatalogue catalogue;
    CommandAccessTable access;
};

// The context of this program around the given asset table.
ErrorOr<AppContext> build_app_context(AssetTable const& assets);

}
