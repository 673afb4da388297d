#pragma once
// The GTK 3 + WebKitGTK desktop shell: one frameless window showing the page from the
// asset table, with the script bridge to the commands.

#include "window/desktop_shell.h"

#include <memory>

namespace tarvelo::gtk {

// `--automation` lets WebKitWebDriver drive the window (ephemeral website data).
std::unique_ptr<DesktopShell> make_desktop_shell(int argc, char** argv);

}
