#pragma once
// The page's own asset table, generated from the built front end when the program is
// built. Only the application links it.

#include "window/asset_table.h"

namespace tarvelo {

AssetTable const& embedded_asset_table();

}
