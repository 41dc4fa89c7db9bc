// The completion of a partly catalogued archive at a re-import: which of its members the
// catalogue lacks, told by its directory read in the program.

#include "clsfilemanager.h"

#include "archivedir.h"
#include "catalogue/core/moddatabase.h"
#include "filetype.h"
#include "unpacker.h"

#include <QFileInfo>

#include <algorithm>

namespace tv {

QSet<QString> clsFileManager::CataloguedMembers(const QString& archivePath, QString* error)
{
    DbError failure;
    QSet<QString> chains;
    QueryDef* query = ImportQuery(isMemberChains, &failure);
    std::shared_ptr<Recordset> rows;
    if (query) {
        query->Parameters(0).Value = Variant(archivePath);
        rows = query->OpenRecordset(dbOpenSnapshot);
        if (!rows) failure = query->LastError();
    }
    for (; rows && !rows->IsEOF(); rows->MoveNext()) chains.insert(rows->Fields(0).Value().text());
    if (failure) *error = failure.description;
    return chains;
}

bool clsFileManager::ArchiveIncomplete(const QString& filePath, const QString& chain)
{
    if (!chain.isEmpty() || !mbArchivesOn) return false;
    if (mbRarMissing && FileExtension(filePath) == QLatin1String("RAR")) return false;
    // Without its unpacker nothing missing could be added: the archive is met as whole, and no
    // box names the missing program at every import.
    if (!QFileInfo::exists(MakeUnpackCommand(filePath, QString(), QString()).program)) return false;
    QString error;
    const QSet<QString> held = CataloguedMembers(filePath, &error);
    if (!error.isEmpty()) return false;
    // Read in the program, between the window's events as the members of an archive are
    // added; an archive the program cannot read, which its unpacker may, is listed by the
    // unpacker as it always was.
    bool stopped = false;
    std::optional<std::vector<ArchiveMember>> members = ReadArchiveDirectory(filePath, [&] {
        stopped = stopped || (BetweenMembers && !BetweenMembers(filePath));
        return !stopped;
    });
    // Stopped by the user: not completed now; the job's walk stops at its next file.
    if (stopped) return false;
    const bool readHere = members.has_value();
    if (!readHere) {
        const std::optional<QStringList> listed = ListMemberFiles(filePath, lUnpackTimeoutMs);
        if (!listed) return false;
        members.emplace();
        for (const QString& path : *listed) members->push_back({path, QByteArray(), true});
    }
    // What the scan of the unpacked archive would add: a file (links are removed unfollowed),
    // in no folder beginning with ".", of a type the import list names, and one the import
    // takes by its first bytes; an archive inside is counted by its members, which only its
    // own unpacking tells.
    QSet<QByteArray> signatureUnknown;
    for (const ArchiveMember& member : *members) {
        const QStringList levels = member.path.split(QLatin1Char('/'));
        if (!member.regular ||
            std::any_of(levels.begin(), levels.end() - 1, [](const QString& l) { return l.startsWith(QLatin1Char('.')); }))
            continue;
        const QString ext = FileExtension(levels.last());
        const int type = FileTypeOfExtension(ext);
        if (type == ftNone || !InImportList(ext) || held.contains(levels.join(QLatin1Char('\\')))) continue;
        // A type any first bytes fit is missing by its name alone.
        if (SignatureFits(type, {}) || !readHere) return true;
        signatureUnknown.insert(member.stored);
    }
    if (signatureUnknown.isEmpty()) return false;
    // A member whose bytes cannot be read here is left to the unpacker; so is every member of an
    // archive whose data the program cannot read (a damaged block), which the unpacker's run then
    // names.
    const std::optional<QHash<QByteArray, QByteArray>> heads = ReadMemberHeads(filePath, signatureUnknown, kSignatureSize);
    if (!heads) return true;
    for (const ArchiveMember& member : *members) {
        if (!signatureUnknown.contains(member.stored)) continue;
        const auto head = heads->constFind(member.stored);
        if (head == heads->constEnd() || SignatureFits(FileTypeOfExtension(FileExtension(member.path)), *head)) return true;
    }
    return false;
}

} // namespace tv
