#pragma once
// The device that the loopback media proxy relays from; written whole at each sign-in.

#include "session/device_address.h"

namespace tarvelo {

using ProxySession = DeviceAddress;

}
