#include "fake_nas/media/media.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#ifndef TARVELO_TEST_MEDIA_DIR
#define TARVELO_TEST_MEDIA_DIR ""
#endif

namespace tarvelo::fake::media {

std::string test_media_dir()
{
    if (auto const* chosen = std::getenv("TARVELO_TEST_MEDIA_DIR"); chosen && *chosen)
        return chosen;
    return TARVELO_TEST_MEDIA_DIR;
}

std::optional<std::string> test_media(std::string_view name)
{
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::string>, std::less<>> loaded;
    std::lock_guard lock(mutex);
    if (auto found = loaded.find(name); found != loaded.end())
        return found->second;
    std::optional<std::string> bytes;
    std::ifstream file(test_media_dir() + "/" + std::string(name), std::ios::binary);
    if (file)
        bytes = std::string(std::istreambuf_iterator<char>(file), {});
    loaded.emplace(std::string(name), bytes);
    return bytes;
}

namespace {

struct DemoFile {
    char const* path;
    char const* media;
};

// Names a media library has to make sense of: release tags, a year in brackets, an
// episode, a home video; tracks named "artist - title" and "number - title".
DemoFile const demo_files[] = {
    { "/video/Movies/Harbour Lights (2024).mp4", "clip.mp4" },
    { "/video/Movies/The.Quiet.Orbit.2023.1080p.BluRay.x264.mp4", "clip.mp4" },
    { "/video/Movies/Paper.Kites.2019.720p.WEB-DL.ts", "clip.ts" },
    { "/video/Series/Night Shift/Season 1/Night.Shift.S01E01.720p.mp4", "clip.mp4" },
    { "/video/Series/Night Shift/Season 1/Night.Shift.S01E02.720p.mp4", "clip.mp4" },
    { "/video/Home/garden_party-2.flv", "clip.flv" },
    { "/music/Lumen Drift/Northern Lines/01 - First Light.flac", "tone.flac" },
    { "/music/Lumen Drift/Northern Lines/02 - Platform Nine.mp3", "tone.mp3" },
    { "/music/Lumen Drift/Northern Lines/03 - Last Train.mp3", "tone.mp3" },
    { "/music/Singles/Ada Vale - Paper Boats.mp3", "tone.mp3" },
};

}

void add_demo_media(NasState& state)
{
    auto thumbnail = test_media("clip.jpg");
    if (!test_media("clip.mp4"))
        return; // without the made media the demo keeps its placeholder files
    // The placeholders of the video and music folders make way for playable files.
    for (auto const* share : { "video", "music" }) {
        if (auto* folder = state.file_station.files.find(std::string("/") + share))
            folder->children.clear();
    }
    for (auto const& file : demo_files) {
        auto bytes = test_media(file.media);
        if (!bytes)
            continue;
        state.file_station.files.add_file(file.path, 0, bytes);
        if (thumbnail && std::string_view(file.path).starts_with("/video/"))
            state.media.thumbnails[file.path] = Thumbnail { *thumbnail, "image/jpeg" };
    }
}

}
