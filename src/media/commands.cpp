// The commands of the media subsystem, as entries of the command table.

#include "media/media_commands.h"
#include "shell/command.h"

namespace tarvelo {

CommandList media_commands()
{
    return {
        { "media_scan_folder", RunMode::Task, media_scan_folder },
        { "audio_scan_folder", RunMode::Task, audio_scan_folder },
        { "media_get_thumbnail_url", RunMode::Task, media_get_thumbnail_url },
        { "media_get_stream_url", RunMode::Task, media_get_stream_url },
        { "media_proxy_stream", RunMode::Task, media_proxy_stream },
        { "get_proxy_port", RunMode::Task, get_proxy_port },
        { "tmdb_search", RunMode::Task, tmdb_search },
    };
}

}
