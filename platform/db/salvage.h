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
    // The rows the damaged file can still be told to have held: its readable rows, every key
    // an index of the table or a column of another table (CompactOptions::keyReferences) holds,
    // and every number given out (the table's key counter, or its last row still readable)
    // whose row lies on a lost page.
    qint64 listed = 0;
    // Of those, the rows known only by their number: no index or other table holds it, and
    // its row lay on a lost page. A row deleted before the damage leaves the same trace.
    qint64 guessed = 0;
    // Whether more rows may be lost than `listed` tells: the table's last rows are lost and
    // nothing tells the last number it gave out.
    bool atLeast = false;
    // Columns that no readable index holds: a rebuilt row has them empty.
    QStringList unheldColumns;

    qint64 lost() const { return std::max<qint64>(0, listed - kept); }
};

// How a compaction copies: `salvage` copies row by row at once, for a source known damaged.
// The tables named in `rebuildFromIndexes` get back rows whose own pages are lost from what
// their indexes hold, each only with the columns named there (what makes such a row useful)
// and every column of each index that can still be read; a column that no readable index
// holds stays empty in a rebuilt row.
// `keyReferences` names, for a table, the columns of other tables that hold its keys
// ("History.MainFiles_ID" for "MainFiles"): a key held there whose row lies on a lost page
// counts as lost.
struct CompactOptions {
    bool salvage = false;
    QMap<QString, QStringList> rebuildFromIndexes;
    QMap<QString, QStringList> keyReferences;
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
// tables named in `options.rebuildFromIndexes` whose own pages are lost but whose indexes
// still hold them (see CompactOptions), the key counters, then the indexes built anew from the
// copied rows. Nothing is written to the damaged file.
DbError SalvageInto(DbConnection& c, const CompactOptions& options, CompactReport& report);

} // namespace tv
