#pragma once
// The File Station commands: shared folders and folders, folder creation, renaming,
// deleting, copying and moving, compressing, information on paths, share links and
// download links.
//
// Each reads its arguments first (a bad argument rejects before any lock is taken),
// then holds the session lock for its one request and answers the device's envelope
// unchanged, a refusal (`success` false) included. Delete, copy/move and compress
// start tasks on the device that are never followed. file_download_url sends nothing.

#include "shell/app_state.h"
#include "shell/result.h"

namespace tarvelo {

CommandResult file_list_shares(Json const& args, AppState& state);
CommandResult file_list(Json const& args, AppState& state);
CommandResult file_create_folder(Json const& args, AppState& state);
CommandResult file_rename(Json const& args, AppState& state);
CommandResult file_delete(Json const& args, AppState& state);
CommandResult file_download_url(Json const& args, AppState& state);
CommandResult file_copy_move(Json const& args, AppState& state);
CommandResult file_share_link(Json const& args, AppState& state);
CommandResult file_get_info(Json const& args, AppState& state);
CommandResult file_compress(Json const& args, AppState& state);

}
