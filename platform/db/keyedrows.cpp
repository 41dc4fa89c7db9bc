#include "keyedrows.h"

#include "backgroundreads.h"
#include "connection.h"
#include "field.h"
#include "keyrepeats.h"
#include "keysort.h"

#include "engine.h"

#include "platform/runtime/recentresults.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <mutex>

namespace tv {

namespace {

// Blocks kept: enough for a few screens on either side of what the grid shows.
constexpr size_t kCachedBlocks = 128;

bool wordAt(const QString& s, qsizetype i, QLatin1String word)
{
    if (i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == u'_')) return false;
    if (QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    const qsizetype end = i + word.size();
    return end >= s.size() || !(s[end].isLetterOrNumber() || s[end] == u'_');
}

// The room of the keys of the last long list dropped, kept for the next list. A list of a
// million files has 8 MB of keys: freeing them cost the switch to another list a tenth of a
// millisecond, and the next long list as long again to have the memory back.
class SpareKeys {
public:
    static SpareKeys& instance()
    {
        static SpareKeys spare;
        return spare;
    }
    std::vector<int64_t> take()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        std::vector<int64_t> keys = std::move(keys_);
        keys_ = {};
        keys.clear();
        return keys;
    }
    // Keeps the larger room of the two; the other goes when `keys` does.
    void giveBack(std::vector<int64_t>& keys)
    {
        constexpr size_t kWorthKeeping = 1 << 17;  // a megabyte of keys
        if (keys.capacity() < kWorthKeeping) return;
        const std::lock_guard<std::mutex> hold(lock_);
        if (keys.capacity() > keys_.capacity()) std::swap(keys, keys_);
    }

private:
    std::mutex lock_;
    std::vector<int64_t> keys_;
};

// The key query texts of the lists read last. The same list text is read again at every
// switch back to its view, and working its texts out takes longer than reading an empty list.
KeyQueryTexts rememberedKeyQueryTexts(const QString& sqliteText)
{
    static RecentResults<QString, KeyQueryTexts, 16> remembered;
    if (std::optional<KeyQueryTexts> known = remembered.find(sqliteText)) return *std::move(known);
    KeyQueryTexts worked = KeyQueryTextsOf(sqliteText);
    remembered.remember(sqliteText, worked);
    return worked;
}

// The keys of a list the engine would sort by reading its table's rows in their order, sorted
// here instead (see keysort.h). False when the list is not of that kind.
bool readKeysSortedApart(DbConnection& connection, const JetSql& sql, const KeyQueryTexts& texts,
                         const std::vector<Variant>& parameters, const QString& key, std::vector<int64_t>& keys,
                         DbError* error, bool* prepared)
{
    auto planOf = [&](const QString& text) {
        QStringList steps;
        DbError planError;
        if (sqlite3_stmt* plan = connection.Prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + text, &planError)) {
            BindParameters(plan, sql, parameters);
            while (sqlite3_step(plan) == SQLITE_ROW)
                steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
            sqlite3_reset(plan);
            sqlite3_clear_bindings(plan);
        }
        return steps;
    };
    auto read = [&](const QString& text, const KeySortRow& row, const std::function<void()>& startOver) {
        *error = ReadRows(connection, text, sql, parameters, row, startOver, prepared);
        return !*error && *prepared;
    };
    const KeySortOutcome outcome = SortKeysApart(texts, key, planOf, read, keys);
    // A text the engine refused to prepare is read its usual way, and so refused again there.
    if (outcome == KeySortOutcome::Sorted || (outcome == KeySortOutcome::Failed && *prepared)) return true;
    *error = {};
    *prepared = true;
    return false;
}

} // namespace

QString WithoutFinalOrderBy(const QString& sql)
{
    qsizetype depth = 0, order = -1;
    bool limited = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < sql.size(); ++i)
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) ++i;   // doubled: a quote inside
                    else break;
                }
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && wordAt(sql, i, QLatin1String("ORDER"))) {
            qsizetype j = i + 5;
            while (j < sql.size() && sql[j].isSpace()) ++j;
            if (wordAt(sql, j, QLatin1String("BY"))) {
                order = i;
                limited = false;
            }
        } else if (depth == 0 && order >= 0 && (wordAt(sql, i, QLatin1String("LIMIT")) || wordAt(sql, i, QLatin1String("OFFSET")))) {
            limited = true;
        }
    }
    return order >= 0 && !limited ? sql.left(order) : sql;
}

KeyedRows::KeyedRows(DbConnection& connection, const JetSql& sql, std::vector<Variant> parameters, int columns)
    : connection_(connection), sql_(sql), parameters_(std::move(parameters)), columns_(columns)
{
}

KeyedRows::~KeyedRows() { SpareKeys::instance().giveBack(keys_); }

std::unique_ptr<KeyedRows> KeyedRows::Open(DbConnection& connection, const JetSql& sql,
                                           const std::vector<Variant>& parameters, const QString& keyName,
                                           int columns, DbError* error, bool* empty)
{
    *error = {};
    if (empty) *empty = false;
    const QString key = QuotedSqlName(keyName);
    std::unique_ptr<KeyedRows> k(new KeyedRows(connection, sql, parameters, columns));
    // The query as a subquery: the engine flattens it, so that only the key and the sort
    // terms are computed and sorted, and a key lookup reaches the base table's rows directly.
    // Its other result columns are Nulls there, so that an index that holds the columns the
    // keys need is read in place of the table.
    // The keys are collected apart and taken over once read: a window painting meanwhile
    // must not see a half-read list.
    std::vector<int64_t> keys = SpareKeys::instance().take();
    // Keys not taken over (a short list read whole, a failed read) leave their room behind.
    const auto keepRoom = qScopeGuard([&keys] { SpareKeys::instance().giveBack(keys); });
    bool whole = true;
    bool prepared = true;
    // A list sorted by a column no index orders has its keys sorted here (see keysort.h).
    const KeyQueryTexts texts = rememberedKeyQueryTexts(sql.sql);
    if (!readKeysSortedApart(connection, sql, texts, parameters, key, keys, error, &prepared)) {
        *error = ReadRows(connection, QStringLiteral("SELECT ") + key + QStringLiteral(" FROM (") + texts.keysOnly + QLatin1Char(')'),
                          sql, parameters,
                          [&keys, &whole](sqlite3_stmt* stmt) {
                              if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) return whole = false;
                              keys.push_back(sqlite3_column_int64(stmt, 0));
                              return true;
                          },
                          [&keys, &whole] {
                              keys.clear();
                              whole = true;
                          },
                          &prepared);
    }
    if (!prepared) *error = {};
    // A read stopped at a key that is no number read nothing, which says nothing of the rows.
    if (empty) *empty = !*error && prepared && whole && keys.empty();
    if (*error || !prepared || !whole || HasRepeatedKeys(keys)) return nullptr;
    k->keys_ = std::move(keys);
    QStringList places;
    const int first = int(sql.parameters.size()) + 1;
    for (int i = 0; i < kBlockRows * kBlocksPerRead; ++i) places.append(QLatin1Char('?') + QString::number(first + i));
    // Rows are read by key and put in place by key: the query's own order would only cost a
    // sort of every block.
    k->rowsSql_ = QStringLiteral("SELECT * FROM (") + WithoutFinalOrderBy(sql.sql) + QStringLiteral(") WHERE ") + key
                  + QStringLiteral(" IN (") + places.join(QLatin1Char(',')) + QLatin1Char(')');
    return k;
}

int KeyedRows::findKey(int64_t key, int from, int step) const
{
    for (int row = from; row >= 0 && row < rowCount(); row += step)
        if (keys_[size_t(row)] == key) return row;
    return -1;
}

const ResultTable& KeyedRows::block(int row, int* offset, DbError* error)
{
    const int index = row / kBlockRows;
    *offset = row % kBlockRows;
    *error = {};
    auto it = blocks_.find(index);
    if (it == blocks_.end()) {
        read({index});
        it = blocks_.find(index);
    }
    it->second.used = ++clock_;
    *error = it->second.failed;
    return it->second.rows;
}

DbError KeyedRows::prefetch(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first > last) return {};
    std::vector<int> missing;
    for (int index = first / kBlockRows; index <= last / kBlockRows; ++index) {
        if (const auto it = blocks_.find(index); it != blocks_.end()) {
            if (it->second.failed) return it->second.failed;
            continue;
        }
        missing.push_back(index);
        if (int(missing.size()) == kBlocksPerRead) {
            if (DbError e = read(missing)) return e;
            missing.clear();
        }
    }
    return missing.empty() ? DbError{} : read(missing);
}

void KeyedRows::setCell(int row, int column, const Variant& value, int fieldType)
{
    int offset = 0;
    DbError error;
    block(row, &offset, &error);
    Block& b = blocks_[row / kBlockRows];
    if (offset < b.rows.rowCount()) b.rows.setCell(offset, column, value, fieldType);
}

DbError KeyedRows::fetch(const std::vector<int>& indexes, ResultTable* found, QHash<int64_t, int>* at,
                         bool whereKeysWereRead)
{
    found->reset(columns_);
    DbError error;
    // Each key of the blocks with its place among the statement's values: a block's keys from
    // its first place on, after the query's own. Places past the last key stay Null.
    const auto eachKey = [&](const auto& place) {
        int blockPlace = int(sql_.parameters.size()) + 1;
        for (const int index : indexes) {
            const int first = index * kBlockRows;
            for (int i = first; i < std::min(first + kBlockRows, rowCount()); ++i)
                place(blockPlace + i - first, keys_[size_t(i)]);
            blockPlace += kBlockRows;
        }
    };
    // Where the keys were read the keys go as values beside the query's own; a key past what a
    // value holds (never in a catalogue, whose keys count from one) is read here instead.
    bool fit = whereKeysWereRead;
    if (fit) eachKey([&fit](int, int64_t key) { fit = fit && key >= INT32_MIN && key <= INT32_MAX; });
    if (fit) {
        std::vector<Variant> values = parameters_;
        values.resize(sql_.parameters.size() + size_t(kBlockRows * kBlocksPerRead), Variant::null());
        eachKey([&values](int place, int64_t key) { values[size_t(place - 1)] = Variant(int32_t(key)); });
        error = ReadRows(
            connection_, rowsSql_, sql_, values,
            [found](sqlite3_stmt* stmt) {
                found->appendRow(stmt);
                return true;
            },
            [this, found] { found->reset(columns_); });
    } else if (sqlite3_stmt* stmt = connection_.Prepare(rowsSql_, &error)) {
        BindParameters(stmt, sql_, parameters_);
        // The connection hands out its statements with their values cleared.
        eachKey([stmt](int place, int64_t key) { sqlite3_bind_int64(stmt, place, key); });
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) found->appendRow(stmt);
        if (rc != SQLITE_DONE) error = connection_.EngineError();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    at->clear();
    for (int r = 0; r < found->rowCount(); ++r) at->insert(found->integer(r, 0), r);
    return error;
}

DbError KeyedRows::read(const std::vector<int>& indexes)
{
    // Room first, so that the blocks read now stay.
    while (!blocks_.empty() && blocks_.size() + indexes.size() > kCachedBlocks) {
        auto oldest = std::min_element(blocks_.begin(), blocks_.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        blocks_.erase(oldest);
    }
    ResultTable found;
    QHash<int64_t, int> at;
    const DbError error = fetch(indexes, &found, &at);
    std::vector<Variant> gone(size_t(columns_), Variant::null());
    std::vector<int> types(size_t(columns_), 0);
    types[0] = dbLong;
    for (const int index : indexes) {
        Block& block = blocks_[index];
        block.used = ++clock_;
        block.rows.reset(columns_);
        // The rows a failed read did not reach are not known to be gone: none are shown.
        block.failed = error;
        if (error) continue;
        const int first = index * kBlockRows;
        const int count = std::min(kBlockRows, rowCount() - first);
        for (int i = 0; i < count; ++i) {
            const int64_t key = keys_[size_t(first + i)];
            const auto hit = at.constFind(key);
            if (hit != at.constEnd()) {
                block.rows.appendRow(found, *hit);
            } else {
                gone[0] = Variant(int32_t(key));
                block.rows.appendRow(gone, types);
            }
        }
    }
    return error;
}

DbError KeyedRows::ReadWhole(ResultTable* rows)
{
    rows->reset(columns_);
    ResultTable found;
    QHash<int64_t, int> at;
    std::vector<int> indexes;
    const int blocks = (rowCount() + kBlockRows - 1) / kBlockRows;
    for (int index = 0; index < blocks; index += kBlocksPerRead) {
        indexes.clear();
        for (int i = index; i < std::min(index + kBlocksPerRead, blocks); ++i) indexes.push_back(i);
        if (DbError error = fetch(indexes, &found, &at, true)) return error;
        const int last = std::min((index + kBlocksPerRead) * kBlockRows, rowCount());
        for (int row = index * kBlockRows; row < last; ++row) {
            // A row deleted since its key was read is left out, as a read of the query would.
            const auto hit = at.constFind(keys_[size_t(row)]);
            if (hit != at.constEnd()) rows->appendRow(found, *hit);
        }
    }
    return {};
}

} // namespace tv
