/*
 * Account lookup, the success and failure reply envelopes, and the populated state that a fake NAS
 * starts from, with one account, storage, packages, logs and a connection.
 */
#include "fake_nas/state.h"

namespace tarvelo::fake {

// Scans linearly and returns the first account with that exact username, or null when there is
// none.
Account const* AuthState::find_account(std::string const& username) const
{
    for (auto const& account : accounts) {
        if (account.username == username)
            return &account;
    }
    return nullptr;
}

Json ok(Json data)
{
    return Json { { "data", std::move(data) }, { "success", true } };
}

// Fields of extra are kept, and code always overwrites any "code" in it. For example, fail(105,
// {{"errors", x}}) gives {"error":{"code":105,"errors":x},"success":false}.
Json fail(int code, Json extra)
{
    Json error = extra.is_object() ? std::move(extra) : Json::object();
    error["code"] = code;
    return Json { { "error", std::move(error) }, { "success", false } };
}

// Built fresh on each call, so a test can change its copy without affecting others.
NasState default_state()
{
    NasState state;
    state.auth.accounts = { { "admin", "admin-password" } };
    state.system.storage.pools = { { "reuse_1", "shr_with_1_disk_protect", { "sata1", "sata2" }, 3'995'903'016'960, 1'210'000'000'000 } };
    state.system.storage.volumes = { { "volume_1", "/volume1", "btrfs", "normal", "reuse_1", 3'838'562'123'776, 1'204'700'000'000, "" } };
    state.system.storage.disks = {
        { "sata1", "Drive 1", "HAT5300-4T", "Synology", "TRV0001A", "1403", 4'000'787'030'016, 34, "normal", "reuse_1", 1, false },
        { "sata2", "Drive 2", "HAT5300-4T", "Synology", "TRV0002B", "1403", 4'000'787'030'016, 35, "normal", "reuse_1", 2, false },
    };
    state.system.packages = {
        { "FileStation", "File Station", "1.4.2-1575", "running", "system", false },
        { "SynologyPhotos", "Synology Photos", "1.7.1-10015", "running", "", true },
    };
    state.system.logs = {
        { "2026/12/15 08:30:12", "info", "System", "SYSTEM", "System started to boot up." },
        { "2026/12/14 22:05:41", "warn", "System", "admin", "Volume [1] is running low on free space." },
    };
    state.system.connections = {
        { "admin", "127.0.0.1", "HTTP/HTTPS", "DiskStation Manager", "2026/12/15 09:12:44", true },
    };
    return state;
}

}
