#include "pathscan.h"

#include "enginecache.h"

#include "engine.h"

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

// Below this many files one connection compares every path in well under a tenth of a second,
// and opening connections and threads would cost more than they save.
constexpr int kParallelFrom = 100000;
std::atomic<int> parallelFrom{kParallelFrom};
// More threads than this gain little: the engine's own work per page remains.
constexpr unsigned kMaxScanners = 8;
// Paths sampled per range to place its bounds: the ranges come out about equally long.
constexpr int kSamplesPerRange = 32;

using Keys = std::vector<sqlite3_int64>;

struct Opening {
    QByteArray file;                   // the file's name, which the files found are kept under
    std::function<sqlite3*()> reader;  // a handle of its own on the file, for reading
};

struct VTab {
    sqlite3_vtab base;
    sqlite3* db;
    const Opening* opening;
};

// What the last reads of the whole table found, for the blocks read by key after them, on
// whichever connection of the file reads them (a list reads its keys on one, and some of its
// blocks on the other).
class Found {
public:
    std::shared_ptr<const Keys> take(const QByteArray& file, const std::string& pattern)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_)
            if (e.file == file && e.pattern == pattern) return e.keys;
        return nullptr;
    }
    void keep(const QByteArray& file, const std::string& pattern, std::shared_ptr<const Keys> keys)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.file == file && e.pattern == pattern; });
        entries_.insert(entries_.begin(), Entry{file, pattern, std::move(keys)});
        if (entries_.size() > kKept) entries_.pop_back();
    }

private:
    // A list and the one before it, each with a search of its own.
    static constexpr size_t kKept = 4;
    struct Entry {
        QByteArray file;
        std::string pattern;
        std::shared_ptr<const Keys> keys;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

Found& found()
{
    static Found f;
    return f;
}

struct Cursor {
    sqlite3_vtab_cursor base;
    std::shared_ptr<const Keys> keys;
    std::string pattern;
    size_t at;
    size_t end;
};

enum Plan { WholeTable = 0, ByKey = 1 };

// Runs `sql` on `db` with the texts `texts` bound in order (an empty one as Null) and appends
// the first column of every row to `out`.
int readKeys(sqlite3* db, const char* sql, const std::vector<const std::string*>& texts, Keys* out)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < texts.size(); ++i)
        rc = sqlite3_bind_text(stmt, int(i) + 1, texts[i]->data(), int(texts[i]->size()), nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        out->push_back(sqlite3_column_int64(stmt, 0));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int compareSerially(sqlite3* db, const std::string& pattern, Keys* out)
{
    return readKeys(db, "SELECT ID FROM MainFiles WHERE tPath LIKE ?1", {&pattern}, out);
}

// Paths at about equal distances through the table's keys, sorted as the engine compares them
// (byte by byte): the bounds between the ranges the scanners read. Fewer when paths repeat.
std::vector<std::string> rangeBounds(sqlite3* db, sqlite3_int64 first, sqlite3_int64 last, int ranges)
{
    std::vector<std::string> samples;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT tPath FROM MainFiles WHERE ID >= ?1 AND tPath IS NOT NULL ORDER BY ID LIMIT 1", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    const int count = ranges * kSamplesPerRange;
    for (int s = 0; s < count; ++s) {
        sqlite3_bind_int64(stmt, 1, first + (last - first) * s / count);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            samples.emplace_back(text ? text : "", size_t(sqlite3_column_bytes(stmt, 0)));
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    std::sort(samples.begin(), samples.end());
    std::vector<std::string> bounds;
    for (int r = 1; r < ranges; ++r) {
        const std::string& b = samples[samples.size() * size_t(r) / size_t(ranges)];
        if (bounds.empty() || bounds.back() < b) bounds.push_back(b);
    }
    return bounds;
}

bool hasPathIndex(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    bool has = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='index' AND name='MainFiles_C3'", -1, &stmt, nullptr)
        == SQLITE_OK)
        has = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return has;
}

// One range of paths, read on a connection of its own: [from, to), open where empty.
struct Scanner {
    const std::string* from;
    const std::string* to;
    Keys keys;
    int rc = SQLITE_OK;

    void run(const Opening& opening, const std::string& pattern)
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
                rc = readKeys(db, "SELECT ID FROM MainFiles WHERE tPath < ?1 AND tPath LIKE ?2", {to, &pattern}, &keys);
            else if (to->empty())
                rc = readKeys(db, "SELECT ID FROM MainFiles WHERE tPath >= ?1 AND tPath LIKE ?2", {from, &pattern}, &keys);
            else
                rc = readKeys(db, "SELECT ID FROM MainFiles WHERE tPath >= ?1 AND tPath < ?2 AND tPath LIKE ?3",
                              {from, to, &pattern}, &keys);
        }
        sqlite3_close_v2(db);
    }
};

// The keys of the files whose path matches `pattern`, ascending.
int findFiles(const VTab& tab, const std::string& pattern, Keys* out)
{
    out->clear();
    sqlite3_int64 first = 0, last = -1;
    {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(tab.db, "SELECT min(ID), max(ID) FROM MainFiles", -1, &stmt, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            first = sqlite3_column_int64(stmt, 0);
            last = sqlite3_column_int64(stmt, 1);
        }
        sqlite3_finalize(stmt);
    }
    const unsigned scanners = std::min(kMaxScanners, std::max(1u, std::thread::hardware_concurrency()));
    // Connections of their own would not see what this one has not committed yet; and without
    // the path index (a salvaged file) each range would read the whole table.
    const bool alone = last - first + 1 < parallelFrom.load() || scanners < 2 || !sqlite3_get_autocommit(tab.db)
                       || !hasPathIndex(tab.db);
    std::vector<std::string> bounds;
    if (!alone) bounds = rangeBounds(tab.db, first, last, int(scanners));
    int rc = SQLITE_OK;
    if (alone || bounds.empty()) {
        rc = compareSerially(tab.db, pattern, out);
    } else {
        static const std::string open;
        std::vector<Scanner> parts;
        for (size_t r = 0; r <= bounds.size(); ++r)
            parts.push_back(Scanner{r == 0 ? &open : &bounds[r - 1], r == bounds.size() ? &open : &bounds[r], {}});
        std::vector<std::thread> threads;
        for (size_t r = 1; r < parts.size(); ++r)
            threads.emplace_back([&parts, r, &tab, &pattern] { parts[r].run(*tab.opening, pattern); });
        parts[0].run(*tab.opening, pattern);
        for (std::thread& t : threads) t.join();
        // A range that could not be read (the file locked, damaged, out of memory) is read
        // again here, where its error, if it stays, is the statement's.
        if (std::any_of(parts.begin(), parts.end(), [](const Scanner& s) { return s.rc != SQLITE_OK; })) {
            rc = compareSerially(tab.db, pattern, out);
        } else {
            for (const Scanner& s : parts) out->insert(out->end(), s.keys.begin(), s.keys.end());
        }
    }
    std::sort(out->begin(), out->end());
    return rc;
}

thread_local bool declaring = false;

int xConnect(sqlite3* db, void* client, int, const char* const*, sqlite3_vtab** out, char**)
{
    declaring = true;
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(ID INTEGER, Pattern HIDDEN)");
    declaring = false;
    if (rc != SQLITE_OK) return rc;
    auto* tab = new VTab{};
    tab->db = db;
    tab->opening = static_cast<const Opening*>(client);
    *out = &tab->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* base)
{
    delete reinterpret_cast<VTab*>(base);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int pattern = -1, key = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (c.iColumn == 1) pattern = i;
        if (c.iColumn == 0 || c.iColumn == -1) key = i;
    }
    if (pattern < 0) {
        // Without its pattern the table cannot be read: the plan that lacks it must lose.
        info->estimatedCost = 1e300;
        return SQLITE_OK;
    }
    info->aConstraintUsage[pattern].argvIndex = 1;
    info->aConstraintUsage[pattern].omit = 1;
    if (key >= 0) {
        info->aConstraintUsage[key].argvIndex = 2;
        info->aConstraintUsage[key].omit = 1;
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
    if (info->nOrderBy == 1 && (info->aOrderBy[0].iColumn == 0 || info->aOrderBy[0].iColumn == -1)
        && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* cur = new Cursor{};
    *out = &cur->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* base)
{
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* base, int plan, const char*, int argc, sqlite3_value** argv)
{
    auto* cur = reinterpret_cast<Cursor*>(base);
    auto* tab = reinterpret_cast<VTab*>(base->pVtab);
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        cur->keys.reset();
        cur->at = cur->end = 0;
        return SQLITE_OK;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    cur->pattern.assign(text ? text : "", size_t(sqlite3_value_bytes(argv[0])));
    if (plan == ByKey) cur->keys = found().take(tab->opening->file, cur->pattern);
    if (plan == WholeTable || !cur->keys) {
        auto keys = std::make_shared<Keys>();
        if (const int rc = findFiles(*tab, cur->pattern, keys.get()); rc != SQLITE_OK) {
            sqlite3_free(tab->base.zErrMsg);
            tab->base.zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(tab->db));
            return rc;
        }
        cur->keys = std::move(keys);
        found().keep(tab->opening->file, cur->pattern, cur->keys);
    }
    cur->at = 0;
    cur->end = cur->keys->size();
    if (plan == ByKey && argc > 1) {
        const auto range = std::equal_range(cur->keys->begin(), cur->keys->end(), sqlite3_value_int64(argv[1]));
        cur->at = size_t(range.first - cur->keys->begin());
        cur->end = size_t(range.second - cur->keys->begin());
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base)
{
    ++reinterpret_cast<Cursor*>(base)->at;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base)
{
    const auto* cur = reinterpret_cast<Cursor*>(base);
    return cur->at >= cur->end;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
{
    const auto* cur = reinterpret_cast<Cursor*>(base);
    if (column == 0) sqlite3_result_int64(ctx, (*cur->keys)[cur->at]);
    else sqlite3_result_text(ctx, cur->pattern.data(), int(cur->pattern.size()), kSqliteTransient);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    const auto* cur = reinterpret_cast<Cursor*>(base);
    *rowid = (*cur->keys)[cur->at];
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m{};
    m.iVersion = 1;
    // No xCreate: the table needs no CREATE VIRTUAL TABLE, and a connection that may not
    // write the file can use it.
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    return m;
}

} // namespace

int RegisterPathModule(sqlite3* db, const QByteArray& file, std::function<sqlite3*()> reader)
{
    static const sqlite3_module module = makeModule();
    auto* opening = new Opening{file, std::move(reader)};
    return sqlite3_create_module_v2(db, "tv_pathfound", &module, opening,
                                    [](void* p) { delete static_cast<Opening*>(p); });
}

bool DeclaringPathTable() { return declaring; }

void SetPathScanParallelFrom(int files) { parallelFrom = files > 0 ? files : kParallelFrom; }

} // namespace tv
