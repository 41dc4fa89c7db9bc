#pragma once

// The engine's C interface for the layer's own sources; never included by a public header.
#include <sqlite3.h>

#include "dberror.h"

#include <QString>
#include <cstdint>

namespace tv {

// SQLite copies the bytes of a text or blob result when given this destructor.
inline const sqlite3_destructor_type kSqliteTransient = reinterpret_cast<sqlite3_destructor_type>(intptr_t(-1));

// What the engine last reported on `db`: its extended code and its message.
inline DbError LastEngineError(sqlite3* db)
{
    return DbError{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
}

} // namespace tv
