// The demo device: what a newcomer sees after signing in to the fake device with
// the demo accounts. The accounts, the system's figures, storage, packages, logs and
// connections are here; each family's own content (files, media, photos,
// administration) comes from its folder's demo function.

#include "fake_nas/media/media.h"
#include "fake_nas/state.h"

namespace tarvelo::fake {

NasState demo_state()
{
    NasState state;
    // The fields follow Account's order: name, password, admin, two-step code, disabled. "guest"
    // is the only non-admin account, and "twostep" must give demo_two_step_code unless its device
    // is remembered. The list replaces the default admin account.
    state.auth.accounts = {
        { "demo", "demo", true, std::nullopt, false },
        { "twostep", "twostep", true, std::string(demo_two_step_code), false },
        { "guest", "guest", false, std::nullopt, false },
    };
    state.system.device.model = "DS923+";
    state.system.device.serial = "2260DEMO0001";
    state.system.device.hostname = "demo-nas";
    state.system.device.ram_mb = 8192;
    state.system.device.temperature = 38;
    state.system.device.uptime_seconds = 1'234'567;

    // 8192 MB of RAM times 1024 gives the 8'388'608 KiB here. Of the 8'025'040 KiB real memory,
    // 5'120'332 KiB are available, so 2'904'708 KiB read as used.
    state.system.utilization.memory_size_kib = 8'388'608;
    state.system.utilization.total_real_kib = 8'025'040;
    state.system.utilization.avail_real_kib = 5'120'332;
    state.system.utilization.total_swap_kib = 6'913'964;
    state.system.utilization.avail_swap_kib = 6'800'120;
    state.system.utilization.interfaces = { { "eth0", 1'250'000, 310'000 }, { "eth1", 12'000, 3'500 } };
    // The first fields are the same device names ("sata1", "Drive 1" and so on) that storage.disks
    // uses below. Keep the two lists in step when adding a drive.
    state.system.utilization.disks = {
        { "sata1", "Drive 1", 12, 1'048'576, 524'288, 30, 18 },
        { "sata2", "Drive 2", 11, 1'011'712, 524'288, 28, 18 },
        { "sata3", "Drive 3", 3, 16'384, 8'192, 2, 1 },
        { "nvme0n1", "Cache device 1", 7, 262'144, 131'072, 40, 22 },
    };

    // Pools name their member disks by these ids. reuse_1 is built from sata1 and sata2, and
    // reuse_2 from sata3.
    state.system.storage.pools = {
        { "reuse_1", "shr_with_1_disk_protect", { "sata1", "sata2" }, 7'991'806'033'920, 5'210'334'000'000, "normal" },
        { "reuse_2", "basic", { "sata3" }, 1'995'903'016'960, 1'980'000'000'000, "normal" },
    };
    // Each volume points at its pool by id ("reuse_1", "reuse_2"). volume_2 is in the "attention"
    // state, to match the log entry about Volume 2 running out of free space.
    state.system.storage.volumes = {
        { "volume_1", "/volume1", "btrfs", "normal", "reuse_1", 7'677'124'247'552, 5'100'220'000'000, "Media" },
        { "volume_2", "/volume2", "ext4", "attention", "reuse_2", 1'917'124'247'552, 1'880'000'000'000, "Backups" },
    };
    // Each disk names its pool by the same id. nvme0n1 has an empty pool and its last flag set,
    // unlike the three SATA drives.
    state.system.storage.disks = {
        { "sata1", "Drive 1", "HAT5310-8T", "Synology", "DEMO8T0001", "1403", 8'001'563'222'016, 36, "normal", "reuse_1", 1, false },
        { "sata2", "Drive 2", "HAT5310-8T", "Synology", "DEMO8T0002", "1403", 8'001'563'222'016, 37, "normal", "reuse_1", 2, false },
        { "sata3", "Drive 3", "WD20EFZX-68AWUN0", "WDC", "WDDEMO2T03", "81.00A81", 2'000'398'934'016, 41, "normal", "reuse_2", 3, false },
        { "nvme0n1", "Cache device 1", "SNV3410-400G", "Synology", "SNVDEMO0001", "1.0", 400'088'457'216, 44, "normal", "", 4, true },
    };

    // AudioStation and TextEditor are stopped, and the other five packages are running.
    // FileStation alone has the "system" field set and the last flag cleared.
    state.system.packages = {
        { "FileStation", "File Station", "1.4.2-1575", "running", "system", false },
        { "SynologyPhotos", "Synology Photos", "1.7.1-10015", "running", "", true },
        { "VideoStation", "Video Station", "3.1.1-3168", "running", "", true },
        { "AudioStation", "Audio Station", "7.0.0-5113", "stop", "", true },
        { "ContainerManager", "Container Manager", "24.0.2-1535", "running", "", true },
        { "HyperBackup", "Hyper Backup", "4.1.0-3718", "running", "", true },
        { "TextEditor", "Text Editor", "3.2.0-0210", "stop", "", true },
    };

    // Entries run from newest to oldest. Their users ("demo", "guest", "SYSTEM") and drive and
    // volume names match the accounts and storage above.
    state.system.logs = {
        { "2026/12/15 09:12:44", "info", "Connection", "demo", "User [demo] from [127.0.0.1] signed in to [DSM] successfully via [password]." },
        { "2026/12/15 08:47:03", "info", "System", "SYSTEM", "Scheduled Task [Weekly snapshot] completed." },
        { "2026/12/15 08:30:12", "info", "System", "SYSTEM", "System started to boot up." },
        { "2026/12/14 23:59:10", "warn", "System", "SYSTEM", "Volume 2 (Backups) is running out of free space." },
        { "2026/12/14 22:05:41", "err", "Connection", "guest", "User [guest] from [127.0.0.1] failed to sign in to [DSM] via [password] due to authorization failure." },
        { "2026/12/14 21:30:00", "info", "System", "SYSTEM", "Package [Hyper Backup] was updated to 4.1.0-3718." },
        { "2026/12/14 18:02:19", "info", "System", "demo", "Shared folder [photo] was created." },
        { "2026/12/14 09:00:00", "warn", "System", "SYSTEM", "The temperature of Drive 3 reached 48 degrees." },
    };

    // Each connection belongs to one of the demo accounts defined above.
    state.system.connections = {
        { "demo", "127.0.0.1", "HTTP/HTTPS", "DiskStation Manager", "2026/12/15 09:12:44", true },
        { "demo", "127.0.0.1", "SMB", "photo", "2026/12/15 08:55:10", true },
        { "twostep", "127.0.0.1", "HTTP/HTTPS", "Synology Photos", "2026/12/15 07:40:02", true },
    };
    // The file tree, photos and administration are each assigned whole from their own demo
    // function. The media demo instead receives the whole state and adds to it in place.
    state.file_station.files = demo_file_tree();
    media::add_demo_media(state);
    state.photos = photos::demo_library();
    state.admin = demo_admin_state();
    return state;
}

}
