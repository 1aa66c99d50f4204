#pragma once

#include <memory>

#include <sqlite3.h>

// Owning handles of the engine's connections and statements. Statements are finalized as
// soon as their rows are read, so closing a connection never finds one still open.
struct SqliteCloser
{
    void operator()(sqlite3 *handle) const { sqlite3_close_v2(handle); }
};

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
