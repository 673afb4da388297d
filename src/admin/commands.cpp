#include "admin/commands.h"

#include "admin/docker.h"
#include "admin/packages.h"
#include "admin/permissions.h"
#include "admin/users.h"

namespace tarvelo {

CommandList admin_commands()
{
    CommandList all;
    for (auto family : { admin::docker_commands, admin::package_commands, admin::user_commands, admin::permission_commands }) {
        auto list = family();
        all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    return all;
}

}
