#include "nullkeys.h"

#include "engine.h"
#include "jetsql.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace tv {

namespace {

// A seek costs about a microsecond, the pass over the Null part of the index a few hundredths
// of one per key it holds: after this many seeks a run that goes on is most likely reading a
// whole list, and a screen's rows, read by their keys, never come this far.
constexpr int kSeeksBeforeWhole = 1024;
std::atomic<int> seeksBeforeWhole{kSeeksBeforeWhole};

std::mutex faultMutex;
std::function<int(int)> stepFault;
std::atomic<bool> faultSet{false};
std::atomic<int> stepsTaken{0};

// A step of one of the function's own statements, or the failure a test puts in its place.
int step(sqlite3_stmt* stmt)
{
    if (faultSet) {
        std::lock_guard<std::mutex> lock(faultMutex);
        if (stepFault) {
            if (const int rc = stepFault(++stepsTaken)) return rc;
        }
    }
    return sqlite3_step(stmt);
}

// What one run of the asking statement has read of one index.
struct NullKeys {
    sqlite3_stmt* seek = nullptr;
    bool whole = false;
    int seeks = 0;
    // Once read whole: the keys with a Null, ascending, or where they lie close (as a table's
    // keys mostly do) one bit for each key from the first to the last, which is smaller and
    // answers with one read of memory where a search among a million keys waits for twenty.
    std::vector<sqlite3_int64> keys;
    std::vector<quint64> bits;
    sqlite3_int64 first = 0;

    ~NullKeys() { sqlite3_finalize(seek); }

    void keep(std::vector<sqlite3_int64> found)
    {
        if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
        whole = true;
        if (found.empty()) return;
        const quint64 span = quint64(found.back()) - quint64(found.front());
        if (span / 64 >= found.size()) {
            keys = std::move(found);
            return;
        }
        first = found.front();
        bits.assign(size_t(span / 64 + 1), 0);
        for (const sqlite3_int64 k : found) {
            const quint64 at = quint64(k) - quint64(first);
            bits[size_t(at / 64)] |= quint64(1) << (at % 64);
        }
    }

    bool hasNull(sqlite3_int64 key) const
    {
        if (bits.empty()) return std::binary_search(keys.begin(), keys.end(), key);
        if (key < first) return false;
        const quint64 at = quint64(key) - quint64(first);
        return at / 64 < bits.size() && (bits[size_t(at / 64)] >> (at % 64) & 1);
    }
};

QByteArray textOf(sqlite3_value* v)
{
    return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// The rows of the table whose column is Null, by the index on that column. The column is
// named with its table: a quoted name the engine finds no column for would otherwise be read
// as a text, never Null.
QByteArray nullRowsSql(sqlite3_value** argv)
{
    const auto name = [&](int i) { return QuotedSqlName(QString::fromUtf8(textOf(argv[i]))).toUtf8(); };
    return "SELECT rowid FROM " + name(1) + " INDEXED BY " + name(3) + " WHERE " + name(1) + '.' + name(2) + " IS NULL";
}

// Fails the asking statement with the error its own statement met, so that an interrupted or
// damaged read ends the asking one as such.
void fail(sqlite3_context* ctx, sqlite3* db, int rc)
{
    sqlite3_result_error(ctx, sqlite3_errcode(db) == (rc & 0xff) ? sqlite3_errmsg(db) : sqlite3_errstr(rc), -1);
    sqlite3_result_error_code(ctx, rc);
}

// Reads every key with a Null; false (the error given to `ctx`) when the read failed.
bool readWhole(sqlite3_context* ctx, sqlite3* db, sqlite3_value** argv, NullKeys* state)
{
    sqlite3_stmt* all = nullptr;
    int rc = sqlite3_prepare_v2(db, nullRowsSql(argv).constData(), -1, &all, nullptr);
    std::vector<sqlite3_int64> keys;
    if (rc == SQLITE_OK) {
        while ((rc = step(all)) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(all, 0));
    }
    if (rc != SQLITE_DONE) {
        fail(ctx, db, rc == SQLITE_OK ? SQLITE_ERROR : rc);
        sqlite3_finalize(all);
        return false;
    }
    sqlite3_finalize(all);
    state->keep(std::move(keys));
    return true;
}

void notNull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    for (int i = 1; i < 4; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_error(ctx, "tv_notnull: the table, column or index is Null", -1);
    }
    sqlite3* db = sqlite3_context_db_handle(ctx);
    auto* state = static_cast<NullKeys*>(sqlite3_get_auxdata(ctx, 1));
    if (!state) {
        sqlite3_set_auxdata(ctx, 1, new NullKeys, [](void* p) { delete static_cast<NullKeys*>(p); });
        state = static_cast<NullKeys*>(sqlite3_get_auxdata(ctx, 1));
        if (!state) return sqlite3_result_error_nomem(ctx);
    }
    const sqlite3_int64 key = sqlite3_value_int64(argv[0]);
    if (!state->whole && state->seeks >= seeksBeforeWhole.load()) {
        sqlite3_finalize(state->seek);
        state->seek = nullptr;
        if (!readWhole(ctx, db, argv, state)) return;
    }
    if (state->whole) return sqlite3_result_int(ctx, state->hasNull(key) ? 0 : 1);
    if (!state->seek) {
        const QByteArray sql = nullRowsSql(argv) + " AND rowid=?1";
        const int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &state->seek, nullptr);
        if (rc != SQLITE_OK) return fail(ctx, db, rc);
    }
    ++state->seeks;
    if (const int rc = sqlite3_bind_int64(state->seek, 1, key)) return fail(ctx, db, rc);
    const int rc = step(state->seek);
    sqlite3_reset(state->seek);
    if (rc == SQLITE_ROW) return sqlite3_result_int(ctx, 0);
    if (rc == SQLITE_DONE) return sqlite3_result_int(ctx, 1);
    fail(ctx, db, rc);
}

} // namespace

int RegisterNullKeysFunction(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "tv_notnull", 4, SQLITE_UTF8, nullptr, notNull, nullptr, nullptr, nullptr);
}

void SetNullKeysSeeksBeforeWhole(int seeks) { seeksBeforeWhole = seeks > 0 ? seeks : kSeeksBeforeWhole; }

void SetNullKeysStepFault(std::function<int(int step)> fault)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    stepFault = std::move(fault);
    faultSet = bool(stepFault);
    stepsTaken = 0;
}

} // namespace tv
