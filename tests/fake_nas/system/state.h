#pragma once
// The fake device's system, storage, packages, logs and current connections.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::fake {

struct DeviceInfo {
    std::string model { "DS923+" };
    std::string serial { "2260TARV0042" };
    std::optional<std::string> hostname { "tarvelo-nas" };
    std::string version { "69057" };  // build number, as DSM 7 answers it
    std::optional<std::string> version_string { "DSM 7.2.1-69057 Update 5" };
    std::int64_t ram_mb { 4096 };
    int temperature { 41 };
    bool temperature_warn { false };
    std::int64_t uptime_seconds { 734512 };
    std::string codepage { "enu" };
};

struct NetworkInterface {
    std::string device; // "eth0"
    std::int64_t rx_rate { 0 }; // bytes per second
    std::int64_t tx_rate { 0 };
};

struct DiskLoad {
    std::string device;       // "sata1"
    std::string display_name; // "Drive 1"
    int utilization { 0 };
    std::int64_t read_byte { 0 }, write_byte { 0 };
    std::int64_t read_access { 0 }, write_access { 0 };
};

// Resource use. The live figures (cpu loads, network and disk rates) move a little
// on every read so that views that poll can see change.
struct Utilization {
    int user_load { 6 }, system_load { 3 }, other_load { 1 };
    int load_1min { 41 }, load_5min { 35 }, load_15min { 30 };
    std::int64_t memory_size_kib { 4194304 };
    std::int64_t total_real_kib { 3898272 };
    std::int64_t avail_real_kib { 2101344 };
    std::int64_t buffer_kib { 31544 }, cached_kib { 1410212 };
    std::int64_t total_swap_kib { 4489140 }, avail_swap_kib { 4312020 };
    std::vector<NetworkInterface> interfaces { { "eth0", 48211, 120733 }, { "eth1", 1024, 512 } };
    std::vector<DiskLoad> disks { { "sata1", "Drive 1", 4, 8192, 40960, 2, 9 }, { "sata2", "Drive 2", 3, 4096, 40960, 1, 9 } };
    bool live { true }; // false: every read answers the same figures
};

struct Volume {
    std::string id;       // "volume_1"
    std::string vol_path; // "/volume1"
    std::string fs_type { "btrfs" };
    std::string status { "normal" };
    std::string pool;     // "reuse_1"
    std::int64_t total_bytes { 0 }, used_bytes { 0 };
    std::string desc;
};

struct Disk {
    std::string id;     // "sata1"
    std::string name;   // "Drive 1"
    std::string model, vendor, serial, firm;
    std::int64_t size_bytes { 0 };
    int temperature { 35 };
    std::string status { "normal" };
    std::string used_by; // pool id
    int slot { 1 };
    bool ssd { false };
};

struct StoragePool {
    std::string id; // "reuse_1"
    std::string raid_type { "shr_with_1_disk_protect" };
    std::vector<std::string> disks;
    std::int64_t total_bytes { 0 }, used_bytes { 0 };
    std::string status { "normal" };
};

struct Storage {
    std::vector<Volume> volumes;
    std::vector<StoragePool> pools;
    std::vector<Disk> disks;
};

struct Package {
    std::string id;   // "SynologyPhotos"
    std::string name; // "Synology Photos"
    std::string version;
    std::string status { "running" }; // "running", "stop"
    std::string install_type;          // "", "system"
    bool startable { true };
    std::string volume { "/volume1" }; // where it is installed
    std::string description;
};

struct LogEntry {
    std::string time;  // "2026/12/15 08:30:12"
    std::string level; // "info", "warn", "err"
    std::string logtype { "System" };
    std::string who;
    std::string descr;
};

struct Connection {
    std::string who;
    std::string from; // client address
    std::string type { "HTTP/HTTPS" };
    std::string descr { "DiskStation Manager" };
    std::string time; // "2026/12/15 09:12:44"
    bool can_be_kicked { true };
};

struct SystemState {
    DeviceInfo device;
    Utilization utilization;
    Storage storage;
    std::vector<Package> packages;
    std::vector<LogEntry> logs;   // newest first
    std::vector<Connection> connections;
    std::uint64_t reads { 0 };    // live-figure counter, advanced on every utilization read
};

}
