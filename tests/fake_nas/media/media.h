#pragma once
// The test media files (made by tools/make-test-media.sh) and the demo device's
// video and music folders built from them.

#include "fake_nas/state.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::fake::media {

// The folder the test media were made in: TARVELO_TEST_MEDIA_DIR from the environment,
// else the build's own folder.
std::string test_media_dir();

// The bytes of one test media file ("clip.mp4", "clip.ts", "clip.flv", "tone.mp3",
// "tone.flac", "clip.jpg"); none when it was not made.
std::optional<std::string> test_media(std::string_view name);

// Puts real media into the demo device's /video and /music folders, with thumbnails.
void add_demo_media(NasState&);

}
