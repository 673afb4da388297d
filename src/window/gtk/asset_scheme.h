#pragma once
// The "app" URI scheme: answers the web view's requests from the asset table.

#include "window/asset_table.h"

#include <webkit2/webkit2.h>

namespace tarvelo::gtk {

// Registers the scheme on `context`; the table must outlive it.
void register_asset_scheme(WebKitWebContext* context, AssetTable const& table);

}
