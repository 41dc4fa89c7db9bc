#pragma once

// Why a statement on the catalogue failed, as the user reads it: the import's writes and the
// compaction both say it after the sentence that tells what failed.

#include "platform/db/dberror.h"

#include <QString>

namespace tv {

// The reason a statement on the catalogue at `path` failed, as the user reads it after the
// sentence saying what failed: in German where the engine's English misleads (another program
// has the catalogue open; the disk is full), followed by the engine's text; else that text.
QString DbFailureReason(const DbError& error, const QString& path);
// The same when the cause is known to be another program that has the catalogue open,
// followed by `detail` (the engine's text) when there is one.
QString DbInUseReason(const QString& detail = QString());

} // namespace tv
