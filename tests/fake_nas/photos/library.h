#pragma once
// The fake device's photo library (SYNO.Foto.* and SYNO.FotoTeam.*): a personal space
// and a shared space, each with its items and albums, and the passphrase shares made
// of them. Tests change it through `FakeNas::with_state`, e.g.
// `state.photos.personal.items.push_back(photos::make_item(7, "a.jpg", 1'700'000'000))`.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::fake::photos {

struct Item {
    std::int64_t id { 0 };
    std::string filename;
    std::int64_t filesize { 0 };
    std::int64_t time { 0 };          // taken, seconds since 1970
    std::string type { "photo" };     // "photo", "video"
    std::int64_t folder_id { 1 };
    std::int64_t owner_user_id { 1 };
    int width { 4032 }, height { 3024 };
    int orientation { 1 };
    int rating { 0 };                 // 0 to 5
    std::string description;
    std::string camera_make, camera_model;
    std::optional<double> focal_length; // millimetres
    std::optional<int> iso;
    std::vector<std::string> tags;
    std::int64_t cache_stamp { 1'700'000'000 }; // second half of the thumbnail cache key
    bool thumbnails_ready { true };   // false: "notready" for every size
    std::uint32_t seed { 0 };         // the picture's drawing; 0 draws from the id

    std::string cache_key() const; // "{id}_{cache_stamp}"
    std::uint32_t picture_seed() const;
};

struct Album {
    std::int64_t id { 0 };
    std::string name;
    std::vector<std::int64_t> items; // in the order they were added
    std::int64_t create_time { 1'700'000'000 };
    std::int64_t owner_user_id { 1 };
    std::string passphrase;
};

struct Space {
    std::vector<Item> items;   // in no particular order; listings sort by taken time
    std::vector<Album> albums; // in creation order

    Item* item(std::int64_t id);
    Album* album(std::int64_t id);
};

struct Share {
    std::string passphrase;
    std::vector<std::int64_t> item_ids;
    bool shared_space { false };
};

// What Sharing.Passphrase `set` answers: the link and its passphrase (as devices
// do), the passphrase alone, or neither.
enum class ShareReply {
    LinkAndPassphrase,
    PassphraseOnly,
    Nothing,
};

// Counts thumbnail replies while they are being answered (after `latency`), for
// measuring how many a client keeps in flight. While a test holds the gauge, every
// thumbnail waits to be answered until the test releases it, so that the test, not the
// machine's speed, decides what happens while one is in flight.
struct ThumbnailGauge {
    std::atomic<int> in_flight { 0 };
    std::atomic<int> peak { 0 };
    std::atomic<int> served { 0 };
    void reset() { in_flight = 0, peak = 0, served = 0; }

    void hold()
    {
        std::lock_guard lock(mutex);
        held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    void wait_while_held()
    {
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return !held; });
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held { false };
};

struct Library {
    Space personal;
    Space shared;
    std::vector<Share> shares;
    std::int64_t next_album_id { 100 };
    ShareReply share_reply { ShareReply::LinkAndPassphrase };
    std::chrono::milliseconds thumbnail_latency { 0 }; // waited outside the state lock
    std::shared_ptr<ThumbnailGauge> gauge { std::make_shared<ThumbnailGauge>() };

    Space& space(bool shared_space) { return shared_space ? shared : personal; }
};

Item make_item(std::int64_t id, std::string filename, std::int64_t time, std::string type = "photo");

// A small library for tests: five personal items (one video, one without a taken
// time), two personal albums, three shared items and one shared album.
Library default_library();
// The demo device's library: some sixty personal photos and videos over two years,
// four albums, and a shared space of a family.
Library demo_library();

}
