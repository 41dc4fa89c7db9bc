#include "salvage.h"

#include "connection.h"
#include "engine.h"
#include "filecheck.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tv {

namespace {

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i))); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// One index of a table: its name and the table columns it holds (by their place in the table).
struct IndexShape {
    QString name;
    std::vector<int> columns;
};

// What the schema says of a table: its columns, which of them is the row key itself, and its
// indexes. Read from the schema page alone, which the damage has left (the file opened).
struct TableShape {
    QStringList columns;
    int keyColumn = -1;
    std::vector<IndexShape> indexes;
};

TableShape shapeOf(sqlite3* db, const QString& table)
{
    TableShape shape;
    int keyParts = 0;
    {
        Statement info(db, QStringLiteral("PRAGMA main.table_info(%1)").arg(QuotedSqlName(table)));
        while (info && sqlite3_step(info.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(info.get(), 5) > 0) {
                ++keyParts;
                if (info.text(2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) shape.keyColumn = int(shape.columns.size());
            }
            shape.columns << info.text(1);
        }
    }
    if (keyParts != 1) shape.keyColumn = -1;
    QStringList names;
    {
        Statement list(db, QStringLiteral("PRAGMA main.index_list(%1)").arg(QuotedSqlName(table)));
        while (list && sqlite3_step(list.get()) == SQLITE_ROW) names << list.text(1);
    }
    for (const QString& name : names) {
        IndexShape index{name, {}};
        Statement info(db, QStringLiteral("PRAGMA main.index_info(%1)").arg(QuotedSqlName(name)));
        while (info && sqlite3_step(info.get()) == SQLITE_ROW)
            if (const int cid = sqlite3_column_int(info.get(), 1); cid >= 0) index.columns.push_back(cid);
        shape.indexes.push_back(std::move(index));
    }
    return shape;
}

// Reads the entries of one index, from each end until it ends or meets damage, without the
// table's pages: `entry` gets the statement positioned on a row of the key and the index's
// columns. Whether any entry could be read.
template <typename Entry>
bool scanIndex(sqlite3* db, const QString& table, const TableShape& shape, const IndexShape& index, Entry&& entry)
{
    QStringList columns, descending;
    for (const int c : index.columns) {
        columns << QuotedSqlName(shape.columns[c]);
        descending << QuotedSqlName(shape.columns[c]) + QStringLiteral(" DESC");
    }
    const QString select = QStringLiteral("SELECT rowid%1 FROM main.%2 INDEXED BY %3")
                               .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", ")),
                                    QuotedSqlName(table), QuotedSqlName(index.name));
    bool read = false;
    bool whole = false;
    {
        Statement forward(db, select);
        int rc = SQLITE_ERROR;
        while (forward && (rc = sqlite3_step(forward.get())) == SQLITE_ROW) {
            read = true;
            entry(forward.get());
        }
        whole = rc == SQLITE_DONE;
    }
    if (!whole) {
        // The entries behind the damage, read backwards; an entry met twice is met the same.
        descending << QStringLiteral("rowid DESC");
        Statement backward(db, select + QStringLiteral(" ORDER BY ") + descending.join(QStringLiteral(", ")));
        while (backward && sqlite3_step(backward.get()) == SQLITE_ROW) {
            read = true;
            entry(backward.get());
        }
    }
    return read || whole;
}

// The keys of one scan of the table, until it ends or meets damage; whether it reached its end.
bool scanKeys(sqlite3* db, const QString& table, const char* order, std::vector<sqlite3_int64>& keys)
{
    Statement stmt(db, QStringLiteral("SELECT rowid FROM main.%1 ORDER BY rowid %2").arg(QuotedSqlName(table), QLatin1String(order)));
    if (!stmt) return false;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(stmt.get(), 0));
    return rc == SQLITE_DONE;
}

// Rows whose own page is lost are written anew from what the indexes hold of them. A row
// counts only when it has the required columns and every column of each index that could be
// read at all: a row missing from a readable index may differ from what the others say, and
// would look whole and be wrong. Columns that no readable index holds stay empty.
class Rebuild {
public:
    Rebuild(sqlite3* db, const QString& table, const TableShape& shape, const std::vector<bool>& readable,
            const QStringList& required, std::unordered_set<sqlite3_int64> keys)
        : db_(db), table_(table), shape_(shape), keys_(std::move(keys))
    {
        if (shape.keyColumn >= 0) need_ |= bit(shape.keyColumn);
        for (std::size_t i = 0; i < shape.indexes.size(); ++i)
            if (readable[i])
                for (const int c : shape.indexes[i].columns) need_ |= bit(c);
        for (const QString& column : required) {
            const qsizetype c = shape.columns.indexOf(column);
            if (c < 0 || !(need_ & bit(int(c)))) possible_ = false;
        }
    }

    // False when a required column lies in no readable index.
    bool Possible() const { return possible_ && !keys_.empty() && shape_.columns.size() <= 64; }
    QStringList Unheld() const
    {
        QStringList unheld;
        for (int c = 0; c < shape_.columns.size() && c < 64; ++c)
            if (!(need_ & bit(c))) unheld << shape_.columns[c];
        return unheld;
    }

    // Writes what the indexes hold of the lost rows; the number of rows made whole. The indexes
    // are read a second time for it: only now is it known which rows the table lost, and
    // holding every index's values of every row on the first pass would cost memory for rows
    // the table still gives.
    // A write that fails for another cause than the row itself (a full disk) stops it with
    // `error` set: the rows it could not write are not lost, the copy is.
    qint64 Run(DbError* error)
    {
        *error = {};
        for (const IndexShape& index : shape_.indexes) {
            if (*error) return 0;
            QStringList names, sets;
            std::uint64_t held = 0;
            for (const int c : index.columns) held |= bit(c);
            if (!(held & need_)) continue;
            std::uint64_t mask = 0;
            for (const int c : index.columns) {
                names << QuotedSqlName(shape_.columns[c]);
                sets << QuotedSqlName(shape_.columns[c]) + QStringLiteral("=?%1").arg(sets.size() + 2);
                mask |= bit(c);
            }
            if (names.isEmpty()) continue;
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?%1").arg(i + 2);
            Statement insert(db_, QStringLiteral("INSERT INTO tv_compact.%1 (rowid, %2) VALUES (?1, %3)")
                                      .arg(QuotedSqlName(table_), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            Statement update(db_, QStringLiteral("UPDATE tv_compact.%1 SET %2 WHERE rowid=?1").arg(QuotedSqlName(table_), sets.join(QStringLiteral(", "))));
            if (!insert || !update) {
                *error = LastEngineError(db_);
                return 0;
            }
            scanIndex(db_, table_, shape_, index, [&](sqlite3_stmt* entry) {
                const sqlite3_int64 key = sqlite3_column_int64(entry, 0);
                if (*error || !keys_.count(key)) return;
                auto found = found_.find(key);
                sqlite3_stmt* write = found == found_.end() ? insert.get() : update.get();
                sqlite3_bind_int64(write, 1, key);
                for (int i = 0; i < int(names.size()); ++i) sqlite3_bind_value(write, i + 2, sqlite3_column_value(entry, i + 1));
                const int rc = sqlite3_step(write);
                if (rc != SQLITE_DONE && (rc & 0xff) != SQLITE_CONSTRAINT) *error = LastEngineError(db_);
                sqlite3_reset(write);
                // A row the table's constraints refuse cannot be rebuilt from this index.
                if (rc != SQLITE_DONE) return;
                if (found == found_.end()) found = found_.emplace(key, 0).first;
                found->second |= mask;
            });
        }
        // The key column is the row's key itself.
        const std::uint64_t key = shape_.keyColumn >= 0 ? bit(shape_.keyColumn) : 0;
        qint64 whole = 0;
        Statement remove(db_, QStringLiteral("DELETE FROM tv_compact.%1 WHERE rowid=?1").arg(QuotedSqlName(table_)));
        if (!remove) *error = LastEngineError(db_);
        for (const auto& [k, mask] : found_) {
            if (*error) return 0;
            if ((mask | key) == need_) {
                ++whole;
                continue;
            }
            sqlite3_bind_int64(remove.get(), 1, k);
            if (sqlite3_step(remove.get()) != SQLITE_DONE) *error = LastEngineError(db_);
            sqlite3_reset(remove.get());
        }
        return *error ? 0 : whole;
    }

private:
    static std::uint64_t bit(int column) { return column < 64 ? std::uint64_t(1) << column : 0; }

    sqlite3* db_;
    QString table_;
    const TableShape& shape_;
    std::unordered_set<sqlite3_int64> keys_;
    std::uint64_t need_ = 0;
    bool possible_ = true;
    std::unordered_map<sqlite3_int64, std::uint64_t> found_;
};

// The keys a column of another table holds ("History.MainFiles_ID"), read from each end of
// that table up to any damage, and from every index that begins with the column.
void referencedKeys(sqlite3* db, const QString& reference, std::unordered_set<sqlite3_int64>& keys)
{
    const QString table = reference.section(QLatin1Char('.'), 0, 0);
    const QString column = reference.section(QLatin1Char('.'), 1);
    const auto take = [&keys](sqlite3_stmt* stmt, int i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER) keys.insert(sqlite3_column_int64(stmt, i));
    };
    for (const char* order : {"ASC", "DESC"}) {
        Statement rows(db, QStringLiteral("SELECT %1 FROM main.%2 ORDER BY rowid %3")
                               .arg(QuotedSqlName(column), QuotedSqlName(table), QLatin1String(order)));
        int rc = SQLITE_ERROR;
        while (rows && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) take(rows.get(), 0);
        if (rc == SQLITE_DONE) break;
    }
    const TableShape shape = shapeOf(db, table);
    const qsizetype c = shape.columns.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(column)),
                                                                 QRegularExpression::CaseInsensitiveOption));
    for (const IndexShape& index : shape.indexes)
        if (c >= 0 && !index.columns.empty() && index.columns.front() == c)
            scanIndex(db, table, shape, index, [&take](sqlite3_stmt* entry) { take(entry, 1); });
}

// The last key the table's counter gave out; none when the table has no counter or it cannot
// be read.
std::optional<sqlite3_int64> keyCounter(sqlite3* db, const QString& table)
{
    Statement stmt(db, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name=?1"));
    if (!stmt) return std::nullopt;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), int(name.size()), kSqliteTransient);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(stmt.get(), 0);
}

// Keys looked up one by one between the readable ends of a damaged table, at most: a counter
// far beyond the rows (a key written by hand) must not make the copy run for hours.
constexpr sqlite3_int64 kMostLookups = sqlite3_int64(1) << 24;

// The rows of a damaged table, copied into the same table of tv_compact: each row the table
// still reads (a scan from each end up to the damage, then every key between the two and every
// key an index or another table lists, each looked up by itself; the engine reads a row by its
// key through the pages above it, not its damaged neighbours), then the rows the indexes can
// rebuild. A key whose lookup meets damage lay on a lost page; one that finds no row lies
// where the pages are whole, and was never there or was deleted.
DbError salvageRows(DbConnection& c, const QString& table, const QStringList* rebuildWith, const QStringList& references,
                    SalvagedTable& count)
{
    sqlite3* db = c.Handle();
    const TableShape shape = shapeOf(db, table);
    std::unordered_set<sqlite3_int64> indexed, referenced;
    std::vector<bool> readable;
    for (const IndexShape& index : shape.indexes)
        readable.push_back(scanIndex(db, table, shape, index, [&](sqlite3_stmt* entry) { indexed.insert(sqlite3_column_int64(entry, 0)); }));
    for (const QString& reference : references) referencedKeys(db, reference, referenced);

    std::vector<sqlite3_int64> keys, fromEnd;
    bool topKnown = true;
    if (!scanKeys(db, table, "ASC", keys)) {
        scanKeys(db, table, "DESC", fromEnd);
        const sqlite3_int64 low = keys.empty() ? 1 : keys.back() + 1;
        sqlite3_int64 high = fromEnd.empty() ? (keys.empty() ? 0 : keys.back()) : fromEnd.back() - 1;
        if (fromEnd.empty()) {
            // The table's last rows are lost: it gave out numbers up to its counter, and at
            // least up to the largest that an index or another table still holds.
            const std::optional<sqlite3_int64> counter = keyCounter(db, table);
            topKnown = counter.has_value();
            if (counter) high = std::max(high, *counter);
            for (const auto& held : {std::cref(indexed), std::cref(referenced)})
                for (const sqlite3_int64 k : held.get()) high = std::max(high, k);
        }
        if (high >= low && high - low >= kMostLookups) {
            high = low + kMostLookups - 1;
            topKnown = false;
        }
        for (sqlite3_int64 k = low; k <= high; ++k) keys.push_back(k);
        keys.insert(keys.end(), fromEnd.begin(), fromEnd.end());
    }
    keys.insert(keys.end(), indexed.begin(), indexed.end());
    keys.insert(keys.end(), referenced.begin(), referenced.end());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    Statement copy(db, QStringLiteral("INSERT INTO tv_compact.%1 SELECT * FROM main.%1 WHERE rowid=?1").arg(QuotedSqlName(table)));
    if (!copy) return c.EngineError();
    qint64 copied = 0;
    std::vector<sqlite3_int64> onLostPages;
    for (const sqlite3_int64 key : keys) {
        sqlite3_bind_int64(copy.get(), 1, key);
        const int rc = sqlite3_step(copy.get());
        sqlite3_reset(copy.get());
        if (rc == SQLITE_DONE) {
            if (sqlite3_changes(db) > 0) {
                ++copied;
                indexed.erase(key);
            }
            continue;
        }
        const DbError failed = LastEngineError(db);
        if (!IsDamageError(failed)) return failed;
        onLostPages.push_back(key);
    }
    // What is left of `indexed` are keys an index lists and the table did not give: the rows
    // lost, which the indexes may rebuild. A key that only another table holds, or that only
    // its number tells, counts as lost when its row lay on a lost page.
    count.guessed = 0;
    qint64 referencedLost = 0;
    for (const sqlite3_int64 key : onLostPages) {
        if (indexed.count(key)) continue;
        if (referenced.count(key)) ++referencedLost;
        else ++count.guessed;
    }
    count.listed = copied + qint64(indexed.size()) + referencedLost + count.guessed;
    count.atLeast = !topKnown;
    Rebuild rebuild(db, table, shape, readable, rebuildWith ? *rebuildWith : QStringList(), std::move(indexed));
    count.unheldColumns = rebuild.Unheld();
    DbError error;
    count.rebuilt = rebuildWith && rebuild.Possible() ? rebuild.Run(&error) : 0;
    count.kept = copied + count.rebuilt;
    return error;
}

DbError salvageTable(DbConnection& c, const QString& table, const QStringList* rebuildWith, const QStringList& references,
                     SalvagedTable& count)
{
    count.table = table;
    c.RunPlain(QStringLiteral("BEGIN"));
    // Most tables are whole: they are copied at once.
    const DbError whole = c.RunPlain(QStringLiteral("INSERT INTO tv_compact.%1 SELECT * FROM main.%1").arg(QuotedSqlName(table)));
    if (!IsDamageError(whole)) {
        count.kept = count.listed = whole ? 0 : sqlite3_changes(c.Handle());
        const DbError end = c.RunPlain(whole ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
        return whole ? whole : end;
    }
    const DbError error = salvageRows(c, table, rebuildWith, references, count);
    const DbError end = c.RunPlain(error ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    return error ? error : end;
}

} // namespace

const SalvagedTable* CompactReport::Table(const QString& name) const
{
    for (const SalvagedTable& t : tables)
        if (t.table.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

DbError SalvageInto(DbConnection& c, const CompactOptions& options, CompactReport& report)
{
    report.salvaged = true;
    report.tables.clear();
    struct Entry {
        QString type, name, sql;
    };
    std::vector<Entry> entries;
    {
        Statement stmt(c.Handle(),
                       QStringLiteral("SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL"
                                      " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type='index', rowid"));
        if (!stmt) return c.EngineError();
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) entries.push_back({stmt.text(0), stmt.text(1), stmt.text(2)});
        if (rc != SQLITE_DONE) return c.EngineError();
    }
    // Each text names its object after its kind ("CREATE TABLE x", "CREATE UNIQUE INDEX y"):
    // the same text with the attached file's name in front of the object's makes it there.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX|VIEW|TRIGGER)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto createThere = [&c](const Entry& e) {
        const QRegularExpressionMatch m = head.match(e.sql);
        if (!m.hasMatch()) return MakeDbError(dbErrEngine, e.sql);
        return c.RunPlain(e.sql.left(m.capturedEnd()) + QStringLiteral("tv_compact.") + e.sql.mid(m.capturedEnd()));
    };
    for (const Entry& e : entries)
        if (e.type == QLatin1String("table"))
            if (DbError error = createThere(e)) return error;
    for (const Entry& e : entries)
        if (e.type == QLatin1String("table")) {
            report.tables.push_back({});
            const auto rebuild = options.rebuildFromIndexes.constFind(e.name);
            const QStringList* rebuildWith = rebuild == options.rebuildFromIndexes.cend() ? nullptr : &*rebuild;
            if (DbError error = salvageTable(c, e.name, rebuildWith, options.keyReferences.value(e.name), report.tables.back()))
                return error;
        }
    // The counters of the keys, so that no key of a lost row is given out again.
    if (!c.RunPlain(QStringLiteral("SELECT 1 FROM tv_compact.sqlite_sequence LIMIT 0"))) {
        c.RunPlain(QStringLiteral("INSERT OR REPLACE INTO tv_compact.sqlite_sequence (rowid, name, seq)"
                                  " SELECT t.rowid, m.name, max(m.seq, coalesce(t.seq, 0)) FROM main.sqlite_sequence m"
                                  " LEFT JOIN tv_compact.sqlite_sequence t ON t.name = m.name"));
    }
    for (const Entry& e : entries)
        if (e.type != QLatin1String("table"))
            if (DbError error = createThere(e)) return error;
    return {};
}

} // namespace tv
