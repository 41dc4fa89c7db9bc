#include "dberror.h"

#include "engine.h"

#include <QFile>

#include <fcntl.h>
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

// Whether another process holds a lock on `bytes` bytes from `start` of the file at `path`.
bool lockedElsewhere(const QString& path, off_t start, off_t bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = bytes;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

bool OpenElsewhere(const QString& path)
{
    // The engine's locks on Unix: the database file's lock bytes from 1 GiB on (a reader, a
    // writer, one about to write), and in the write-ahead journal a read lock that every
    // connection holds on byte 128 of the log's index (-shm) for as long as it is open. A lock
    // of this process is not seen: the probe only finds other programs.
    constexpr off_t kLockBytes = 0x40000000;
    constexpr off_t kOpenMark = 128;
    return lockedElsewhere(path, kLockBytes, 512) || lockedElsewhere(path + QStringLiteral("-shm"), kOpenMark, 1);
}

DbFailureCause FailureCause(const DbError& error, const QString& path)
{
    if (error.number <= 0 || error.number >= 3000) return DbFailureCause::Other;
    switch (error.number & 0xff) {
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
