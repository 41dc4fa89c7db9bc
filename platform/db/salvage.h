#pragma once

#include "dberror.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace tv {

class DbConnection;

// What a copy of a damaged file carried over of one table.
struct SalvagedTable {
    QString table;
    // Rows in the copy, those rebuilt from the indexes among them.
    qint64 kept = 0;
    qint64 rebuilt = 0;
    // The rows the damaged file still lists: its own readable rows and every key an index of
    // the table holds. -1 when no index could tell (a table without one, or every index lost
    // with the table's own pages).
    qint64 listed = 0;
    // Columns that no readable index holds: a rebuilt row has them empty.
    QStringList unheldColumns;

    qint64 lost() const { return listed < 0 ? -1 : std::max<qint64>(0, listed - kept); }
};

// How a compaction copies: `salvage` copies row by row at once, for a source known damaged.
// The tables named in `rebuildFromIndexes` get back rows whose own pages are lost from what
// their indexes hold, each only with the columns named there (what makes such a row useful)
// and every column of each index that can still be read; a column that no readable index
// holds stays empty in a rebuilt row.
struct CompactOptions {
    bool salvage = false;
    QMap<QString, QStringList> rebuildFromIndexes;
};

// What a compaction made of its source: whether it had to copy row by row because the source
// is damaged, and then what it kept of each table.
struct CompactReport {
    bool salvaged = false;
    std::vector<SalvagedTable> tables;
    const SalvagedTable* Table(const QString& name) const;
};

// Copies what can be read of the damaged file open on `c` into its attached database
// tv_compact: the tables as the schema declares them, their readable rows, the rows of the
// tables named in `rebuildFromIndexes` whose own pages are lost but whose indexes still hold
// them (see CompactOptions), the key counters, then the indexes built anew from the copied rows.
DbError SalvageInto(DbConnection& c, const QMap<QString, QStringList>& rebuildFromIndexes, CompactReport& report);

} // namespace tv
