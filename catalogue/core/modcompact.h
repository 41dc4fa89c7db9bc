#pragma once

// The compaction of a catalogue with what it says, and the notices of damage that offer it.
// Their public functions are declared with the rest of the catalogue's life cycle in
// moddatabase.h; this header is what the opening (ConnectDB) and the compaction give each other.

#include "platform/db/database.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace tv {

enum class CompactOutcome { Done, Failed, Declined };

// Compacts the closed catalogue at `path` into "<base>.MDR" and gives it the catalogue's name,
// keeping the previous file as "<base>.OLD". A damaged catalogue is copied row by row, says
// what it kept, asks before a copy that lost files replaces it, and keeps the damaged file
// under a name of its own. Failed after a message.
CompactOutcome CompactCatalogueFile(const QString& path);

// The key the catalogue at `path` was opened with: its compaction keeps it.
void RememberCatalogueKey(const QString& path, const QByteArray& key);
// What the opening knows of the catalogue at `path`: damaged (its compaction then copies row
// by row), or not; `checked` when a check found it whole, after which the compaction may be
// offered again.
void NoteCatalogueChecked(const QString& path, bool damaged, bool checked);
// Whether the user declined the compaction of the catalogue at `path` in this run (the offer,
// or a copy that lost rows): nothing offers it again until he asks for it himself.
bool CompactionDeclined(const QString& path);
void DeclineCompaction(const QString& path);
// "Die Datenbank ist beschädigt: ", the path and the engine's finding.
QString DamagedText(const QString& path, const QString& description);
// Damage found in the open catalogue at `path` after it opened: its notice is given once, when
// the event loop is back (GiveDamageNotice).
void DamageFound(const QString& path, const DbError& fault);
// Removes the copy a stopped compaction of `path` left beside it; empty text, or why not.
QString RemoveStoppedCompaction(const QString& path);

// A long step of the compaction: the copy of the catalogue (with the indexes it gains). `work`
// touches only files and a connection of its own, never goDB or a window; the step hook's
// CopyWritten is called at its end, inside it.
struct CompactWork {
    QString what;              // what the step does, translated
    QString writes;            // the file it writes; how far it has grown tells how far it is
    qint64 expectedBytes = 0;  // about how large that file grows; 0 when not known
};
// Who runs each long step to its end: the job window runs it beside itself and keeps painting,
// showing what it does. Null: the step runs on the caller's thread.
using CompactWorkRunner = std::function<void(const CompactWork& step, const std::function<void()>& work)>;
void SetCompactWorkRunner(CompactWorkRunner runner);

// The opening's, which a compacted copy gets too: the indexes an older catalogue lacks
// (kAddedIndexes), and the drop of the indexes they replaced.
void AddMissingIndexes(Database& db);
void DropRetiredIndexes(Database& db);

} // namespace tv
