/*
 * Checks that GL is drawn in software whenever there is no render node, and otherwise only when
 * LIBGL_ALWAYS_SOFTWARE holds a true-like value such as 1, true or yes.
 */
#include "window/software_rendering.h"

#include <gtest/gtest.h>

using namespace tarvelo;

TEST(SoftwareRendering, SoftwareWhenMesaIsToldSoOrThereIsNoRenderNode)
{
    struct Case {
        std::optional<std::string_view> libgl_always_software;
        bool has_render_node;
        bool software;
    } const cases[] = {
        { std::nullopt, true, false },
        { std::nullopt, false, true },
        { "1", true, true },
        { "true", true, true },
        { "yes", true, true },
        { "0", true, false },
        { "false", true, false },
        { "", true, false },
        // No GPU to draw on: software whatever the variable says.
        { "0", false, true },
    };
    // An unset variable prints as "(unset)" so that it can be told apart from an empty value in
    // failure messages.
    for (auto const& c : cases)
        EXPECT_EQ(draws_gl_in_software(c.libgl_always_software, c.has_render_node), c.software)
            << (c.libgl_always_software ? *c.libgl_always_software : "(unset)") << " " << c.has_render_node;
}
