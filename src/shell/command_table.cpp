/*
 * Joins every subsystem's command list into one table, built on first use and kept for the
 * program's life.
 */
#include "shell/dispatcher.h"

#include <iterator>

namespace tarvelo {

CommandList const& command_table()
{
    // A function-local static, so the build runs once even under concurrent first calls.
    static CommandList const table = [] {
        CommandList all;
        for (CommandList part : { store_commands(), connection_commands(), files_media_commands(), media_commands(),
                 photos_commands(), admin_commands() }) {
            all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return all;
    }();
    return table;
}

}
