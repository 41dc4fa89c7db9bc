#include "backgroundreads.h"

#include "connection.h"
#include "engine.h"
#include "filecheck.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tv {

namespace {

struct Settings {
    ReadWait wait;
    int patienceMs = 0;
};

Settings& settings()
{
    static Settings s;
    return s;
}

// Reads wait one at a time: a read asked for while another is waited for (by a window painting
// meanwhile) runs where it is asked.
int gWaiting = 0;
// Scopes that keep reads where they are asked.
int gWhereAsked = 0;
// The scopes whose reads may be stopped, innermost last; and, of the read waited for, the
// second connection a stop interrupts and the flag that tells its thread so. All of the thread
// that waits.
std::vector<StoppableReads*> gStoppable;
struct WaitedRead {
    std::atomic<sqlite3*>* db = nullptr;
    std::atomic<bool>* stopAsked = nullptr;
};
WaitedRead gWaitedRead;
// The start of the outermost SharedPatience alive; none when none is.
std::optional<std::chrono::steady_clock::time_point> gPatienceFrom;

DbError stoppedError() { return DbError{SQLITE_INTERRUPT, QStringLiteral("interrupted")}; }

std::function<bool()>& rowFault()
{
    static std::function<bool()> fault;
    return fault;
}

std::function<void(int)>& quietWaitHook()
{
    static std::function<void(int)> hook;
    return hook;
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Binds a prepared statement of `db` and steps it to its end, or until `row` wants no more:
// the part both threads share.
DbError stepRows(sqlite3* db, sqlite3_stmt* stmt, const JetSql& sql, const std::vector<Variant>& parameters,
                 const RowSink& row)
{
    BindParameters(stmt, sql, parameters);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (!row(stmt)) {
            rc = SQLITE_DONE;
            break;
        }
    DbError error;
    if (rc != SQLITE_DONE) error = LastEngineError(db);
    return error;
}

} // namespace

void SetBackgroundReads(ReadWait wait, int patienceMs)
{
    settings().wait = std::move(wait);
    settings().patienceMs = patienceMs;
}

bool BackgroundReadsOn() { return bool(settings().wait); }

bool InBackgroundRead() { return gWaiting > 0; }

void SetBackgroundRowFault(std::function<bool()> fault) { rowFault() = std::move(fault); }

void SetQuietWaitHook(std::function<void(int patienceMs)> hook) { quietWaitHook() = std::move(hook); }

void WaitBeside(const std::function<bool()>& finished)
{
    if (finished()) return;
    ++gWaiting;
    if (settings().wait) settings().wait(finished);
    while (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --gWaiting;
}

StoppableReads::StoppableReads() { gStoppable.push_back(this); }

StoppableReads::~StoppableReads() { std::erase(gStoppable, this); }

void StoppableReads::Stop()
{
    if (stopped_) return;
    stopped_ = true;
    if (!gWaitedRead.stopAsked) return;
    // The engine interrupts the statement running now; a read not yet stepping (its connection
    // still opening) sees the flag at its first row.
    *gWaitedRead.stopAsked = true;
    if (sqlite3* handle = *gWaitedRead.db) sqlite3_interrupt(handle);
}

bool ReadsStopped()
{
    return std::any_of(gStoppable.begin(), gStoppable.end(), [](const StoppableReads* s) { return s->Stopped(); });
}

bool IsStoppedRead(const DbError& error) { return error.number == SQLITE_INTERRUPT && ReadsStopped(); }

SharedPatience::SharedPatience() : outermost_(!gPatienceFrom)
{
    if (outermost_) gPatienceFrom = std::chrono::steady_clock::now();
}

SharedPatience::~SharedPatience()
{
    if (outermost_) gPatienceFrom.reset();
}

void SharedPatience::Restart()
{
    if (gPatienceFrom) gPatienceFrom = std::chrono::steady_clock::now();
}

ReadsWhereAsked::ReadsWhereAsked() { ++gWhereAsked; }
ReadsWhereAsked::~ReadsWhereAsked() { --gWhereAsked; }

// ---- the reader thread ----

namespace {

// One thread runs the background work of every connection, a job at a time, in the order
// asked. It lives as long as the program: a new thread's heap grows in small steps, which cost
// the first large read of every catalogue opened a third of its time.
class Worker {
public:
    static constexpr std::chrono::microseconds kWatchedAwake{300};
    struct Job {
        std::function<void()> work;
        std::atomic<bool> done{false};
    };

    // Never ends: a connection closed by a static's destructor at exit still finds it.
    static Worker& instance()
    {
        static Worker* worker = new Worker;
        return *worker;
    }

    std::shared_ptr<Job> post(std::function<void()> work)
    {
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(job);
            ++queued_;
        }
        changed_.notify_all();
        return job;
    }
    // Wakes the thread, should it sleep, to watch awake for `within` for a job about to come:
    // the asking thread prepares it meanwhile, instead of waiting for the wake afterwards.
    void expect(std::chrono::microseconds within)
    {
        {
            std::lock_guard lock(mutex_);
            expectedUntil_ = std::chrono::steady_clock::now() + within;
        }
        changed_.notify_all();
    }
    bool finished(const Job& job) const { return job.done; }
    // Whether the thread has had no job for `rest`: nothing queued, nothing running.
    bool restingFor(std::chrono::steady_clock::duration rest)
    {
        std::lock_guard lock(mutex_);
        return queue_.empty() && !running_ && std::chrono::steady_clock::now() - lastDone_ >= rest;
    }
    // Waits at most `ms` (negative: until it is done); whether it is done. A thread put to
    // sleep takes a tenth of a millisecond and more to wake, as long as a short read takes:
    // the first moments are watched awake, giving the processor away between looks.
    bool wait(const Job& job, int ms = -1)
    {
        const auto awake = std::chrono::steady_clock::now() + kWatchedAwake;
        while (!job.done && std::chrono::steady_clock::now() < awake) std::this_thread::yield();
        std::unique_lock lock(mutex_);
        const auto done = [&job] { return job.done.load(); };
        if (ms < 0) {
            changed_.wait(lock, done);
            return true;
        }
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), done);
    }

private:
    Worker() : thread_([this] { work(); }) { thread_.detach(); }
    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queue_.empty() || expectedUntil_ > std::chrono::steady_clock::now(); });
            if (queue_.empty()) {
                // A read was announced: its job is watched for awake, as the asking thread
                // watches for its end, for as long as the announcement holds.
                const auto until = std::exchange(expectedUntil_, {});
                lock.unlock();
                while (queued_ == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
                lock.lock();
                continue;
            }
            const std::shared_ptr<Job> job = queue_.front();
            queue_.pop_front();
            --queued_;
            running_ = true;
            lock.unlock();
            job->work();
            lock.lock();
            running_ = false;
            lastDone_ = std::chrono::steady_clock::now();
            job->done = true;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::atomic<int> queued_{0};  // the queue's length, watched without the lock
    std::chrono::steady_clock::time_point expectedUntil_;  // a job is expected until then
    bool running_ = false;                                  // a job runs now
    std::chrono::steady_clock::time_point lastDone_;        // when the last one ended
    std::thread thread_;  // last: starts once the rest is there
};

} // namespace

// The second connection of one connection; used on the worker only, but for interrupting.
struct BackgroundReader::State {
    std::atomic<sqlite3*> db{nullptr};
    std::atomic<bool> openFailed{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> stopAsked{false};  // the read waited for is no longer wanted

    Outcome read(const QString& sqliteText, const JetSql& sql, const std::vector<Variant>& parameters,
                 const RowSink& row)
    {
        Outcome o;
        sqlite3* handle = db;
        if (!handle || closing) return o;
        sqlite3_stmt* stmt = statements.take(sqliteText);
        if (!stmt) {
            const QByteArray text = utf8(sqliteText);
            if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
                sqlite3_finalize(stmt);
                return o;
            }
            // A text the second connection could prepare but would write with is not read here.
            if (!sqlite3_stmt_readonly(stmt)) {
                sqlite3_finalize(stmt);
                return o;
            }
        }
        o.ran = true;
        bool failed = false, stopped = false;
        o.error = stepRows(handle, stmt, sql, parameters, [&](sqlite3_stmt* s) {
            if (stopAsked) return !(stopped = true);
            if (const auto& fault = rowFault()) failed = fault();
            return !failed && row(s);
        });
        if (failed) o.error = DbError{SQLITE_IOERR_READ, QStringLiteral("disk I/O error")};
        if (stopped) o.error = stoppedError();
        keep(sqliteText, stmt, !o.error);
        return o;
    }

    // A statement read to its end waits, reset, for its text to be read again (a list shown
    // again, a view switched back to): as on the first connection, the engine need not
    // prepare it anew. One that failed is dropped.
    void keep(const QString& sqliteText, sqlite3_stmt* stmt, bool ok)
    {
        if (!ok || sqlite3_reset(stmt) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_clear_bindings(stmt);
        if (statements.size() >= kKeptStatements) finalizeStatements();
        statements.insert(sqliteText, stmt);
    }
    void finalizeStatements()
    {
        for (sqlite3_stmt* kept : std::as_const(statements)) sqlite3_finalize(kept);
        statements.clear();
    }

    // Used on the worker only, as the handle is.
    static constexpr qsizetype kKeptStatements = 32;
    QHash<QString, sqlite3_stmt*> statements;
};

BackgroundReader::BackgroundReader(const DbConnection& owner) : state_(std::make_shared<State>())
{
    // The second connection opens at once: deriving the key from a passphrase takes the engine
    // a while, which the worker spends while the owner opens its own. The job takes its own
    // copy of how to open the file: the owner may reopen or close before the job runs.
    Worker::instance().post([s = state_, opening = owner.Companion()] {
        DbError error;
        s->db = DbConnection::OpenCompanion(opening, &error);
        s->openFailed = !s->db;
    });
}

BackgroundReader::~BackgroundReader()
{
    // A read still running ends at once; the handle closes after whatever was asked before.
    state_->closing = true;
    if (sqlite3* handle = state_->db) sqlite3_interrupt(handle);
    Worker& worker = Worker::instance();
    const auto closed = worker.post([s = state_] {
        s->finalizeStatements();
        if (sqlite3* handle = s->db.exchange(nullptr)) sqlite3_close_v2(handle);
    });
    worker.wait(*closed);
}

void BackgroundReader::expect()
{
    // Long enough for a list's text to be looked at and planned before its keys are read.
    if (!state_->openFailed) Worker::instance().expect(std::chrono::milliseconds(1));
}

namespace {

// Waits for a job of the worker as a background read is waited for: quietly within the
// patience, then with the program's wait.
void waitForJob(Worker& worker, const Worker::Job& job)
{
    int patience = settings().patienceMs;
    if (patience > 0 && gPatienceFrom) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *gPatienceFrom);
        patience = std::max(0, patience - int(spent.count()));
    }
    if (patience > 0 && quietWaitHook()) quietWaitHook()(patience);
    if (patience >= 0 && worker.wait(job, patience)) return;
    ++gWaiting;
    settings().wait([&worker, &job] { return worker.finished(job); });
    --gWaiting;
    // The wait returns when the job is done; one that returned early waits still.
    worker.wait(job);
}

} // namespace

void WaitForReadsToRest(std::chrono::milliseconds rest, std::chrono::milliseconds most,
                        const std::function<bool()>& stopped)
{
    const auto until = std::chrono::steady_clock::now() + most;
    while (!stopped() && !Worker::instance().restingFor(rest) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool ReadsRunning() { return !Worker::instance().restingFor(std::chrono::steady_clock::duration::zero()); }

void RunBeside(const std::function<void()>& work)
{
    if (!BackgroundReadsOn() || gWaiting > 0 || gWhereAsked > 0) {
        work();
        return;
    }
    Worker& worker = Worker::instance();
    waitForJob(worker, *worker.post([&work] { work(); }));
}

BackgroundReader::Outcome BackgroundReader::run(const QString& sqliteText, const JetSql& sql,
                                                const std::vector<Variant>& parameters, const RowSink& row)
{
    if (state_->openFailed) return {};
    Outcome outcome;
    Worker& worker = Worker::instance();
    // The job keeps the state: closing the connection while a window waits for the read ends
    // the reader, not what the job still touches.
    state_->stopAsked = false;
    const auto job = worker.post([s = state_, &outcome, &sqliteText, &sql, &parameters, &row] {
        outcome = s->read(sqliteText, sql, parameters, row);
    });
    // A short read is waited for still: only a long one lets the asking thread do more.
    const WaitedRead waitedBefore = std::exchange(gWaitedRead, WaitedRead{&state_->db, &state_->stopAsked});
    waitForJob(worker, *job);
    gWaitedRead = waitedBefore;
    return outcome;
}

// ---- reads ----

namespace {

// The reader a read asked of `connection` now would run on; null when it runs where asked.
BackgroundReader* backgroundReaderOf(DbConnection& connection)
{
    if (!BackgroundReadsOn() || gWaiting > 0 || gWhereAsked > 0 || !connection.IsOpen() || connection.InTransaction())
        return nullptr;
    return connection.Reader();
}

} // namespace

void ExpectRead(DbConnection& connection)
{
    if (BackgroundReader* reader = backgroundReaderOf(connection)) reader->expect();
}

DbError ReadRows(DbConnection& connection, const QString& sqliteText, const JetSql& sql,
                 const std::vector<Variant>& parameters, const RowSink& row, const RowsStartOver& startOver,
                 bool* prepared)
{
    if (prepared) *prepared = true;
    if (ReadsStopped()) return stoppedError();
    if (BackgroundReader* reader = backgroundReaderOf(connection)) {
        const BackgroundReader::Outcome o = reader->run(sqliteText, sql, parameters, row);
        if (o.ran && !o.error) return {};
        // Stopped while it ran: its rows are no longer wanted anywhere.
        if (o.ran && ReadsStopped()) return stoppedError();
        if (o.ran) {
            // Damage met by the second connection is the file's, as on the first, which
            // would read the same pages; and a reader ended by the connection's closing
            // leaves nothing to read on.
            connection.NoteError(o.error);
            if (IsDamageError(o.error) || !connection.IsOpen()) return o.error;
            // Any other failure of the second connection is its own: the asking one reads
            // the rows again.
            if (startOver) startOver();
        }
    }
    DbError error;
    sqlite3_stmt* stmt = connection.Prepare(sqliteText, &error);
    if (!stmt) {
        if (prepared) *prepared = false;
        return error;
    }
    error = stepRows(connection.Handle(), stmt, sql, parameters, row);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Damage met here is the file's, as on the second connection: the file is known damaged
    // (and its notice due) before the reader says anything of its own.
    connection.NoteError(error);
    return error;
}

} // namespace tv
