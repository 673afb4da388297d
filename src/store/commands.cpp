#include "store/commands.h"

#include "command/args.h"
#include "store/encrypted_store.h"

namespace tarvelo {

namespace {

CommandResult secure_save(Call const& call)
{
    auto user = TRY(args::text(call, "userUid"));
    auto entry = TRY(args::text(call, "key"));
    auto data = TRY(args::text(call, "data"));
    // On the user's word only: files that keep the entries from opening are renamed
    // aside, and the save starts a new store.
    auto set_aside = TRY(args::optional_flag(call, "setAside")).value_or(false);
    if (auto saved = store::save(user, entry, data, set_aside); !saved)
        return std::unexpected(saved.error());
    return Value(Json(nullptr));
}

CommandResult secure_load(Call const& call)
{
    auto user = TRY(args::text(call, "userUid"));
    auto entry = TRY(args::text(call, "key"));
    auto with_key_place = TRY(args::optional_flag(call, "withKeyPlace")).value_or(false);
    auto text = TRY(store::load(user, entry));
    Json answer = text ? Json(std::move(*text)) : Json(nullptr);
    if (!with_key_place)
        return Value(std::move(answer));
    // Also where the master key lives, for the page's notice of a local key file.
    auto place = TRY(store::key_place(user));
    return Value(Json { { "text", std::move(answer) }, { "keyPlace", place == store::MasterKeyPlace::Keyring ? "keyring" : "file" } });
}

CommandResult secure_delete(Call const& call)
{
    auto user = TRY(args::text(call, "userUid"));
    auto entry = TRY(args::text(call, "key"));
    store::delete_entry(user, entry);
    return Value(Json(nullptr));
}

}

CommandList store_commands()
{
    return {
        { "secure_save", RunMode::Inline, secure_save },
        { "secure_load", RunMode::Inline, secure_load },
        { "secure_delete", RunMode::Inline, secure_delete },
    };
}

}
