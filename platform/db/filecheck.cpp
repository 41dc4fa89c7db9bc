#include "filecheck.h"

#include "backgroundreads.h"
#include "engine.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

} // namespace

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
                const QByteArray setUp = writeSetUp() ? writeSetUp()(step).toUtf8() : QByteArray();
                going = runOn(writer, [&] {
                    if (!setUp.isEmpty()) sqlite3_exec(writer, setUp.constData(), nullptr, nullptr, nullptr);
                    const QByteArray text = writes.statements[step - 1].toUtf8();
                    if (sqlite3_exec(writer, text.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return;
                    const DbError failed = LastEngineError(writer);
                    if (IsDamageError(failed)) error = failed;
                    else if (IsFullError(failed)) full = failed;
                });
                if (going && full && writes.full) tellOwner([tell = writes.full, full, step] { tell(full, step); });
                if (error || full) break;
            }
            // The log the writes filled is copied into the file here, as far as the reads
            // beside it let it, not by the owner's first write on its own thread. A statement
            // ended by a full disk leaves the log as long as it had made it: once copied, it is
            // emptied, so that the disk gets that room back while the catalogue stays open.
            if (going && writer) {
                sqlite3_wal_checkpoint_v2(writer, nullptr, full ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                                          nullptr, nullptr);
                sqlite3_close_v2(writer);
            }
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
