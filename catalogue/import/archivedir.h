#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tv {

// An archive's directory read in the program, cheaply enough for every catalogued archive at
// every import: a ZIP's central directory by its own plain reading (see WalkZipDirectory),
// other archives (7Z, RAR 4 and 5, CAB, and a ZIP that reading does not cover) through
// libarchive, which reads their headers without unpacking the members. Unpacking stays with
// the unpackers (unpacker.h).

// One member of an archive that is not a folder.
struct ArchiveMember {
    // As the import's scan names it once unpacked: folder levels separated by "/" (see
    // UnpackedName).
    QString path;
    // Its name as the archive stores it, which names it to ReadMemberHeads.
    QByteArray stored;
    // A plain file; a link (which the unpacked copy loses, see NormaliseUnpacked) or a device
    // is none.
    bool regular = true;
};

// The archive's members that are not folders, in the archive's order; none when its directory
// cannot be read here (no archive known here, damaged, its headers encrypted, no regular file).
// `goOn`, asked every few hundred members of a large directory, serves the window's events and
// answers false to stop the read (none too).
std::optional<std::vector<ArchiveMember>> ReadArchiveDirectory(const QString& archivePath,
                                                               const std::function<bool()>& goOn = {});

// The first `count` bytes (fewer for a shorter member) of each member whose stored name is in
// `stored`, unpacked in memory as far as needed, in one pass through the archive. A member the
// library only warns about is left out. None when the archive cannot be read here: its headers
// do not hold up, or a member's data could not be read (encrypted, damaged, a method the
// library lacks), after which the library cannot be trusted with the rest of the archive.
std::optional<QHash<QByteArray, QByteArray>> ReadMemberHeads(const QString& archivePath, const QSet<QByteArray>& stored,
                                                             int count);

} // namespace tv
