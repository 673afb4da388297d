#pragma once
// The administration side of the fake device: users, groups, quotas, shared folders
// and their permissions, application privileges, Docker containers, the package
// server's catalogue and the download tasks of package installations.
//
// Installed packages stay in `NasState::packages` (the dashboard reads them too);
// accounts that can sign in stay in `NasState::accounts`, and the user handlers keep
// the two in step (a created user can sign in, a disabled one cannot, a deleted one
// is gone).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::fake {

// DSM error codes of the administration APIs.
namespace admin_error {
inline constexpr int user_exists = 3100;
inline constexpr int no_such_user = 3106;
inline constexpr int weak_password = 3121;
inline constexpr int no_such_share = 3300;
inline constexpr int no_such_container = 1200;
inline constexpr int container_state = 1202; // already running / not running
inline constexpr int no_such_package = 4501;
inline constexpr int package_refused = 4502; // system package, not startable
inline constexpr int no_such_task = 4520;
}

struct User {
    std::string name;
    std::int64_t uid { 1026 };
    std::string email;
    std::string description;
    std::string expired { "normal" };       // "normal" active, "now" disabled
    std::int64_t password_last_change { 20'300 }; // days since 1970, as devices answer it
};

struct Group {
    std::string name;
    std::int64_t gid { 65536 };
    std::string description;
    std::vector<std::string> members;
};

// One user's quota on one volume, in bytes; 0 means no limit.
struct Quota {
    std::uint64_t limit { 0 };
    std::uint64_t used { 0 };
};

struct Share {
    std::string name;
    std::string vol_path { "/volume1" };
    std::string desc;
    std::map<std::string, std::string> permissions; // user → "rw", "ro", "deny"
};

struct App {
    std::string app_id; // "SYNO.SDS.App.FileStation3.Instance"
    std::string name;
};

struct AppRule {
    std::string app_id;
    std::string entity_type { "user" }; // "user", "everyone", "group"
    std::string entity_name;
    std::vector<std::string> allow_ip;
    std::vector<std::string> deny_ip;
};

struct Container {
    std::string name;
    std::string image;
    std::string id;
    bool running { true };
    std::int64_t started_at { 1'765'700'000 }; // seconds since 1970
    double cpu { 0.5 };                        // percent, while running
    std::int64_t memory { 64 * 1024 * 1024 };  // bytes, while running
};

struct ServerPackage {
    std::string id;
    std::string dname;
    std::string version;
    std::string desc;
    std::string category;
    bool beta { false };
    std::string link;     // download address; empty: not downloadable
    std::string md5;
    std::uint64_t size { 0 };
    bool size_as_text { false }; // some server entries carry the size as a text
};

// A download started by SYNO.Core.Package.Installation install with a url.
struct DownloadTask {
    std::string package_id;
    int checks_left { 0 };   // "downloading" answers before "non_installed"
    std::string filename;    // reported with "non_installed" (empty: none reported)
};

struct AdminState {
    std::vector<User> users;
    std::vector<Group> groups;
    std::map<std::pair<std::string, std::string>, Quota> quotas; // (user, volume path)
    std::vector<Share> shares;
    std::vector<App> apps;
    std::vector<AppRule> rules;
    std::vector<Container> containers;
    std::vector<ServerPackage> server_packages;
    std::map<std::string, DownloadTask> downloads; // task id → task
    // Script of the next downloads: how many checks answer "downloading" first, and
    // whether "non_installed" names the downloaded file.
    int download_checks { 2 };
    bool download_names_file { true };
    std::int64_t next_uid { 1030 };

    User* find_user(std::string const& name);
    Share* find_share(std::string const& name);
    Container* find_container(std::string const& name);
};

// A device with its one account "admin" as the only user, the groups every device
// has, two shares and no containers.
AdminState default_admin_state();
// The demo device's users, groups, shares, privileges, containers and catalogue.
AdminState demo_admin_state();

}
