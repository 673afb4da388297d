// The application: start-up with the GTK window shell and the page's asset table.

#include "window/embedded_assets.h"
#include "window/gtk/desktop_shell.h"
#include "app/run.h"
#include "app/startup.h"
#include "store/master_key.h"

int main(int argc, char** argv)
{
    // The keyring is asked on a thread of its own while the window is built, so that
    // the page's first store call finds the answer waiting.
    tarvelo::store::begin_master_key_lookup();
    // The one program that scans the machine's networks.
    auto state = tarvelo::new_app_state();
    state.discovery_source = tarvelo::DiscoverySource::System;
    auto shell = tarvelo::gtk::make_desktop_shell(argc, argv);
    return tarvelo::run(*shell, [] { return tarvelo::build_app_context(tarvelo::embedded_asset_table()); }, std::move(state));
}
