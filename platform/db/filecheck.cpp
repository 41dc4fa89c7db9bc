#include "filecheck.h"

#include "backgroundreads.h"
#include "engine.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace tv {

bool IsDamageError(const DbError& error, bool opened)
{
    // The engine's numbers with their extended bits: 11 is a malformed page, 26 one that does
    // not decrypt. The layer's own numbers (3001 and up) are none of them.
    const int primary = error.number & 0xff;
    return error.number > 0 && error.number < 3000 && (primary == SQLITE_CORRUPT || (opened && primary == SQLITE_NOTADB));
}

DbError QuickCheckHandle(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    DbError error;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
        error = LastEngineError(db);
    } else if (sqlite3_step(stmt) != SQLITE_ROW) {
        error = LastEngineError(db);
    } else if (const auto text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
               text != QLatin1String("ok")) {
        // A finding is damage, whatever words the engine chose for it.
        error = DbError{SQLITE_CORRUPT, text};
    }
    sqlite3_finalize(stmt);
    return error;
}

namespace {

// How long the reads must have rested before the check starts, and how long it waits at most.
constexpr std::chrono::milliseconds kReadsRest{50};
constexpr std::chrono::milliseconds kMostWaitForReads{5000};

std::function<void()>& checkHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(int)>& writeHook()
{
    static std::function<void(int)> hook;
    return hook;
}

std::function<void()>& giveWayHook()
{
    static std::function<void()> hook;
    return hook;
}

// How often the writes look whether a read runs (in the engine's steps), how long they give way
// to reads at most at a time, and how long they then go on before they give way again, so that
// reads one after another cannot hold them for good.
constexpr int kStepsBetweenLooks = 1000;
constexpr std::chrono::milliseconds kMostGiveWay{5000};
constexpr std::chrono::milliseconds kWorkAfterGivingWay{500};

struct GiveWay {
    std::function<bool()> stopped;
    std::chrono::steady_clock::time_point notBefore;
};

// The engine's progress handler on the writes' handle: waits while a read runs. A stop
// interrupts the statement itself once this returns.
int giveWayToReads(void* p)
{
    auto* g = static_cast<GiveWay*>(p);
    if (std::chrono::steady_clock::now() < g->notBefore || !ReadsRunning()) return 0;
    if (giveWayHook()) giveWayHook()();
    WaitForReadsToRest(kReadsRest, kMostGiveWay, g->stopped);
    g->notBefore = std::chrono::steady_clock::now() + kWorkAfterGivingWay;
    return 0;
}

std::function<QString(int)>& writeSetUp()
{
    static std::function<QString(int)> setUp;
    return setUp;
}

// Room a statement of the writes leaves free on the disk beyond what it adds to the file: what
// other programs' temporary files take meanwhile, and the few pages the commit itself writes.
constexpr qint64 kRoomLeftFree = 1024 * 1024;

qint64 firstNumber(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    qint64 number = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        number = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return number;
}

// Whether the disk can take what the open transaction on `db` adds to its file, beside the log
// that holds it until it is copied. True when that cannot be told.
bool diskTakes(sqlite3* db, const std::function<qint64()>& freeBytes)
{
    const qint64 free = freeBytes ? freeBytes() : -1;
    if (free < 0) return true;
    // The file's own size, from the engine's handle on it: opening the file beside the engine
    // would drop the engine's locks on it when it closed.
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return true;
    const qint64 pages = firstNumber(db, "PRAGMA page_count");
    const qint64 pageBytes = firstNumber(db, "PRAGMA page_size");
    if (pages < 0 || pageBytes <= 0) return true;
    return free >= std::max<qint64>(pages * pageBytes - size, 0) + kRoomLeftFree;
}

// Runs `text` on `db` as one transaction, committed only when the disk can take it (see
// WritesAfterCheck), and then gives the log back: its pages copied into the file and the log
// emptied, as far as reads beside it let it. The engine's error, or a full disk's.
DbError writeStep(sqlite3* db, const QByteArray& text, const std::function<qint64()>& freeBytes)
{
    DbError error;
    bool committed = false;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = LastEngineError(db);
    } else if (sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = LastEngineError(db);
    } else if (sqlite3_db_cacheflush(db) != SQLITE_OK) {
        // The pages the transaction holds go to the log now, so that the disk's free room
        // below already lacks them.
        error = LastEngineError(db);
    } else if (!diskTakes(db, freeBytes)) {
        error = DbError{SQLITE_FULL, QString::fromUtf8(sqlite3_errstr(SQLITE_FULL))};
    } else if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = LastEngineError(db);
    } else {
        committed = true;
    }
    // A statement the disk could not take leaves nothing in the log that the file lacks.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Readers beside it may hold the log for a while (the engine waits for them as long as for
    // a lock); it is then given back by a later step, or when the file closes.
    const int copied = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // The file could not take what was committed after all (another program took the room
    // meanwhile): no more is written, so that the log holds no more than that.
    if (committed && copied != SQLITE_OK && (copied & 0xff) != SQLITE_BUSY && (copied & 0xff) != SQLITE_LOCKED)
        error = DbError{SQLITE_FULL, QString::fromUtf8(sqlite3_errstr(SQLITE_FULL))};
    return error;
}

// Statement `step` (from 1) of `writes` on `db`, after the tests' set-up for it: the damage or
// the full disk it met, which ends the writes; any other failure leaves that index out.
DbError writesStep(sqlite3* db, const WritesAfterCheck& writes, int step)
{
    const QByteArray setUp = writeSetUp() ? writeSetUp()(step).toUtf8() : QByteArray();
    if (!setUp.isEmpty()) sqlite3_exec(db, setUp.constData(), nullptr, nullptr, nullptr);
    const DbError failed = writeStep(db, writes.statements[step - 1].toUtf8(), writes.freeBytes);
    return IsDamageError(failed) || IsFullError(failed) ? failed : DbError{};
}

} // namespace

DbError RunWrites(sqlite3* db, const WritesAfterCheck& writes)
{
    const int steps = int(writes.statements.size());
    for (int step = 1; db && step <= steps; ++step) {
        if (writes.progress) writes.progress(step, steps);
        if (writeHook()) writeHook()(step);
        const DbError failed = writesStep(db, writes, step);
        if (IsDamageError(failed)) return failed;
        if (failed) {
            if (writes.full) writes.full(failed, step);
            break;
        }
    }
    return {};
}

void SetFileCheckHook(std::function<void()> hook) { checkHook() = std::move(hook); }

struct FileCheck::State {
    mutable std::mutex mutex;
    sqlite3* handle = nullptr;   // while the check runs; guarded, for stopping it
    bool stopping = false;
    bool finished = false;
    DbError result;
};

void SetWriteAfterCheckHook(std::function<void(int step)> hook) { writeHook() = std::move(hook); }

void SetWritesGiveWayHook(std::function<void()> hook) { giveWayHook() = std::move(hook); }

void SetWriteAfterCheckSetUp(std::function<QString(int step)> setUp) { writeSetUp() = std::move(setUp); }

bool IsFullError(const DbError& error) { return error.number > 0 && error.number < 3000 && (error.number & 0xff) == SQLITE_FULL; }

FileCheck::FileCheck(std::function<sqlite3*(DbError*)> open, std::function<void()> done, WritesAfterCheck writes,
                     std::function<sqlite3*(DbError*)> openWriting)
    : state_(std::make_shared<State>())
{
    thread_ = std::thread([s = state_, open = std::move(open), done = std::move(done), writes = std::move(writes),
                           openWriting = std::move(openWriting), hook = checkHook()] {
        // The check gives way to the window and its reads wherever the processor is busy.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
        // Runs `work` on `db` unless the check is being stopped; the handle can be interrupted
        // meanwhile. False when it was stopped: the handle is closed then.
        const auto runOn = [&s](sqlite3* db, const std::function<void()>& work) {
            bool run;
            {
                std::lock_guard lock(s->mutex);
                run = !s->stopping;
                if (run) s->handle = db;
            }
            if (run && db) work();
            std::lock_guard lock(s->mutex);
            s->handle = nullptr;
            if (!s->stopping) return true;
            if (db) sqlite3_close_v2(db);
            return false;
        };
        DbError error;
        // The catalogue's first list is read at the same time, and the user waits for that:
        // two threads reading the file at once cost it a fifth of its time. The check starts
        // once the reads have rested a moment, or after a few seconds of reads.
        WaitForReadsToRest(kReadsRest, kMostWaitForReads, [&s] {
            std::lock_guard lock(s->mutex);
            return s->stopping;
        });
        sqlite3* db = open(&error);
        const bool opened = db != nullptr;
        bool going = runOn(db, [&] {
            if (hook) hook();
            error = QuickCheckHandle(db);
        });
        if (going && db) sqlite3_close_v2(db);
        // Runs `tell` on the event loop's thread, unless the check was stopped (its file
        // closed) before it ended; its owner may have let it go once it ended.
        const auto tellOwner = [&s](std::function<void()> tell) {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [s, tell = std::move(tell)] {
                        {
                            std::lock_guard lock(s->mutex);
                            if (s->stopping && !s->finished) return;
                        }
                        tell();
                    },
                    Qt::QueuedConnection);
        };
        if (going && opened && !error && !writes.statements.isEmpty() && openWriting) {
            DbError ignored;
            sqlite3* writer = openWriting(&ignored);
            GiveWay giveWay{[&s] {
                std::lock_guard lock(s->mutex);
                return s->stopping;
            }, {}};
            // The check has passed, and writes are only planned for a file that will be written:
            // it takes the write-ahead log now, as its opening asked, so that the build does not
            // run in a single-file journal whose locks shut out the reads beside it. Should the
            // switch fail, the build goes on in the file's own journal.
            if (writer) sqlite3_exec(writer, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (writer) sqlite3_progress_handler(writer, kStepsBetweenLooks, &giveWayToReads, &giveWay);
            const int steps = int(writes.statements.size());
            DbError full;
            for (int step = 1; going && writer && step <= steps; ++step) {
                if (writes.progress) tellOwner([progress = writes.progress, step, steps] { progress(step, steps); });
                if (writeHook()) writeHook()(step);
                going = runOn(writer, [&] {
                    // The log each step filled is copied into the file by the step, as far as the
                    // reads beside it let it, not by the owner's first write on its own thread.
                    const DbError failed = writesStep(writer, writes, step);
                    if (IsDamageError(failed)) error = failed;
                    else if (failed) full = failed;
                });
                if (going && full && writes.full) tellOwner([tell = writes.full, full, step] { tell(full, step); });
                if (error || full) break;
            }
            if (going && writer) sqlite3_close_v2(writer);
        }
        {
            std::lock_guard lock(s->mutex);
            s->result = error;
            s->finished = true;
        }
        if (!going) return;
        if (done)
            if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, done, Qt::QueuedConnection);
    });
}

FileCheck::~FileCheck()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        if (state_->handle) sqlite3_interrupt(state_->handle);
    }
    // Joined, never left behind: a thread still deriving the key when the program ends would
    // run into the crypto library while it is being torn down. A thread still deriving sees
    // `stopping` right after and closes its handle, so this waits for one derivation at most.
    if (thread_.joinable()) thread_.join();
}

bool FileCheck::Finished() const
{
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

DbError FileCheck::Result() const
{
    std::lock_guard lock(state_->mutex);
    return state_->result;
}

} // namespace tv
