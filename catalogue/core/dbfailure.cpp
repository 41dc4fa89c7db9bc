#include "dbfailure.h"

#include "modlang.h"

namespace tv {

QString DbFailureReason(const DbError& error, const QString& path)
{
    QString cause;
    switch (FailureCause(error, path)) {
    case DbFailureCause::InUse:
        cause = Translate(QStringLiteral("Ein anderes Programm hat die Datenbank geöffnet"));
        break;
    case DbFailureCause::DiskFull:
        cause = Translate(QStringLiteral("Der Datenträger ist voll"));
        break;
    case DbFailureCause::Other:
        return error.description;
    }
    return cause + QStringLiteral(" (") + error.description + QLatin1Char(')');
}

} // namespace tv
