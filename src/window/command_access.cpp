/*
 * Turns the shell's permission manifests into a table of allowed shell commands and URL scopes,
 * and routes each bridge call by it. make_permission_catalogue builds manifests in which each
 * command has an allow- and a deny- permission and each group has a default set.
 * CommandAccessTable::make resolves the fixed granted_permissions list through that catalogue,
 * recursing into default sets, into keys of the form "plugin:{group}|{command}". Denied keys drop
 * out, and each remaining key gets one grant limited to local pages in the window "main".
 * route_call consults these grants for shell calls, and url_allowed checks opener URLs against the
 * collected glob patterns.
 */
#include "window/command_access.h"

#include "base/ascii.h"
#include "window/texts.h"

#include <algorithm>
#include <array>
#include <set>

namespace tarvelo {

namespace {

// One core command group: every command it has, and the subset its default set allows. An empty
// defaults list means all commands are allowed by default (see make_permission_catalogue).
struct GroupCommands {
    std::string_view name;
    std::vector<std::string_view> commands;
    std::vector<std::string_view> defaults;
};

// A function-local static, built on the first call and shared by every later call. The menu, path,
// resources and tray groups have empty defaults.
std::vector<GroupCommands> const& core_groups()
{
    static std::vector<GroupCommands> const groups {
        { "app",
            { "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers", "identifier", "name",
                "register_listener", "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility", "shell_version", "version" },
            { "bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version", "version" } },
        { "event", { "emit", "emit_to", "listen", "unlisten" }, { "emit", "emit_to", "listen", "unlisten" } },
        { "image", { "from_bytes", "from_path", "new", "rgba", "size" }, { "from_bytes", "from_path", "new", "rgba", "size" } },
        { "menu",
            { "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend", "remove",
                "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
                "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text" },
            {} },
        { "path", { "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory" }, {} },
        { "resources", { "close" }, {} },
        { "tray",
            { "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
                "set_temp_dir_path", "set_title", "set_tooltip", "set_visible" },
            {} },
        { "webview",
            { "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews", "internal_toggle_devtools",
                "print", "reparent", "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
                "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
                "webview_show", "webview_size" },
            { "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size" } },
        { "window",
            { "available_monitors", "center", "close", "create", "current_monitor", "cursor_position", "destroy", "get_all_windows",
                "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
                "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size",
                "primary_monitor", "request_user_attention", "scale_factor", "set_always_on_bottom", "set_always_on_top",
                "set_background_color", "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
                "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects",
                "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
                "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
                "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar",
                "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
                "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize" },
            { "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position", "inner_size",
                "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
                "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor", "theme", "title" } },
    };
    return groups;
}

// The permissions the page uses, and no more: the page-drawn title bar's window
// actions (the drag region's start_dragging and internal_toggle_maximize among them),
// web links that the opener hands to the default handler, and a finished download shown
// in the file manager. The stock default sets would grant some ninety commands the
// page never calls.
constexpr std::array<std::string_view, 10> granted_permissions { "core:window:allow-close", "core:window:allow-internal-toggle-maximize",
    "core:window:allow-is-maximized", "core:window:allow-maximize", "core:window:allow-minimize", "core:window:allow-start-dragging",
    "core:window:allow-unmaximize", "opener:allow-open-url", "opener:allow-reveal-item-in-dir", "opener:allow-default-urls" };

constexpr std::array<std::string_view, 4> default_urls { "mailto:*", "tel:*", "http://*", "https://*" };

// Permission identifiers use dashes where command names use underscores, so "start_dragging"
// becomes "start-dragging".
std::string dashed(std::string_view command)
{
    std::string text(command);
    std::ranges::replace(text, '_', '-');
    return text;
}

// Each command yields two permissions: "allow-X", which allows it, and "deny-X", which denies it.
// For "close" these are allow-close and deny-close. The default set is left empty for the caller
// to fill.
PermissionManifest group_manifest(std::string_view manifest_name, std::vector<std::string_view> const& commands)
{
    PermissionManifest manifest { std::string(manifest_name), {}, {} };
    for (auto command : commands) {
        manifest.permissions.push_back({ "allow-" + dashed(command), { std::string(command) }, {}, {} });
        manifest.permissions.push_back({ "deny-" + dashed(command), {}, { std::string(command) }, {} });
    }
    return manifest;
}

// The manifest part of a permission name: "core:window:allow-close" -> "core:window".
std::pair<std::string_view, std::string_view> split_permission(std::string_view identifier)
{
    // rfind splits at the last colon, so only the final segment is the permission name. An
    // identifier with no colon is taken as a manifest name meaning its default set, so "opener"
    // becomes ("opener", "default").
    auto const colon = identifier.rfind(':');
    if (colon == std::string_view::npos)
        return { identifier, "default" };
    return { identifier.substr(0, colon), identifier.substr(colon + 1) };
}

// The bridge's group name of a manifest: "core:window" -> "window", "opener" -> "opener".
std::string_view bridge_group(std::string_view manifest_name)
{
    // Of the manifests built here, only "core" itself lacks the "core:" prefix and keeps its whole
    // name.
    return manifest_name.starts_with("core:") ? manifest_name.substr(5) : manifest_name;
}

// What resolving the granted permissions collects: the allowed and denied command keys, each
// "plugin:{group}|{command}", and the URL patterns of each bridge group.
struct Resolution {
    std::set<std::string> allowed_keys;
    std::set<std::string> denied_keys;
    std::map<std::string, std::vector<std::string>> urls_by_group;
};

// depth counts nested default sets, and past 8 levels resolution fails. This also stops a default
// set that names itself from recursing without end. A granted permission starts at depth 0, so
// "core:default" reaches its groups' default sets at depth 1 and their allow- permissions at depth
// 2.
ErrorOr<void> resolve_permission(PermissionCatalogue const& catalogue, std::string_view identifier, Resolution& resolution, int depth = 0)
{
    if (depth > 8)
        return std::unexpected("permission sets nest too deep: " + std::string(identifier));
    auto [manifest_name, permission_name] = split_permission(identifier);
    auto manifest = std::ranges::find(catalogue, manifest_name, &PermissionManifest::name);
    if (manifest == catalogue.end())
        return std::unexpected("unknown permission manifest: " + std::string(manifest_name));
    if (permission_name == "default") {
        for (auto const& member : manifest->default_set) {
            // Members of a default set name their own manifest's permissions, or whole sets.
            std::string const full = member.find(':') == std::string::npos ? manifest->name + ":" + member : member;
            if (auto outcome = resolve_permission(catalogue, full, resolution, depth + 1); !outcome)
                return outcome;
        }
        return {};
    }
    auto permission = std::ranges::find(manifest->permissions, permission_name, &Permission::identifier);
    if (permission == manifest->permissions.end())
        return std::unexpected("unknown permission: " + std::string(identifier));
    // For example, "core:window:allow-close" finds allow-close in "core:window", gives the group
    // "window" and adds the key "plugin:window|close". The sets drop duplicate keys reached
    // through several default sets.
    std::string const group(bridge_group(manifest->name));
    std::string const prefix = "plugin:" + group + "|";
    for (auto const& command : permission->allowed_commands)
        resolution.allowed_keys.insert(prefix + command);
    for (auto const& command : permission->denied_commands)
        resolution.denied_keys.insert(prefix + command);
    for (auto const& url : permission->allowed_urls)
        resolution.urls_by_group[group].push_back(url);
    return {};
}

}

// Only an empty pattern is refused. Any other text is kept exactly as given, and its "*" and "?"
// are interpreted only at match time.
ErrorOr<GlobPattern> GlobPattern::compile(std::string_view pattern)
{
    if (pattern.empty())
        return std::unexpected(std::string("empty pattern"));
    return GlobPattern(std::string(pattern));
}

bool GlobPattern::matches(std::string_view text) const
{
    // Iterative wildcard matching with one backtracking point for the last "*".
    std::string_view const pattern = m_pattern;
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, star_text = 0;
    // The text is walked once. On a mismatch after a "*", that star absorbs one more text
    // character and the pattern resumes just after it. For "a*c" on "abbc", the star first absorbs
    // nothing; "c" then fails against "b" twice, so the star takes "bb", and "c" matches last.
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // Once the text is used up, only trailing stars may remain. So "abc*" matches "abc", and an
    // empty text matches only a pattern made entirely of stars.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

PermissionCatalogue make_permission_catalogue()
{
    PermissionCatalogue catalogue;
    PermissionManifest core { "core", {}, {} };
    // The umbrella manifest "core" has no permissions of its own. Its default set names the
    // default set of each core group, as "core:{group}:default".
    for (auto group : { "path", "event", "window", "webview", "app", "image", "resources", "menu", "tray" })
        core.default_set.push_back(std::string("core:") + group + ":default");
    catalogue.push_back(std::move(core));

    // Each group becomes a manifest named "core:{group}", whose default set lists the allow-
    // permission of each default command.
    for (auto const& group : core_groups()) {
        auto manifest = group_manifest("core:" + std::string(group.name), group.commands);
        // A group without a narrower default set grants all of its commands by default.
        auto const& defaults = group.defaults.empty() ? group.commands : group.defaults;
        for (auto command : defaults)
            manifest.default_set.push_back("allow-" + dashed(command));
        catalogue.push_back(std::move(manifest));
    }

    // The opener has allow- and deny- pairs for its three commands, plus allow-default-urls. That
    // permission allows no command and carries only the URL patterns.
    auto opener = group_manifest("opener", { "open_path", "open_url", "reveal_item_in_dir" });
    Permission urls { "allow-default-urls", {}, {}, {} };
    for (auto url : default_urls)
        urls.allowed_urls.emplace_back(url);
    opener.permissions.push_back(std::move(urls));
    opener.default_set = { "allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls" };
    catalogue.push_back(std::move(opener));
    return catalogue;
}

ErrorOr<CommandAccessTable> CommandAccessTable::make(PermissionCatalogue const& catalogue)
{
    Resolution resolution;
    // Any unknown manifest or permission in the granted list makes the whole table fail, rather
    // than granting less.
    for (auto permission : granted_permissions) {
        if (auto outcome = resolve_permission(catalogue, permission, resolution); !outcome)
            return std::unexpected(outcome.error());
    }

    CommandAccessTable table;
    // A key that is both allowed and denied is left out, whatever order its permissions came in.
    // Because the set is ordered, keys enter the map in sorted order.
    for (auto const& key : resolution.allowed_keys) {
        if (resolution.denied_keys.contains(key))
            continue;
        Grant grant;
        grant.context = PageOrigin::Local;
        // Each grant is for local pages and the window labelled "main", with no webview patterns.
        // Compiling "main" cannot fail, because only an empty pattern is refused.
        grant.windows.push_back(TRY(GlobPattern::compile("main")));
        table.m_grants[key].push_back(std::move(grant));
    }
    // Only allow-default-urls carries URLs, so "opener" is the one group that gets patterns here.
    for (auto const& [group, urls] : resolution.urls_by_group) {
        for (auto const& url : urls)
            table.m_url_scopes[group].push_back(TRY(GlobPattern::compile(url)));
    }
    return table;
}

// An unknown key gives an empty list. A grant matches when its origin equals the caller's and
// either its window or its webview patterns match the label. An empty pattern list matches
// nothing, so grants built by make match only the window label "main".
std::vector<Grant const*> CommandAccessTable::resolve(std::string_view key, std::string_view window_label, std::string_view webview_label, PageOrigin origin) const
{
    std::vector<Grant const*> matching;
    auto found = m_grants.find(key);
    if (found == m_grants.end())
        return matching;
    for (auto const& grant : found->second) {
        if (grant.context != origin)
            continue;
        bool const window_matches = std::ranges::any_of(grant.windows, [&](auto const& p) { return p.matches(window_label); });
        bool const webview_matches = std::ranges::any_of(grant.webviews, [&](auto const& p) { return p.matches(webview_label); });
        if (window_matches || webview_matches)
            matching.push_back(&grant);
    }
    return matching;
}

bool CommandAccessTable::url_allowed(std::string_view group, std::string_view url) const
{
    // A group with no scope allows no URL.
    auto found = m_url_scopes.find(group);
    if (found == m_url_scopes.end())
        return false;
    // A URL with blanks or control characters is not a URL that a link could carry.
    if (std::ranges::any_of(url, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return false;
    // Schemes compare without regard to case, as URL parsers lower-case them.
    std::string normalised(url);
    auto const colon = normalised.find(':');
    if (colon != std::string::npos)
        normalised.replace(0, colon, ascii::lower(normalised.substr(0, colon)));
    return std::ranges::any_of(found->second, [&](auto const& pattern) { return pattern.matches(normalised); });
}

// Keys come out in the map's sorted order.
std::vector<std::string> CommandAccessTable::keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_grants.size());
    for (auto const& [key, grants] : m_grants)
        keys.push_back(key);
    return keys;
}

CallRoute route_call(CommandAccessTable const& table, std::string_view name, std::string_view window_label,
    std::string_view webview_label, PageOrigin origin)
{
    // A name without the "plugin:" prefix is a program command. It is allowed for local pages with
    // no grant lookup, and refused for any other origin.
    if (!name.starts_with("plugin:")) {
        if (origin != PageOrigin::Local)
            return RefusedCall { shell_texts::not_allowed_by_acl(name) };
        return ProgramCall {};
    }
    // The whole name is the grant key and must match exactly, as in "plugin:window|close".
    if (table.resolve(name, window_label, webview_label, origin).empty())
        return RefusedCall { shell_texts::not_allowed_by_acl(name) };
    // Drops "plugin:" (7 characters) and splits at the first "|", so "window|close" gives group
    // "window" and command "close". Without a bar, the command is empty.
    auto const body = name.substr(7);
    auto const bar = body.find('|');
    return ShellCall { std::string(body.substr(0, bar)), bar == std::string_view::npos ? std::string() : std::string(body.substr(bar + 1)) };
}

}
