#pragma once

#include "dberror.h"
#include "jetsql.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace tv {

class DbConnection;

// Reading a large result takes the engine a second or more on a catalogue of a million files,
// and a window whose thread waits that long does not even repaint. With background reads on,
// a read-only query runs to its end on a second connection of the same file, in a thread of
// its own, while the asking thread waits in `wait` (the program's keeps its windows painting).
// A read that ends within `patienceMs` is waited for quietly; `wait` runs only for longer ones
// (with a negative `patienceMs` for every read, however short: tests see what a wait meets).
// Off by default: every read then runs on the asking connection, as it always did.
using ReadWait = std::function<void(const std::function<bool()>& finished)>;
void SetBackgroundReads(ReadWait wait, int patienceMs);
bool BackgroundReadsOn();
// True while a background read is waited for, on the thread that waits.
bool InBackgroundRead();
// Waits until `finished` as a background read is waited for (the program's windows keep
// painting; reads asked for meanwhile run where they are asked); polls without a wait set.
void WaitBeside(const std::function<bool()>& finished);

// While one lives, the reads waited for share one patience, counted from its start: a command
// that reads several times in a row (the opening of a catalogue) holds the window quietly no
// longer than a single read may, and waits for the rest with the program's wait. Nested ones
// share the outermost one's.
class SharedPatience {
public:
    SharedPatience();
    ~SharedPatience();
    // The user answered a question meanwhile (a password, a notice): the time taken to answer
    // is not the command's, and the reads after it share a whole patience again.
    static void Restart();
    SharedPatience(const SharedPatience&) = delete;
    SharedPatience& operator=(const SharedPatience&) = delete;

private:
    bool outermost_ = false;
};

// Runs `work` (what a read's rows are made into, such as sorting a million keys) where a read
// asked now would run, and waits for it as for such a read: the program's windows keep
// painting. `work` must touch nothing the waiting thread may use meanwhile.
void RunBeside(const std::function<void()>& work);

// Returns once the reading thread has run no read for `rest`, once `most` has passed, or as
// soon as `stopped`: for work beside the window that is to give way to the reads the user
// waits for (the check of a catalogue just opened, while its first list is read).
void WaitForReadsToRest(std::chrono::milliseconds rest, std::chrono::milliseconds most,
                        const std::function<bool()>& stopped);

// Whether the reading thread runs a read now, or has one waiting: for work beside the window
// that gives way to the reads while it runs (it may ask often; a look costs next to nothing).
bool ReadsRunning();

// While one lives, every read runs on the connection it is asked of: for a job's many small
// lookups, each of which would otherwise cross to the reader thread and back.
class ReadsWhereAsked {
public:
    ReadsWhereAsked();
    ~ReadsWhereAsked();
    ReadsWhereAsked(const ReadsWhereAsked&) = delete;
    ReadsWhereAsked& operator=(const ReadsWhereAsked&) = delete;
};

// While one lives, the reads asked meanwhile serve a result that newer input can make obsolete
// (a search whose text changed while it read). Stop() then ends the read running beside the
// window at once (the engine interrupts its statement), and every read asked after it in the
// scope fails at once, with IsStoppedRead's error, so that the command that asked them ends
// without reading more and the newer one can start. Scopes nest; a read is stopped by any
// stopped scope around it.
class StoppableReads {
public:
    StoppableReads();
    ~StoppableReads();
    StoppableReads(const StoppableReads&) = delete;
    StoppableReads& operator=(const StoppableReads&) = delete;

    void Stop();
    bool Stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};
// True while a stopped scope lives: failures of reads then only say that they were stopped.
bool ReadsStopped();
bool IsStoppedRead(const DbError& error);

// Called for each row of a read, on whichever thread steps it; false ends the read early.
using RowSink = std::function<bool(sqlite3_stmt*)>;

// Called when the rows handed over so far are to be forgotten: the read starts again.
using RowsStartOver = std::function<void()>;

// Runs the read-only SQLite text `sqliteText` (the translation `sql` stands for its parameter
// types) with `parameters` to its end, handing each row to `row`. It runs in the background
// when reads may (on, not already waiting, no transaction open on `connection`, whose rows the
// second connection could not see), else on `connection`; and on `connection` again whenever
// the second one cannot prepare the text (an attached or temporary table) or fails while
// reading it, after `startOver` (not after damage, which is the file's, nor once the
// connection closed meanwhile: the read then ends with the second one's error). `row` must
// not touch what the waiting thread may read meanwhile: collect into something of the
// caller's own. `prepared` tells a text the engine refused (error set, no row read) from a
// failure while reading.
DbError ReadRows(DbConnection& connection, const QString& sqliteText, const JetSql& sql,
                 const std::vector<Variant>& parameters, const RowSink& row, const RowsStartOver& startOver,
                 bool* prepared = nullptr);

// Announces a read of `connection` about to be asked (a list's keys, once its text is looked
// at): where it would run in the background, the reader thread wakes meanwhile, and a short
// read is not held up by the wake. Nothing else changes; no read need follow.
void ExpectRead(DbConnection& connection);

// Tests: asked on the reader thread before each row a background read steps to; true fails the
// read there, as a disk error would. None by default.
void SetBackgroundRowFault(std::function<bool()> fault);

// Tests: called on the asking thread as it begins to wait quietly for a read, within what is
// left of its patience (`patienceMs`, more than 0). None by default.
void SetQuietWaitHook(std::function<void(int patienceMs)> hook);

// The second connection of one connection's background reads, run by the program's one reader
// thread; the connection makes it when it opens or at its first background read, and ends it
// when it closes. Not for other callers.
class BackgroundReader {
public:
    explicit BackgroundReader(const DbConnection& owner);
    ~BackgroundReader();
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    struct Outcome {
        bool ran = false;  // false: the second connection could not open or prepare the text
        DbError error;     // set when it failed while reading the rows
    };
    Outcome run(const QString& sqliteText, const JetSql& sql, const std::vector<Variant>& parameters,
                const RowSink& row);
    // A read is about to be asked: the reader thread wakes now, not once it is asked.
    void expect();

private:
    struct State;
    // Shared with a run() in progress: closing the connection while a window waits for the
    // read ends the reader, not what the run still touches.
    std::shared_ptr<State> state_;
};

} // namespace tv
