#pragma once

#include "dberror.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

struct sqlite3;

namespace tv {

// True for the engine's errors that say the file itself is damaged (a page that does not hold
// what its parent says; once the file was opened with its key, also a page that does not
// decrypt), not the statement or the moment. While opening, a page that does not decrypt
// means the key does not fit: `opened` false.
bool IsDamageError(const DbError& error, bool opened = true);

// The engine's quick check of every page on `db`: no error when it passes, else its first
// finding (or the engine's error when the check itself fails).
DbError QuickCheckHandle(sqlite3* db);

// Long one-time writes that follow a passed check beside the window (the indexes an older
// catalogue gains): SQLite texts run in turn on a handle of their own that may write.
// `progress` learns on the event loop's thread which of them starts (from 1) and how many
// there are. A statement that fails leaves the file as it was and the rest still run; only
// damage it meets counts as the check's finding. One that fails for want of room (a full
// disk) ends them: the rest would only fill the disk again. `full` learns its error and
// number on the event loop's thread, before the check's owner learns that the work ended.
// While the reading thread runs a read (the user waits for a list), the writes stop where they
// are until it rested: the two would share the processor, the disk and the engine's crypto
// library, and the read is what the user waits for.
//
// Each statement runs in a transaction of its own that goes into the write-ahead log. It is
// committed only when the disk, as `freeBytes` tells it (asked on the thread that writes; null
// or -1: not known), can take the pages it adds to the file beside the log that holds them;
// otherwise it is undone and counts as a statement the disk could not take. After each, the
// log is copied into the file and emptied: a log that held committed pages the file cannot take
// would stay beside the catalogue once it closed, and the file without it would lack them.
struct WritesAfterCheck {
    QStringList statements;
    std::function<void(int step, int steps)> progress;
    std::function<void(const DbError& error, int step)> full;
    std::function<qint64()> freeBytes;
};

// Runs `writes` at once on `db`, a handle of a checked file that may write: as they run after a
// check beside the window, with `progress` and `full` called on this thread. Returns the damage
// a statement met (the file is to be kept unwritten then); no error otherwise.
DbError RunWrites(sqlite3* db, const WritesAfterCheck& writes);

// Whether `error` says that the file could not grow: the disk (or the file's limit) is full.
bool IsFullError(const DbError& error);

// Tests: called on the check's thread before each statement of WritesAfterCheck runs (its
// number from 1), to hold it there. None by default.
void SetWriteAfterCheckHook(std::function<void(int step)> hook);
// Tests: called on the check's thread whenever the writes stop to give way to a read that runs
// beside them. None by default.
void SetWritesGiveWayHook(std::function<void()> hook);
// Tests: an SQLite text the writes' handle runs before the statement of `step` where the hook
// gives one ("PRAGMA max_page_count = 1" makes the disk full from there on). None by default.
void SetWriteAfterCheckSetUp(std::function<QString(int step)> setUp);

// The quick check of a file on a handle and a thread of its own, so that a large catalogue is
// checked while its owner goes on reading (it costs about a second per 30 MB), and then the
// writes that wait for it. Owned by the connection that asked for it; destroying it stops the
// check or the write that runs (a statement stopped changes nothing) and waits for the thread.
class FileCheck {
public:
    // Opens the handle with `open` on the thread and checks; once the check passed, runs
    // `writes` on the handle `openWriting` gives. `done` is called on the thread of the
    // program's event loop once the result is there and the writes ended (not when stopped).
    FileCheck(std::function<sqlite3*(DbError*)> open, std::function<void()> done, WritesAfterCheck writes = {},
              std::function<sqlite3*(DbError*)> openWriting = nullptr);
    ~FileCheck();
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    bool Finished() const;
    // The result; only once Finished().
    DbError Result() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Called on a check's thread before it checks, for tests that act while a check still runs:
// the check goes on once it returns. Null: none.
void SetFileCheckHook(std::function<void()> hook);

} // namespace tv
