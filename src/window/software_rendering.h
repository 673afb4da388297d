#pragma once
// Whether the web view's drawing falls to a software GL renderer (Mesa's llvmpipe):
// Mesa was told to draw in software, or the machine has no GPU render node (a virtual
// machine, a remote session, a headless X server). There, WebKit's default of painting
// with GL costs far more processor time than painting on the processor, and every
// frame that redraws the whole window costs as much as the window's size.

#include <optional>
#include <string_view>

namespace tarvelo {

// `libgl_always_software` is the value of LIBGL_ALWAYS_SOFTWARE, if set; Mesa reads
// "1", "true", "y" and "yes" as on.
bool draws_gl_in_software(std::optional<std::string_view> libgl_always_software, bool has_render_node);

}
