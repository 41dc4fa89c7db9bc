#include "dberror.h"

#include "engine.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <iterator>
#include <limits>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tv {

DbError MakeDbError(int number, const QString& detail)
{
    QString text;
    switch (number) {
    case dbErrInvalidArgument: text = QStringLiteral("Invalid argument."); break;
    case dbErrUpdateWithoutEdit: text = QStringLiteral("Update or CancelUpdate without AddNew or Edit."); break;
    case dbErrNoCurrentRecord: text = QStringLiteral("No current record."); break;
    case dbErrFileNotFound: text = QStringLiteral("Could not find file '%1'."); break;
    case dbErrNotUpdatable: text = QStringLiteral("Cannot update. Database or object is read-only."); break;
    case dbErrNeedsPassword: text = QStringLiteral("Not a valid password."); break;
    case dbErrSyntax: text = QStringLiteral("Syntax error in query expression '%1'."); break;
    case dbErrTextAfterEnd: text = QStringLiteral("Characters found after end of SQL statement."); break;
    case dbErrRecordDeleted: text = QStringLiteral("Record is deleted."); break;
    case dbErrDatabaseExists: text = QStringLiteral("Database already exists."); break;
    case dbErrItemNotFound: text = QStringLiteral("Item '%1' not found in this collection."); break;
    case dbErrObjectClosed: text = QStringLiteral("Object invalid or no longer set."); break;
    default: text = QStringLiteral("%1"); break;
    }
    if (text.contains(QLatin1String("%1"))) text = text.arg(detail);
    else if (!detail.isEmpty()) text += QLatin1Char(' ') + detail;
    return DbError{number, text};
}

namespace {

// The locks of the whole machine as the kernel lists them in /proc/locks, one a line:
//   <n>: POSIX  ADVISORY  READ 4711 fe:00:5358865 128 128
// the holder's process (as this /proc numbers it), the file's device (major:minor, in hex)
// and inode, the first and last byte ("EOF": to the end of any size). A line "<n>: -> ..."
// is a lock waited for, not held.
struct HeldLock {
    qint64 pid = 0;
    unsigned major = 0, minor = 0;
    quint64 inode = 0;
    qint64 first = 0, last = 0;
};

bool parseLockLine(const QByteArray& line, HeldLock* lock)
{
    if (line.contains("->")) return false;
    const QList<QByteArray> words = line.simplified().split(' ');
    for (int i = 1; i + 2 < words.size(); ++i) {
        const QList<QByteArray> id = words[i].split(':');
        if (id.size() != 3) continue;
        bool ok[6];
        lock->pid = words[i - 1].toLongLong(&ok[0]);
        lock->major = id[0].toUInt(&ok[1], 16);
        lock->minor = id[1].toUInt(&ok[2], 16);
        lock->inode = id[2].toULongLong(&ok[3]);
        lock->first = words[i + 1].toLongLong(&ok[4]);
        ok[5] = true;
        lock->last = words[i + 2] == "EOF" ? std::numeric_limits<qint64>::max() : words[i + 2].toLongLong(&ok[5]);
        return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
    }
    return false;
}

// This process as /proc numbers it: the number /proc/locks gives its locks, which differs
// from getpid() where /proc was mounted for another namespace of process numbers.
qint64 ownProcNumber()
{
    char link[32] = {};
    const ssize_t n = ::readlink("/proc/self", link, sizeof link - 1);
    return n > 0 ? QByteArray(link, int(n)).toLongLong() : qint64(::getpid());
}

// Whether another process holds a lock on `bytes` bytes from `start` of the file at `path`.
// The kernel's list is read rather than the file asked: a descriptor of the file opened here
// and closed again would drop every lock this process holds on it, the engine's included.
bool lockedElsewhere(const QString& path, qint64 start, qint64 bytes)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = list.readAll().split('\n');
    const qint64 self = ownProcNumber();
    HeldLock lock;
    for (const QByteArray& line : lines) {
        if (!parseLockLine(line, &lock)) continue;
        if (lock.major != major(st.st_dev) || lock.minor != minor(st.st_dev) || lock.inode != quint64(st.st_ino)) continue;
        if (lock.pid == self || lock.last < start || lock.first > start + bytes - 1) continue;
        return true;
    }
    return false;
}

} // namespace

bool OpenElsewhere(const QString& path)
{
    // The engine's locks on Unix: the database file's lock bytes from 1 GiB on (a reader, a
    // writer, one about to write), and in the write-ahead journal a read lock that every
    // connection holds on byte 128 of the log's index (-shm) for as long as it is open. The
    // locks of this process are its own connections'.
    constexpr qint64 kLockBytes = 0x40000000;
    constexpr qint64 kOpenMark = 128;
    return lockedElsewhere(path, kLockBytes, 512) || lockedElsewhere(path + QStringLiteral("-shm"), kOpenMark, 1);
}

namespace {

bool isLayerNumber(int number)
{
    switch (number) {
    case dbErrInvalidArgument:
    case dbErrUpdateWithoutEdit:
    case dbErrNoCurrentRecord:
    case dbErrFileNotFound:
    case dbErrNotUpdatable:
    case dbErrNeedsPassword:
    case dbErrSyntax:
    case dbErrTextAfterEnd:
    case dbErrRecordDeleted:
    case dbErrDatabaseExists:
    case dbErrItemNotFound:
    case dbErrObjectClosed:
    case dbErrEngine:
        return true;
    default:
        return false;
    }
}

// The engine's own result code behind `error`. A function of the engine that fails inside
// (the compaction's copy) hands on only the text of what failed, under the general error
// number: that text is the engine's standard one for the code.
int engineCode(const DbError& error)
{
    if (error.number <= 0 || isLayerNumber(error.number)) return SQLITE_OK;
    const int code = error.number & 0xff;
    if (code != SQLITE_ERROR) return code;
    for (const int inner : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_FULL, SQLITE_IOERR})
        if (error.description == QLatin1String(sqlite3_errstr(inner))) return inner;
    return code;
}

} // namespace

DbFailureCause FailureCause(const DbError& error, const QString& path)
{
    switch (engineCode(error)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailureCause::InUse;
    case SQLITE_FULL:
        return DbFailureCause::DiskFull;
    case SQLITE_IOERR:
        return !path.isEmpty() && OpenElsewhere(path) ? DbFailureCause::InUse : DbFailureCause::Other;
    default:
        return DbFailureCause::Other;
    }
}

} // namespace tv
