#pragma once

#include "dberror.h"
#include "engine.h"

#include <QStringList>
#include <memory>

namespace tv {

class DbConnection;
class ResultTable;

// Lets the engine evaluate Jet criteria over a recordset's rows in memory: the rows appear
// as a temporary virtual table whose columns carry the recordset's field names and whose
// rowid is the row number. Owned by the recordset; dropped with it.
class FindTable {
public:
    static std::unique_ptr<FindTable> Create(const std::shared_ptr<DbConnection>& connection,
                                             const ResultTable* rows, const QStringList& names, DbError* error);
    ~FindTable();

    // The first row from `from` on, in direction `step` (1 or -1), where the translated
    // criteria hold; -1 in `found` when none does.
    DbError Find(const QString& criteria, int from, int step, int* found);

    const ResultTable* rows() const { return rows_; }
    const QStringList& names() const { return names_; }

private:
    FindTable() = default;
    std::shared_ptr<DbConnection> connection_;
    const ResultTable* rows_ = nullptr;
    QStringList names_;
    int id_ = 0;
};

// Registers the module behind FindTable on one connection.
int RegisterFindModule(sqlite3* db);

// The module of a table whose rows the layer gives the engine itself and which takes no
// writes; `Calls` holds its calls as static functions named as the engine names them (xConnect,
// xBestIndex, xDisconnect, xOpen, xClose, xFilter, xNext, xEof, xColumn, xRowid). A `creatable`
// table is made by CREATE VIRTUAL TABLE, with its arguments; any other is there under the
// module's own name on every connection it is registered on, without a statement that makes it
// (one that may not write to its file can read it too).
template <typename Calls>
sqlite3_module ReadOnlyModule(bool creatable)
{
    sqlite3_module m{};
    m.iVersion = 1;
    if (creatable) {
        m.xCreate = Calls::xConnect;
        m.xDestroy = Calls::xDisconnect;
    }
    m.xConnect = Calls::xConnect;
    m.xBestIndex = Calls::xBestIndex;
    m.xDisconnect = Calls::xDisconnect;
    m.xOpen = Calls::xOpen;
    m.xClose = Calls::xClose;
    m.xFilter = Calls::xFilter;
    m.xNext = Calls::xNext;
    m.xEof = Calls::xEof;
    m.xColumn = Calls::xColumn;
    m.xRowid = Calls::xRowid;
    return m;
}

} // namespace tv
