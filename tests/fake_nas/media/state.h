#pragma once
// The fake device's media side: thumbnails that SYNO.FileStation.Thumb answers.

#include <map>
#include <string>

namespace tarvelo::fake::media {

struct Thumbnail {
    std::string bytes;
    std::string content_type { "image/jpeg" };
};

struct MediaState {
    // By the file's path. A picture file without an entry is its own thumbnail.
    std::map<std::string, Thumbnail> thumbnails;
};

}
