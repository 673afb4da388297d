#pragma once
// One secret of the freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC),
// through libsecret. Nothing here ever asks the user: a locked collection, or none
// to keep items in, is an answer like any other, never a prompt.

#include "base/result.h"

#include <string>
#include <string_view>

namespace tarvelo::secret_service {

// An item is found by its schema's name and one attribute.
struct ItemName {
    std::string_view schema;
    std::string_view attribute;
    std::string_view value;
};

enum class Answer {
    Found,       // `secret` holds the item's text
    Absent,      // the service answered and holds no such item
    Unavailable, // no session bus, no service on it, a locked item, or a refused call
};

struct Lookup {
    Answer answer { Answer::Unavailable };
    std::string secret;
    std::string reason; // why, when Unavailable
};

// Waits for the service, on a thread and GLib context of its own (callers keep the
// wait off the window's thread where they can). Without a session
// bus (DBUS_SESSION_BUS_ADDRESS unset) nothing is asked at all, so that a headless
// process never starts a bus of its own.
Lookup lookup(ItemName const&);

// Keeps `secret` as the item in the default collection, replacing an earlier one.
// Fails, with the reason, when there is no default collection or it is locked.
ErrorOr<void> store(ItemName const&, std::string_view label, std::string_view secret);

}
