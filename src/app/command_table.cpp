/*
 * Gathers every family's commands into one table, built once on first use, and renders that table
 * as JSON with one entry per line.
 */
#include "app/command_table.h"

#include "admin/commands.h"
#include "discovery/commands.h"
#include "downloads/commands.h"
#include "file_station/commands.h"
#include "media/commands.h"
#include "photos/commands.h"
#include "signin/commands.h"
#include "store/commands.h"
#include "system/commands.h"

#include <iterator>

namespace tarvelo {

CommandList const& command_table()
{
    // A function-local static is built on the first call only, and later calls return the same
    // table.
    static CommandList const table = [] {
        CommandList all;
        for (CommandList part : {
                 store_commands(),
                 signin_commands(),
                 system_commands(),
                 discovery_commands(),
                 file_station_commands(),
                 media_commands(),
                 photos_commands(),
                 downloads_commands(),
                 admin_commands(),
             }) {
            // Entries are moved out of each family's list and appended in the order the families
            // are listed, which becomes the table's order.
            all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return all;
    }();
    return table;
}

std::string command_table_json()
{
    std::string text = "[";
    for (auto const& command : command_table()) {
        Json const entry { { "name", command.name }, { "mode", command.mode == RunMode::Task ? "task" : "inline" } };
        // Before the first entry the text holds only "[", which picks the separator; an empty
        // table gives "[\n]\n".
        text += (text.size() == 1 ? "\n  " : ",\n  ") + entry.dump();
    }
    return text + "\n]\n";
}

}
