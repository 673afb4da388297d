// The demo device's administration content: a few users and groups, shares with
// permissions, application privileges, containers and the package catalogue.

#include "fake_nas/admin/state.h"

#include <ctime>

namespace tarvelo::fake {

// Builds a fuller state than default_admin_state: eight users, four groups, four quotas, seven
// shares, six app entries with six rules, five containers and eight catalogue packages. The caller
// owns all of it as one value.
AdminState demo_admin_state()
{
    AdminState admin;
    admin.users = {
        { "admin", 1024, "", "System default user", "now", 20'100 },
        { "demo", 1026, "demo@tarvelo.test", "Demo administrator", "normal", 20'430 },
        { "twostep", 1027, "", "Signs in with a two-step code", "normal", 20'410 },
        { "guest", 1028, "", "Guest", "normal", 20'000 },
        { "alice", 1029, "alice@tarvelo.test", "Alice Martin", "normal", 20'420 },
        { "bob.smith", 1030, "bob@tarvelo.test", "Bob Smith", "normal", 20'380 },
        { "carol", 1031, "", "Media editor", "normal", 20'390 },
        { "dave", 1032, "dave@tarvelo.test", "Former intern", "now", 19'900 },
    };
    // One above 1032, the highest uid in the list above; keep it above every listed uid when the
    // list changes.
    admin.next_uid = 1033;
    // Every name in these lists is one of the users above. The users group holds all eight and the
    // administrators group holds three; the two extra groups use gids 65536 and 65537.
    admin.groups = {
        { "administrators", 101, "System default admin group", { "admin", "demo", "twostep" } },
        { "users", 100, "System default group", { "admin", "demo", "twostep", "guest", "alice", "bob.smith", "carol", "dave" } },
        { "family", 65536, "Family members", { "alice", "bob.smith" } },
        { "media", 65537, "Editors of the media folders", { "carol", "demo" } },
    };
    // Keyed by user and volume, so one user holds one entry on each of two volumes. The first
    // figure is written as a shift (50ull << 30 is 53'687'091'200) and the second as a literal
    // (12'884'901'888 equals 12ull << 30). One entry has 0 as its first figure.
    admin.quotas = {
        { { "alice", "/volume1" }, { 50ull << 30, 12'884'901'888 } },
        { { "bob.smith", "/volume1" }, { 20ull << 30, 19'327'352'832 } },
        { { "carol", "/volume1" }, { 0, 3'221'225'472 } },
        { { "carol", "/volume2" }, { 1536ull << 20, 524'288'000 } },
    };
    // The shares sit on two volumes and list per-user access as rw, ro or deny; home has an empty
    // list.
    admin.shares = {
        { "home", "/volume1", "User homes", {} },
        { "photo", "/volume1", "Family photos", { { "alice", "rw" }, { "bob.smith", "ro" }, { "demo", "rw" } } },
        { "video", "/volume1", "Films and series", { { "carol", "rw" }, { "alice", "ro" }, { "demo", "rw" } } },
        { "music", "/volume1", "", { { "carol", "rw" }, { "guest", "ro" }, { "demo", "rw" } } },
        { "docker", "/volume1", "Container data", { { "demo", "rw" }, { "dave", "deny" } } },
        { "backup", "/volume2", "Hyper Backup targets", { { "demo", "rw" } } },
        { "public", "/volume2", "", { { "guest", "ro" }, { "alice", "rw" }, { "demo", "rw" } } },
    };
    admin.apps = {
        { "SYNO.SDS.App.FileStation3.Instance", "File Station" },
        { "SYNO.Foto.AppInstance", "Synology Photos" },
        { "SYNO.SDS.VideoStation.AppInstance", "Video Station" },
        { "SYNO.SDS.AudioStation.Application", "Audio Station" },
        { "SYNO.SDS.Docker.ContainerManager.Instance", "Container Manager" },
        { "SYNO.Desktop", "DSM" },
    };
    // Each rule names an app from the list above. Two apply to everyone and the rest to single
    // users; the last two fill the final list and leave the one before it empty.
    admin.rules = {
        { "SYNO.SDS.App.FileStation3.Instance", "everyone", "everyone", { "all" }, {} },
        { "SYNO.Desktop", "everyone", "everyone", { "all" }, {} },
        { "SYNO.Foto.AppInstance", "user", "alice", { "all" }, {} },
        { "SYNO.Foto.AppInstance", "user", "bob.smith", { "all" }, {} },
        { "SYNO.SDS.VideoStation.AppInstance", "user", "dave", {}, { "all" } },
        { "SYNO.SDS.Docker.ContainerManager.Instance", "user", "carol", {}, { "all" } },
    };
    // Start times count back from the current time, so the ages are the same whenever the state is
    // built. The first container started 3 * 86'400 + 5 * 3600 seconds, three days and five hours,
    // before now.
    auto now = static_cast<std::int64_t>(std::time(nullptr));
    // Three containers are running and two are stopped; the stopped two carry zero in their last
    // two figures.
    admin.containers = {
        { "jellyfin", "jellyfin/jellyfin:10.9.11", "3f6e1b2c9d04a7e8", true, now - 3 * 86'400 - 5 * 3600, 2.4, 612'368'384 },
        { "home-assistant", "homeassistant/home-assistant:2026.12", "8a1d4c7e2b90f361", true, now - 26 * 3600, 1.1, 389'021'696 },
        { "nginx-proxy", "nginx:1.27-alpine", "c4b2a91e07d35f68", true, now - 47 * 60, 0.1, 14'680'064 },
        { "pihole", "pihole/pihole:2026.11.0", "1e9f0d3b6c2a4875", false, now - 12 * 86'400, 0.0, 0 },
        { "postgres", "postgres:16", "7d3c2e1f0a9b8c46", false, now - 40 * 86'400, 0.0, 0 },
    };
    // Most entries have a link, a checksum and a size. One has an empty checksum, the last has
    // neither link nor checksum and a size of 0, and only one row adds a tenth value.
    admin.server_packages = {
        { "SynologyPhotos", "Synology Photos", "1.7.1-10015", "Organise and share your photos.", "multimedia", false,
            "https://packages.tarvelo.test/SynologyPhotos-1.7.1-10015.spk", "9c1185a5c5e9fc54612808977ee8f548", 96'468'992 },
        { "DownloadStation", "Download Station", "4.0.0-4720", "Download files from the web, BitTorrent and more.", "multimedia", false,
            "https://packages.tarvelo.test/DownloadStation-4.0.0-4720.spk", "0cc175b9c0f1b6a831c399e269772661", 42'123'264, true },
        { "NoteStation", "Note Station", "2.6.4-10627", "Take notes, keep to-do lists and share them.", "productivity", false,
            "https://packages.tarvelo.test/NoteStation-2.6.4-10627.spk", "92eb5ffee6ae2fec3ad71c777531578f", 31'457'280 },
        { "WebDAVServer", "WebDAV Server", "2.4.3-10075", "Reach your files over WebDAV.", "utilities", false,
            "https://packages.tarvelo.test/WebDAVServer-2.4.3-10075.spk", "4a8a08f09d37b73795649038408b5f33", 5'242'880 },
        { "TextEditor", "Text Editor", "3.2.0-0210", "Edit text files in the browser.", "productivity", false,
            "https://packages.tarvelo.test/TextEditor-3.2.0-0210.spk", "8277e0910d750195b448797616e091ad", 2'097'152 },
        { "SurveillanceStation", "Surveillance Station", "9.2.1-11320", "Watch and record your IP cameras.", "security", false,
            "https://packages.tarvelo.test/SurveillanceStation-9.2.1-11320.spk", "e1671797c52e15f763380b45e841ec32", 310'378'496 },
        { "SynologyDriveBeta", "Synology Drive Server (beta)", "4.0.0-27000", "A preview of the next Drive.", "productivity", true,
            "https://packages.tarvelo.test/SynologyDriveBeta.spk", "", 120'000'000 },
        { "MinimServer", "MinimServer", "2.2.1", "A music server from a third party; download it from its maker.", "multimedia", false,
            "", "", 0 },
    };
    return admin;
}

}
