#include "platform/secret_service.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace tarvelo::secret_service {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

std::string reason_of(GError* error, char const* otherwise)
{
    std::unique_ptr<GError, ErrorFree> owned(error);
    return owned && owned->message ? owned->message : otherwise;
}

// The schema is matched by name (xdg:schema), so that no other program's item of the
// same attribute is ever taken for ours.
struct Schema {
    std::string name;
    std::string attribute;
    SecretSchema schema {};

    explicit Schema(ItemName const& item)
        : name(item.schema)
        , attribute(item.attribute)
    {
        schema.name = name.c_str();
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = { attribute.c_str(), SECRET_SCHEMA_ATTRIBUTE_STRING };
        schema.attributes[1] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
    }
};

std::unique_ptr<GHashTable, HashTableUnref> attributes_of(ItemName const& item)
{
    std::unique_ptr<GHashTable, HashTableUnref> table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strndup(item.attribute.data(), item.attribute.size()),
        g_strndup(item.value.data(), item.value.size()));
    return table;
}

bool has_session_bus()
{
    char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && address[0] != '\0';
}

// Runs `work` on a thread of its own whose GLib context is its own too. libsecret's
// objects bind to the calling thread's default context; on the window's thread, or on
// a thread that borrows the process's global context, they would wait for a main loop
// that is busy (or waiting for this very answer).
template<typename Work>
auto on_own_context(Work work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    std::thread([&] {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        result.emplace(work());
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }).join();
    return std::move(*result);
}

ErrorOr<Owned<SecretService>> connect()
{
    GError* error = nullptr;
    // A service object of this context's own (not the process-wide shared one, which
    // stays bound to the context of its first caller).
    Owned<SecretService> service(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service)
        return std::unexpected(reason_of(error, "the Secret Service does not answer"));
    return service;
}

Lookup lookup_here(ItemName const& item)
{
    auto service = connect();
    if (!service)
        return { Answer::Unavailable, {}, service.error() };
    Schema schema(item);
    auto attributes = attributes_of(item);
    GError* error = nullptr;
    // Locked items are listed too (SECRET_SEARCH_ALL) but never unlocked, which would
    // prompt: a locked item says so instead of looking absent.
    GList* found = secret_service_search_sync(service->get(), &schema.schema, attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    if (error)
        return { Answer::Unavailable, {}, reason_of(error, "the search was refused") };
    Lookup result { Answer::Absent, {}, {} };
    for (GList* each = found; each; each = each->next) {
        auto* secret_item = static_cast<SecretItem*>(each->data);
        if (secret_item_get_locked(secret_item)) {
            result = { Answer::Unavailable, {}, "the keyring is locked" };
            continue;
        }
        std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(secret_item));
        if (!value) {
            result = { Answer::Unavailable, {}, "the keyring gave no secret" };
            continue;
        }
        gsize length = 0;
        char const* text = secret_value_get(value.get(), &length);
        result = { Answer::Found, std::string(text, length), {} };
        break;
    }
    g_list_free_full(found, g_object_unref);
    return result;
}

ErrorOr<void> store_here(ItemName const& item, std::string_view label, std::string_view secret)
{
    auto service = TRY(connect());
    GError* error = nullptr;
    // Making a collection, or unlocking one, would prompt: only an open default one is used.
    Owned<SecretCollection> collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
        SECRET_COLLECTION_NONE, nullptr, &error));
    if (!collection)
        return std::unexpected(reason_of(error, "the keyring has no default collection"));
    if (secret_collection_get_locked(collection.get()))
        return std::unexpected(std::string("the keyring is locked"));

    Schema schema(item);
    auto attributes = attributes_of(item);
    std::unique_ptr<SecretValue, ValueUnref> value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    std::string const label_text(label);
    Owned<SecretItem> created(secret_item_create_sync(collection.get(), &schema.schema, attributes.get(),
        label_text.c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &error));
    if (!created)
        return std::unexpected(reason_of(error, "the keyring refused the item"));
    return {};
}

}

Lookup lookup(ItemName const& item)
{
    if (!has_session_bus())
        return { Answer::Unavailable, {}, "no session bus" };
    return on_own_context([&] { return lookup_here(item); });
}

ErrorOr<void> store(ItemName const& item, std::string_view label, std::string_view secret)
{
    if (!has_session_bus())
        return std::unexpected(std::string("no session bus"));
    return on_own_context([&] { return store_here(item, label, secret); });
}

}
