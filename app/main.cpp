// The application: start-up with the GTK window shell and the page's asset table.

#include "connection/discovery.h"
#include "context/embedded_assets.h"
#include "platform/gtk/desktop_shell.h"
#include "shell/run.h"

int main(int argc, char** argv)
{
    tarvelo::discovery::use_system_discovery();
    auto shell = tarvelo::gtk::make_desktop_shell(argc, argv);
    return tarvelo::run(*shell, [] { return tarvelo::build_app_context(tarvelo::embedded_asset_table()); });
}
