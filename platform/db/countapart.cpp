/*
 * Counts a table's rows on a thread that opens its own read-only handle from a copied
 * CompanionOpening, so the asking connection goes on reading meanwhile. The count and a finished
 * flag live in a State shared by the thread and the object, so the thread never touches the
 * CountApart itself; the destructor joins the thread.
 */
#include "countapart.h"

#include "engine.h"
#include "enginecache.h"
#include "jetsql.h"

#include <atomic>

namespace tv {

struct CountApart::State {
    std::atomic<bool> finished{false};
    std::optional<qint64> count;
};

CountApart::CountApart(const DbConnection::CompanionOpening& opening, const QString& table)
    : state_(std::make_shared<State>())
{
    const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + QuotedSqlName(table)).toUtf8();
    thread_ = std::thread([state = state_, opening, sql] {
        DbError error;
        if (sqlite3* db = DbConnection::OpenCompanion(opening, &error)) {
            // Each page is read once: the reads' large cache would only take memory.
            sqlite3_exec(db, QByteArray("PRAGMA cache_size=-" + QByteArray::number(kCheckCacheKiB)).constData(), nullptr,
                         nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                state->count = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
            sqlite3_close_v2(db);
        }
        // The count is written before this atomic store, and Result reads it only after loading
        // true here, so a reader never sees a half-set count.
        state->finished = true;
    });
}

CountApart::~CountApart()
{
    if (thread_.joinable()) thread_.join();
}

bool CountApart::Finished() const { return state_->finished; }

std::optional<qint64> CountApart::Result() const { return state_->finished ? state_->count : std::nullopt; }

} // namespace tv
