#pragma once

#include "platform/db/database.h"
#include "platform/db/filecheck.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

// The indexes an older catalogue gains at its first opening for writing, built beside the window
// after its check (a large catalogue) or before it opens (a small one): what the status line
// says meanwhile, and what happens when the disk is full. The indexes only make lists and imports faster: a
// catalogue without them is read and written all the same. A build that the disk could not
// take is said once, in German, on the status line and in a message; the catalogue is then
// written without the missing indexes, and its later openings build them again only once the
// disk has more room free than when the build ran out of it (remembered in the catalogue) and
// the room the missing indexes need (estimated from their tables), or when the user compacts it
// (a compaction builds them into the copy). An index the disk cannot take is undone before the
// log is given back (see WritesAfterCheck): no log that holds what the file lacks stays beside
// the catalogue once it closed.

// The Config item that remembers the room a build of the indexes ran out of: its mConfig holds
// the bytes that were free on the catalogue's disk when that build began. Stored; never renamed.
inline constexpr const char* kIndexRoomItem = "IndexesNeedRoom";

// What the opening hands to the check beside the window of the catalogue `db` at `path`, for the
// statements of its missing indexes `missing`: `writes` (none while the disk lacks the room, see
// above) and `checked`, which `show` tells what the status line is to say (empty text: nothing)
// for as long as `db` is the open catalogue (goDB). A catalogue checked before it opens runs
// `writes` itself and calls `checked` once it is goDB.
struct IndexBuild {
    WritesAfterCheck writes;
    std::function<void(const DbError&)> checked;
};
IndexBuild PlanIndexBuild(Database& db, const QString& path, const QStringList& missing,
                          std::function<void(const QString& text)> show);

// Whether the open catalogue's missing indexes are being built beside the window now: its
// check has passed, and a write waits for the build.
bool IndexesBeingBuilt();

// The bytes free on the disk that holds the catalogue at `path`; -1 when it cannot be told.
qint64 CatalogueFreeBytes(const QString& path);
// Tests: replaces the reading of the disk's free bytes. Null: the disk's own.
void SetCatalogueFreeBytesHook(std::function<qint64(const QString& path)> hook);

} // namespace tv
