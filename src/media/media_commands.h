#pragma once
// The media commands: library scans, thumbnails and media as data URLs, the stream
// URL, the proxy port and the movie search.

#include "shell/app_state.h"
#include "shell/result.h"

namespace tarvelo {

CommandResult media_scan_folder(Json const& args, AppState& state);
CommandResult audio_scan_folder(Json const& args, AppState& state);
CommandResult media_get_thumbnail_url(Json const& args, AppState& state);
CommandResult media_get_stream_url(Json const& args, AppState& state);
CommandResult media_proxy_stream(Json const& args, AppState& state);
CommandResult get_proxy_port(Json const& args, AppState& state);
CommandResult tmdb_search(Json const& args, AppState& state);

}
