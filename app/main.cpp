// The application: start-up with the GTK window shell and the page's asset table.

#include "discovery/discovery.h"
#include "window/embedded_assets.h"
#include "window/gtk/desktop_shell.h"
#include "app/run.h"

int main(int argc, char** argv)
{
    tarvelo::discovery::use_system_discovery();
    auto shell = tarvelo::gtk::make_desktop_shell(argc, argv);
    return tarvelo::run(*shell, [] { return tarvelo::build_app_context(tarvelo::embedded_asset_table()); });
}
