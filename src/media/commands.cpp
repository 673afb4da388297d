#include "media/commands.h"

namespace tarvelo {

CommandList media_commands()
{
    return {};
}

}
