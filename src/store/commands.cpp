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
    if (auto saved = store::save(user, entry, data); !saved)
        return std::unexpected(saved.error());
    return Value(Json(nullptr));
}

CommandResult secure_load(Call const& call)
{
    auto user = TRY(args::text(call, "userUid"));
    auto entry = TRY(args::text(call, "key"));
    auto text = TRY(store::load(user, entry));
    if (!text)
        return Value(Json(nullptr));
    return Value(Json(std::move(*text)));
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
