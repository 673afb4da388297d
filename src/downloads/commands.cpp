// The progress of the downloads that run; each family's download command starts one
// (command/downloads.h).

#include "downloads/commands.h"

#include "command/downloads.h"

namespace tarvelo {

CommandList downloads_commands()
{
    return {
        { "download_progress", RunMode::Task, download_progress },
    };
}

}
