#pragma once
// Which of the shell's own commands ("plugin:{group}|{command}") the page may call,
// from which window and which kind of page, and the URL scopes of the opener.
//
// The program's own commands have no entry: the bridge hands them to the dispatcher.

#include "base/result.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvelo {

// Where the calling page came from: the asset table of the program, or anywhere else.
enum class PageOrigin {
    Local,
    Remote,
};

// A window, webview or URL pattern: "*" matches any run of characters, "?" one
// character, everything else itself.
class GlobPattern {
public:
    static ErrorOr<GlobPattern> compile(std::string_view pattern);
    bool matches(std::string_view text) const;
    std::string const& text() const { return m_pattern; }

private:
    explicit GlobPattern(std::string pattern)
        : m_pattern(std::move(pattern))
    {
    }
    std::string m_pattern;
};

struct Grant {
    PageOrigin context { PageOrigin::Local };
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
};

// One permission of a group's manifest: "allow-{command}" or "deny-{command}", or a
// named scope permission such as the opener's default URLs.
struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::vector<std::string> allowed_urls;
};

struct PermissionManifest {
    std::string name; // "core", "core:window", "opener", ...
    std::vector<Permission> permissions;
    std::vector<std::string> default_set; // permission identifiers, or whole sets of other manifests
};

using PermissionCatalogue = std::vector<PermissionManifest>;

// The shell's stock manifests.
PermissionCatalogue make_permission_catalogue();

class CommandAccessTable {
public:
    // The grants of the program: the shell commands that the page calls, every one
    // limited to the window "main" and to local pages.
    static ErrorOr<CommandAccessTable> make(PermissionCatalogue const& catalogue);

    // The grants of `key` that match the calling window or webview and the origin.
    std::vector<Grant const*> resolve(std::string_view key, std::string_view window_label, std::string_view webview_label, PageOrigin origin) const;

    // Whether the group's global scope allows `url` (the opener's URL patterns).
    bool url_allowed(std::string_view group, std::string_view url) const;

    std::size_t size() const { return m_grants.size(); }
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::vector<Grant>, std::less<>> m_grants;
    std::map<std::string, std::vector<GlobPattern>, std::less<>> m_url_scopes;
};

// Where the bridge sends one call.
struct ShellCall {
    std::string group;
    std::string command;
};
struct ProgramCall { };
struct RefusedCall {
    std::string text;
};
using CallRoute = std::variant<ShellCall, ProgramCall, RefusedCall>;

// Shell commands need a grant; the program's commands are answered only for local
// pages, so a page of another origin shown in the window reaches nothing native.
CallRoute route_call(CommandAccessTable const& table, std::string_view name, std::string_view window_label,
    std::string_view webview_label, PageOrigin origin);

}
