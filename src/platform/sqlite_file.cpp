/*
 * Opens an existing database, never creating one, to look for one matching row or to rewrite the
 * file. Each call opens its own connection, which the deleter closes on every return path, and
 * failures come back with SQLite's message.
 */
#include "platform/sqlite_file.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace tarvelo::sqlite {

namespace {

struct DatabaseClose {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, DatabaseClose>;

ErrorOr<Database> open_existing(std::filesystem::path const& path)
{
    sqlite3* raw = nullptr;
    int const status = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Owned before the status check, so a handle returned with an error is still closed.
    Database database(raw);
    if (status != SQLITE_OK)
        return std::unexpected(std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(status)));
    // Waits up to 2000 ms for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 2000);
    return database;
}

std::string quoted_name(std::string_view name)
{
    // Doubles embedded quotes, so a"b becomes "a""b".
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}

ErrorOr<bool> has_row(std::filesystem::path const& path, std::string_view table, std::string_view column, std::string_view value)
{
    auto database = TRY(open_existing(path));
    // Names cannot be bound as parameters, so they are quoted into the text, and the value is
    // bound as ?1.
    std::string const query = "SELECT 1 FROM " + quoted_name(table) + " WHERE " + quoted_name(column) + " = ?1 LIMIT 1";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database.get(), query.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return std::unexpected(std::string(sqlite3_errmsg(database.get())));
    sqlite3_bind_text(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    int const status = sqlite3_step(statement);
    sqlite3_finalize(statement);
    // SQLITE_ROW means a match and SQLITE_DONE means none; any other status is an error.
    if (status != SQLITE_ROW && status != SQLITE_DONE)
        return std::unexpected(std::string(sqlite3_errmsg(database.get())));
    return status == SQLITE_ROW;
}

ErrorOr<void> rewrite(std::filesystem::path const& path)
{
    auto database = TRY(open_existing(path));
    // Runs in order and stops at the first failure; the checkpoint comes after VACUUM so the log
    // it wrote is copied into the file and truncated.
    for (char const* statement : { "PRAGMA secure_delete = ON", "VACUUM", "PRAGMA wal_checkpoint(TRUNCATE)" }) {
        char* message = nullptr;
        if (sqlite3_exec(database.get(), statement, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string reason = message ? message : sqlite3_errmsg(database.get());
            sqlite3_free(message);
            return std::unexpected(reason);
        }
    }
    return {};
}

}
