#pragma once
// The fake device's File Station: shared folders, folders, files and share links.

#include "fake_nas/file_station/tree.h"

namespace tarvelo::fake {

struct FileStationState {
    FileTree files { default_file_tree() };
};

}
