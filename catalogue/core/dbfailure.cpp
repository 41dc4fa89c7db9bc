/*
 * Turns a database error into a translated reason: an in-use failure gives the in-use text and a
 * full disk the disk-full text, each followed by the error's description in parentheses; any other
 * cause gives the description alone.
 */
#include "dbfailure.h"

#include "modlang.h"

namespace tv {

QString DbInUseReason(const QString& detail)
{
    const QString cause = Translate(QStringLiteral("Ein anderes Programm hat die Datenbank geöffnet"));
    // An empty detail leaves the cause without parentheses.
    return detail.isEmpty() ? cause : cause + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString DbFailureReason(const DbError& error, const QString& path)
{
    QString cause;
    switch (FailureCause(error, path)) {
    case DbFailureCause::InUse:
        return DbInUseReason(error.description);
    case DbFailureCause::DiskFull:
        cause = Translate(QStringLiteral("Der Datenträger ist voll"));
        break;
    case DbFailureCause::Other:
        return error.description;
    }
    return cause + QStringLiteral(" (") + error.description + QLatin1Char(')');
}

} // namespace tv
