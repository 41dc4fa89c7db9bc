#include "fileproblem.h"

#include "catalogue/core/modlang.h"
#include "platform/system/files.h"

#include <cerrno>
#include <climits>

#include <sys/stat.h>

namespace tv {

bool RegularFile(const QString& path, qint64* size, QString* whyNot)
{
    // A path's UTF-8 takes at most three bytes for each of its UTF-16 units: a shorter one
    // the listing found a regular file needs no second look.
    if (*size >= 0 && path.size() * 3 < PATH_MAX) return true;
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0) {
        *whyNot = SystemErrorText(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        *size = qint64(st.st_size);
        return true;
    }
    const char* kind = S_ISDIR(st.st_mode)                         ? "Ordner"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "Gerät"
                       : S_ISFIFO(st.st_mode)                       ? "Pipe"
                       : S_ISSOCK(st.st_mode)                       ? "Socket"
                                                                    : "unbekannte Art";
    *whyNot = Translate(QStringLiteral("Keine gewöhnliche Datei: ")) + Translate(QString::fromUtf8(kind));
    return false;
}

QString SystemErrorText(int error)
{
    struct Reason {
        int error;
        const char* text;
    };
    static constexpr Reason kReasons[] = {
        {ENOENT, "Datei nicht gefunden"},
        {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
        {ENAMETOOLONG, "Name oder Pfad zu lang"},
        {EACCES, "Zugriff verweigert"},
        {EPERM, "Zugriff verweigert"},
        {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
        {EIO, "Ein-/Ausgabefehler"},
        {EISDIR, "Ist ein Ordner"},
        {ENXIO, "Gerät nicht vorhanden"},
        {EMFILE, "Zu viele offene Dateien"},
        {ENFILE, "Zu viele offene Dateien"},
        {ENOMEM, "Zu wenig Speicher"},
    };
    for (const Reason& r : kReasons)
        if (r.error == error) return Translate(QString::fromUtf8(r.text));
    return Translate(QStringLiteral("Systemfehler")) + QLatin1Char(' ') + QString::number(error);
}

QString FileErrorText(const QString& shown, const QString& reason)
{
    return Translate(QStringLiteral("Fehler in der Datei: '@1'"), shown) + QStringLiteral(" - ") + reason;
}

} // namespace tv
