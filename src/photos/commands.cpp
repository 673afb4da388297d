#include "photos/commands.h"

namespace tarvelo {

CommandList photos_commands()
{
    return {};
}

}
