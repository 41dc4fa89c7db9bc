#pragma once

#include <QString>

namespace tv {

// Whether the entry at `path` is a file the import may catalogue or unpack: a regular file,
// or a link that leads to one. A device, a pipe or a socket that bears a program's name holds
// no program (and reading one may never end); a link that leads nowhere, or in a loop, and a
// path longer than the system takes (4,096 bytes) name nothing that can be opened. `size` is
// the size a listing gave (-1: unknown); when the entry has to be looked at, it gets the
// file's size. False, with the reason in German in `whyNot`, for anything else.
bool RegularFile(const QString& path, qint64* size, QString* whyNot);

// The reason, in German, for a failed system call's error number.
QString SystemErrorText(int error);

// One log line for a file the import could not take: "Fehler in der Datei: '<shown>' - <reason>".
QString FileErrorText(const QString& shown, const QString& reason);

} // namespace tv
