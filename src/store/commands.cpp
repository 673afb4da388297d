// The commands of this subsystem, as entries of the command table.

#include "shell/args.h"
#include "shell/command.h"
#include "store/encrypted_store.h"

namespace tarvelo {

namespace {

CommandResult secure_save(Json const& arguments, AppState&)
{
    auto user = TRY(args::text(arguments, "secure_save", "userUid"));
    auto entry = TRY(args::text(arguments, "secure_save", "key"));
    auto data = TRY(args::text(arguments, "secure_save", "data"));
    if (auto saved = encrypted_store::save(user, entry, data); !saved)
        return std::unexpected(saved.error());
    return Value(Json(nullptr));
}

CommandResult secure_load(Json const& arguments, AppState&)
{
    auto user = TRY(args::text(arguments, "secure_load", "userUid"));
    auto entry = TRY(args::text(arguments, "secure_load", "key"));
    auto text = TRY(encrypted_store::load(user, entry));
    if (!text)
        return Value(Json(nullptr));
    return Value(Json(std::move(*text)));
}

CommandResult secure_delete(Json const& arguments, AppState&)
{
    auto user = TRY(args::text(arguments, "secure_delete", "userUid"));
    auto entry = TRY(args::text(arguments, "secure_delete", "key"));
    encrypted_store::delete_entry(user, entry);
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
