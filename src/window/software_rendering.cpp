/*
 * A missing render node always means software; otherwise only an exact, case-sensitive on value of
 * LIBGL_ALWAYS_SOFTWARE does, so "TRUE" counts as off.
 */
#include "window/software_rendering.h"

namespace tarvelo {

bool draws_gl_in_software(std::optional<std::string_view> libgl_always_software, bool has_render_node)
{
    if (!has_render_node)
        return true;
    if (!libgl_always_software)
        return false;
    auto const value = *libgl_always_software;
    return value == "1" || value == "true" || value == "y" || value == "yes";
}

}
