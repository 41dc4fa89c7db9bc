#include "pathscan.h"

#include "enginecache.h"
#include "findtable.h"

#include "engine.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tv {

namespace {

// Each range costs a connection of its own and a thread, and it reads and decrypts its pages
// anew where the asking connection's cache may hold them already: below this many files a
// range costs more than it saves (at 100,000 files one connection compares every path in a
// few hundredths of a second).
constexpr int kFilesPerRange = 125000;
std::atomic<int> filesPerRange{kFilesPerRange};
// More ranges than this gain little: the engine's own work per page remains.
constexpr int kMaxRanges = 8;
// Paths sampled per range to place its bounds: the ranges come out about equally long.
constexpr int kSamplesPerRange = 32;

std::mutex faultMutex;
std::function<bool(int)> sampleFault;

using Keys = std::vector<sqlite3_int64>;

// The table's columns, in the order its arguments fill them.
enum Column { Key = 0, Files = 1, PathColumn = 2, PathIndex = 3, Pattern = 4 };
constexpr int kNames = 3;

enum Plan { WholeTable = 0, ByKey = 1, NoArguments = 2 };

// Where the paths lie: the table of files, the column of their paths and its index, as the
// table's arguments name them.
struct Source {
    std::string names[kNames];

    const std::string& table() const { return names[0]; }
    const std::string& column() const { return names[1]; }
    const std::string& index() const { return names[2]; }
    bool operator==(const Source&) const = default;
};

// `name` as the engine reads a name in a statement, whatever it holds.
std::string quoted(const std::string& name)
{
    std::string q = "\"";
    for (const char c : name) {
        q += c;
        if (c == '"') q += c;
    }
    return q + '"';
}

// `shape` with {T}, {C} and {I} replaced by the quoted names of the table, the column and the
// index of `source`.
std::string statement(const char* shape, const Source& source)
{
    static const char marks[] = "TCI";
    std::string sql;
    for (const char* c = shape; *c; ++c) {
        const char* mark = c[0] == '{' && c[1] && c[2] == '}' ? std::strchr(marks, c[1]) : nullptr;
        if (!mark) {
            sql += *c;
            continue;
        }
        sql += quoted(source.names[mark - marks]);
        c += 2;
    }
    return sql;
}

// What a connection's files were when it found files: the file's data version as the connection
// sees it, which changes with every commit of another connection (of this program or another),
// and the rows the connection itself changed, which it does not change for.
struct FileState {
    sqlite3_int64 dataVersion = -1;
    int ownChanges = -1;
    bool operator==(const FileState&) const = default;
};

bool readState(sqlite3* db, FileState* state)
{
    sqlite3_stmt* stmt = nullptr;
    bool read = sqlite3_prepare_v2(db, "PRAGMA main.data_version", -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW;
    if (read) *state = {sqlite3_column_int64(stmt, 0), sqlite3_total_changes(db)};
    sqlite3_finalize(stmt);
    return read;
}

// The files a read of the whole table found on one connection, for the reads of given keys after
// it on the same connection while its files stay as they were then.
struct Kept {
    Source source;
    std::string pattern;
    FileState state;
    std::shared_ptr<const Keys> keys;
};

// Kept per registration, that is per connection, and used on its thread only.
struct Opening {
    std::function<sqlite3*()> reader;  // a handle of its own on the file, for reading
    std::vector<Kept> kept;            // the latest first
};

// A list and the one before it, each with a search of its own.
constexpr size_t kKept = 4;

void keep(Opening* opening, Kept kept)
{
    std::erase_if(opening->kept, [&](const Kept& k) { return k.source == kept.source && k.pattern == kept.pattern; });
    opening->kept.insert(opening->kept.begin(), std::move(kept));
    if (opening->kept.size() > kKept) opening->kept.pop_back();
}

struct VTab {
    sqlite3_vtab base;
    sqlite3* db;
    Opening* opening;
};

struct Cursor {
    sqlite3_vtab_cursor base;
    Source source;
    std::string pattern;
    std::shared_ptr<const Keys> keys;  // the files found, or kept from the last read of the whole table
    const sqlite3_int64* at = nullptr;
    const sqlite3_int64* end = nullptr;
    sqlite3_int64 checked = 0;  // the key a check of one file found
    // For the reads of given keys, looked for once per statement (the file cannot change under
    // it but by the connection's own rows): the kept keys, or none, for the connection's own
    // changes then; and the statement that checks one file's path where none were kept.
    bool lookedUp = false;
    int lookedUpChanges = -1;
    sqlite3_stmt* check = nullptr;
    Source checkSource;
    // The keys checked one by one so far, and how many make finding every file cheaper.
    sqlite3_int64 checks = 0;
    sqlite3_int64 checksBeforeFinding = -1;
};

// Runs `sql` on `db` with the texts `texts` bound in order and appends the first column of every
// row to `out`.
int readKeys(sqlite3* db, const std::string& sql, const std::vector<const std::string*>& texts, Keys* out)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < texts.size(); ++i)
        rc = sqlite3_bind_text(stmt, int(i) + 1, texts[i]->data(), int(texts[i]->size()), nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        out->push_back(sqlite3_column_int64(stmt, 0));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int compareSerially(sqlite3* db, const Source& source, const std::string& pattern, Keys* out)
{
    return readKeys(db, statement("SELECT rowid FROM {T} WHERE {C} LIKE ?1", source), {&pattern}, out);
}

// Paths at about equal distances through the table's keys, sorted as the engine compares them
// (byte by byte): the bounds between the ranges the scanners read. Fewer when paths repeat, and
// none when no path could be read (the statement interrupted, the file locked or damaged): a
// failed step ends the sample.
std::vector<std::string> rangeBounds(sqlite3* db, const Source& source, sqlite3_int64 first, sqlite3_int64 last,
                                     int ranges)
{
    std::vector<std::string> samples;
    sqlite3_stmt* stmt = nullptr;
    const std::string sql =
        statement("SELECT {C} FROM {T} WHERE rowid >= ?1 AND {C} IS NOT NULL ORDER BY rowid LIMIT 1", source);
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    std::function<bool(int)> fault;
    {
        std::lock_guard<std::mutex> lock(faultMutex);
        fault = sampleFault;
    }
    const int count = ranges * kSamplesPerRange;
    for (int s = 0; s < count; ++s) {
        sqlite3_bind_int64(stmt, 1, first + (last - first) * s / count);
        const int rc = fault && fault(s) ? SQLITE_INTERRUPT : sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            samples.emplace_back(text ? text : "", size_t(sqlite3_column_bytes(stmt, 0)));
        }
        sqlite3_reset(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) break;
    }
    sqlite3_finalize(stmt);
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    std::vector<std::string> bounds;
    for (int r = 1; r < ranges; ++r) {
        const std::string& b = samples[samples.size() * size_t(r) / size_t(ranges)];
        if (bounds.empty() || bounds.back() < b) bounds.push_back(b);
    }
    return bounds;
}

bool hasPathIndex(sqlite3* db, const Source& source)
{
    sqlite3_stmt* stmt = nullptr;
    bool has = false;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE type='index' AND name=?1 COLLATE NOCASE"
                           " AND tbl_name=?2 COLLATE NOCASE",
                           -1, &stmt, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, source.index().data(), int(source.index().size()), nullptr);
        sqlite3_bind_text(stmt, 2, source.table().data(), int(source.table().size()), nullptr);
        has = sqlite3_step(stmt) == SQLITE_ROW;
    }
    sqlite3_finalize(stmt);
    return has;
}

// How many ranges a table of `files` files is read in: one per processor this process may run
// on, where each is worth its cost.
int rangesFor(sqlite3_int64 files)
{
    const sqlite3_int64 byFiles = files / std::max(1, filesPerRange.load());
    return int(std::min<sqlite3_int64>({byFiles, kMaxRanges, QThread::idealThreadCount()}));
}

// One range of paths, read on a connection of its own: [from, to), open where empty.
struct Scanner {
    const std::string* from;
    const std::string* to;
    Keys keys;
    int rc = SQLITE_OK;

    void run(const Opening& opening, const Source& source, const std::string& pattern)
    {
        sqlite3* db = opening.reader();
        if (!db) {
            rc = SQLITE_CANTOPEN;
            return;
        }
        // Each page is read once: a large cache would only hold them until the handle closes.
        rc = sqlite3_exec(db, CacheSizePragma(kCheckCacheKiB).constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            if (from->empty())
                rc = readKeys(db, statement("SELECT rowid FROM {T} INDEXED BY {I} WHERE {C} < ?1 AND {C} LIKE ?2", source),
                              {to, &pattern}, &keys);
            else if (to->empty())
                rc = readKeys(db, statement("SELECT rowid FROM {T} INDEXED BY {I} WHERE {C} >= ?1 AND {C} LIKE ?2", source),
                              {from, &pattern}, &keys);
            else
                rc = readKeys(
                    db, statement("SELECT rowid FROM {T} INDEXED BY {I} WHERE {C} >= ?1 AND {C} < ?2 AND {C} LIKE ?3", source),
                    {from, to, &pattern}, &keys);
        }
        sqlite3_close_v2(db);
    }
};

// The first and the last key of the table (and `last` below `first` when it is empty).
int keyRange(sqlite3* db, const Source& source, sqlite3_int64* first, sqlite3_int64* last)
{
    *first = 0;
    *last = -1;
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = statement("SELECT min(rowid), max(rowid) FROM {T}", source);
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
        *first = sqlite3_column_int64(stmt, 0);
        *last = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW ? SQLITE_OK : rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

// The keys of the files whose path matches `pattern`, ascending.
int findFiles(const VTab& tab, const Source& source, const std::string& pattern, Keys* out)
{
    out->clear();
    sqlite3_int64 first = 0, last = -1;
    if (const int rc = keyRange(tab.db, source, &first, &last); rc != SQLITE_OK) return rc;
    // Connections of their own would not see what this one has not committed yet; and without
    // the path index (a salvaged file) each range would read the whole table.
    const int ranges = rangesFor(last - first + 1);
    const bool alone = ranges < 2 || !sqlite3_get_autocommit(tab.db) || !hasPathIndex(tab.db, source);
    std::vector<std::string> bounds;
    if (!alone) bounds = rangeBounds(tab.db, source, first, last, ranges);
    int rc = SQLITE_OK;
    if (bounds.empty()) {
        rc = compareSerially(tab.db, source, pattern, out);
    } else {
        static const std::string open;
        std::vector<Scanner> parts;
        for (size_t r = 0; r <= bounds.size(); ++r)
            parts.push_back(Scanner{r == 0 ? &open : &bounds[r - 1], r == bounds.size() ? &open : &bounds[r], {}});
        std::vector<std::thread> threads;
        for (size_t r = 1; r < parts.size(); ++r)
            threads.emplace_back([&parts, r, &tab, &source, &pattern] { parts[r].run(*tab.opening, source, pattern); });
        parts[0].run(*tab.opening, source, pattern);
        for (std::thread& t : threads) t.join();
        // A range that could not be read (the file locked, damaged, out of memory) is read
        // again here, where its error, if it stays, is the statement's.
        if (std::any_of(parts.begin(), parts.end(), [](const Scanner& s) { return s.rc != SQLITE_OK; })) {
            rc = compareSerially(tab.db, source, pattern, out);
        } else {
            for (const Scanner& s : parts) out->insert(out->end(), s.keys.begin(), s.keys.end());
        }
    }
    std::sort(out->begin(), out->end());
    return rc;
}

// The keys the connection kept for this search, if its files are still as they were when it
// found them.
std::shared_ptr<const Keys> keptKeys(const VTab& tab, const Source& source, const std::string& pattern)
{
    for (const Kept& k : tab.opening->kept) {
        if (k.source != source || k.pattern != pattern) continue;
        FileState now;
        return readState(tab.db, &now) && now == k.state ? k.keys : nullptr;
    }
    return nullptr;
}

// Whether the file of key `key` has a path that matches: the check of one key where no keys
// were kept.
int checkOne(const VTab& tab, Cursor* cur, sqlite3_value* key, bool* matches)
{
    if (cur->check && !(cur->checkSource == cur->source)) {
        sqlite3_finalize(cur->check);
        cur->check = nullptr;
    }
    if (!cur->check) {
        const std::string sql = statement("SELECT 1 FROM {T} WHERE rowid = ?1 AND {C} LIKE ?2", cur->source);
        if (const int rc = sqlite3_prepare_v2(tab.db, sql.c_str(), int(sql.size()), &cur->check, nullptr); rc != SQLITE_OK)
            return rc;
        cur->checkSource = cur->source;
    }
    sqlite3_bind_value(cur->check, 1, key);
    sqlite3_bind_text(cur->check, 2, cur->pattern.data(), int(cur->pattern.size()), nullptr);
    const int rc = sqlite3_step(cur->check);
    sqlite3_reset(cur->check);
    *matches = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Finds every file whose path matches, for the cursor and, unless the connection is inside a
// transaction of its own (which may be rolled back), for the reads of given keys after it.
int findAndKeep(const VTab& tab, Cursor* cur)
{
    auto keys = std::make_shared<Keys>();
    FileState state;
    const bool keepable = sqlite3_get_autocommit(tab.db) && readState(tab.db, &state);
    if (const int rc = findFiles(tab, cur->source, cur->pattern, keys.get()); rc != SQLITE_OK) return rc;
    cur->keys = std::move(keys);
    if (keepable) keep(tab.opening, Kept{cur->source, cur->pattern, state, cur->keys});
    return SQLITE_OK;
}

// Checking the keys one by one looks up each file's row; the engine may give a statement's
// every file so (a list walked in another index): past a thirty-second of the table's files,
// or a few thousand in a small one, finding every file at once costs less than the rest.
constexpr sqlite3_int64 kChecksBeforeFinding = 4096;
constexpr sqlite3_int64 kShareChecked = 32;

bool findingPays(const VTab& tab, Cursor* cur)
{
    if (++cur->checks <= kChecksBeforeFinding) return false;
    if (cur->checksBeforeFinding < 0) {
        sqlite3_int64 first = 0, last = -1;
        keyRange(tab.db, cur->source, &first, &last);
        cur->checksBeforeFinding = std::max(kChecksBeforeFinding, (last - first + 1) / kShareChecked);
    }
    return cur->checks > cur->checksBeforeFinding;
}

thread_local bool declaring = false;

int failed(VTab* tab, int rc, const char* message)
{
    sqlite3_free(tab->base.zErrMsg);
    tab->base.zErrMsg = sqlite3_mprintf("%s", message);
    return rc;
}

// The engine's calls.
struct Calls {
    static int xConnect(sqlite3* db, void* client, int, const char* const*, sqlite3_vtab** out, char**)
    {
        declaring = true;
        const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(ID INTEGER, Files HIDDEN, PathColumn HIDDEN,"
                                                " PathIndex HIDDEN, Pattern HIDDEN)");
        declaring = false;
        if (rc != SQLITE_OK) return rc;
        auto* tab = new VTab{};
        tab->db = db;
        tab->opening = static_cast<Opening*>(client);
        *out = &tab->base;
        return SQLITE_OK;
    }

    static int xDisconnect(sqlite3_vtab* base)
    {
        std::unique_ptr<VTab> tab(reinterpret_cast<VTab*>(base));
        sqlite3_free(tab->base.zErrMsg);
        return SQLITE_OK;
    }

    static int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
    {
        int given[Pattern + 1] = {-1, -1, -1, -1, -1};
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
            given[c.iColumn < 0 ? Key : c.iColumn] = i;
        }
        if (std::any_of(given + Files, given + Pattern + 1, [](int i) { return i < 0; })) {
            // Without its arguments the table cannot be read: the plan that lacks them must lose.
            info->idxNum = NoArguments;
            info->estimatedCost = 1e300;
            return SQLITE_OK;
        }
        for (int column = Files; column <= Pattern; ++column) {
            info->aConstraintUsage[given[column]].argvIndex = column;
            info->aConstraintUsage[given[column]].omit = 1;
        }
        if (given[Key] >= 0) {
            info->aConstraintUsage[given[Key]].argvIndex = Pattern + 1;
            info->aConstraintUsage[given[Key]].omit = 1;
            info->idxNum = ByKey;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        } else {
            // A search finds few files: read first, its files then looked up by key, rather than
            // every file compared in the list's order.
            info->idxNum = WholeTable;
            info->estimatedCost = 10000;
            info->estimatedRows = 1000;
        }
        if (info->nOrderBy == 1 && (info->aOrderBy[0].iColumn == Key || info->aOrderBy[0].iColumn == -1)
            && !info->aOrderBy[0].desc)
            info->orderByConsumed = 1;
        return SQLITE_OK;
    }

    static int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
    {
        auto* cur = new Cursor{};
        *out = &cur->base;
        return SQLITE_OK;
    }

    static int xClose(sqlite3_vtab_cursor* base)
    {
        std::unique_ptr<Cursor> cur(reinterpret_cast<Cursor*>(base));
        sqlite3_finalize(cur->check);
        return SQLITE_OK;
    }

    static int xFilter(sqlite3_vtab_cursor* base, int plan, const char*, int argc, sqlite3_value** argv)
    {
        auto* cur = reinterpret_cast<Cursor*>(base);
        auto* tab = reinterpret_cast<VTab*>(base->pVtab);
        cur->at = cur->end = nullptr;
        if (plan == NoArguments || argc < Pattern)
            return failed(tab, SQLITE_ERROR,
                          "tv_pathfound needs the table of files, its path column, its path index and a pattern");
        Source source;
        for (int n = 0; n < kNames; ++n) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[n]));
            if (!name) return failed(tab, SQLITE_ERROR, "tv_pathfound: the table, path column or index is Null");
            source.names[n].assign(name, size_t(sqlite3_value_bytes(argv[n])));
        }
        // No path matches a Null pattern.
        if (sqlite3_value_type(argv[Pattern - 1]) == SQLITE_NULL) return SQLITE_OK;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[Pattern - 1]));
        std::string pattern(text ? text : "", size_t(sqlite3_value_bytes(argv[Pattern - 1])));
        if (!(source == cur->source) || pattern != cur->pattern) {
            cur->lookedUp = false;
            cur->checks = 0;
            cur->checksBeforeFinding = -1;
            cur->source = std::move(source);
            cur->pattern = std::move(pattern);
        }

        if (plan == ByKey && argc > Pattern) {
            sqlite3_value* key = argv[Pattern];
            if (!cur->lookedUp || cur->lookedUpChanges != sqlite3_total_changes(tab->db)) {
                cur->keys = keptKeys(*tab, cur->source, cur->pattern);
                cur->lookedUp = true;
                cur->lookedUpChanges = sqlite3_total_changes(tab->db);
            }
            if (!cur->keys && findingPays(*tab, cur)) {
                if (const int rc = findAndKeep(*tab, cur); rc != SQLITE_OK) return failed(tab, rc, sqlite3_errmsg(tab->db));
                cur->lookedUpChanges = sqlite3_total_changes(tab->db);
            }
            if (cur->keys && sqlite3_value_type(key) == SQLITE_INTEGER) {
                const auto range = std::equal_range(cur->keys->begin(), cur->keys->end(), sqlite3_value_int64(key));
                cur->at = cur->keys->data() + (range.first - cur->keys->begin());
                cur->end = cur->keys->data() + (range.second - cur->keys->begin());
                return SQLITE_OK;
            }
            bool matches = false;
            if (const int rc = checkOne(*tab, cur, key, &matches); rc != SQLITE_OK)
                return failed(tab, rc, sqlite3_errmsg(tab->db));
            cur->checked = sqlite3_value_int64(key);
            cur->at = &cur->checked;
            cur->end = cur->at + (matches ? 1 : 0);
            return SQLITE_OK;
        }

        if (const int rc = findAndKeep(*tab, cur); rc != SQLITE_OK) return failed(tab, rc, sqlite3_errmsg(tab->db));
        cur->lookedUp = false;
        cur->at = cur->keys->data();
        cur->end = cur->at + cur->keys->size();
        return SQLITE_OK;
    }

    static int xNext(sqlite3_vtab_cursor* base)
    {
        ++reinterpret_cast<Cursor*>(base)->at;
        return SQLITE_OK;
    }

    static int xEof(sqlite3_vtab_cursor* base)
    {
        const auto* cur = reinterpret_cast<Cursor*>(base);
        return cur->at >= cur->end;
    }

    static int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
    {
        const auto* cur = reinterpret_cast<Cursor*>(base);
        if (column == Key) {
            sqlite3_result_int64(ctx, *cur->at);
        } else {
            const std::string& text = column == Pattern ? cur->pattern : cur->source.names[column - Files];
            sqlite3_result_text(ctx, text.data(), int(text.size()), kSqliteTransient);
        }
        return SQLITE_OK;
    }

    static int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
    {
        *rowid = *reinterpret_cast<Cursor*>(base)->at;
        return SQLITE_OK;
    }
};

} // namespace

int RegisterPathModule(sqlite3* db, std::function<sqlite3*()> reader)
{
    static const sqlite3_module module = ReadOnlyModule<Calls>(false);
    auto* opening = new Opening{std::move(reader), {}};
    return sqlite3_create_module_v2(db, "tv_pathfound", &module, opening,
                                    [](void* p) { std::unique_ptr<Opening> owned(static_cast<Opening*>(p)); });
}

bool DeclaringPathTable() { return declaring; }

void SetPathScanFilesPerRange(int files) { filesPerRange = files > 0 ? files : kFilesPerRange; }

void SetPathSampleFault(std::function<bool(int step)> fault)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    sampleFault = std::move(fault);
}

} // namespace tv
