// The commands of this subsystem, as entries of the command table.

#include "files_media/file_station.h"
#include "shell/command.h"

namespace tarvelo {

// Each entry pairs the name a caller sends with its handler, and all ten run as RunMode::Task.
CommandList files_media_commands()
{
    // Every name here matches its handler's name, so renaming a handler means changing its entry
    // too.
    return {
        { "file_list_shares", RunMode::Task, file_list_shares },
        { "file_list", RunMode::Task, file_list },
        { "file_create_folder", RunMode::Task, file_create_folder },
        { "file_rename", RunMode::Task, file_rename },
        { "file_delete", RunMode::Task, file_delete },
        { "file_download_url", RunMode::Task, file_download_url },
        { "file_copy_move", RunMode::Task, file_copy_move },
        { "file_share_link", RunMode::Task, file_share_link },
        { "file_get_info", RunMode::Task, file_get_info },
        { "file_compress", RunMode::Task, file_compress },
    };
}

}
