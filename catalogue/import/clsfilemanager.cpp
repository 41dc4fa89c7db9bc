#include "clsfilemanager.h"

#include "catalogue/core/dbfailure.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modlang.h"
#include "fileproblem.h"
#include "filetype.h"
#include "platform/gui/msgbox.h"
#include "platform/runtime/convert.h"
#include "sqltext.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

namespace tv {

std::unique_ptr<clsFileManager> goFileManager;

clsFileManager::clsFileManager(QObject* parent) : QObject(parent) {}
clsFileManager::~clsFileManager() = default;

void clsFileManager::InitSearch()
{
    mbArchivesOn = true;
    lAddedFiles = 0;
    lNotAddedFiles = 0;
    tWriteError.clear();
    lArchivesWithoutRoom = 0;
    lArchivesWithPassword = 0;
    lArchivesNotUnpacked = 0;
    mtPartArchive.clear();
    mbStopped = false;
    mbStoppedInNested = false;
    mArchiveRows.clear();
}

bool clsFileManager::InImportList(const QString& extension) const
{
    return InImportList(gtImportFiles, mbRarMissing, extension);
}

bool clsFileManager::InImportList(const QString& list, bool rarMissing, const QString& extension)
{
    if (rarMissing && extension == QLatin1String("RAR")) return false;
    // A plain substring test, as the list has always been read.
    return list.contains(extension, Qt::CaseSensitive);
}

qint32 clsFileManager::LoadFile(const QString& FileName, const QString& tPath, int iOption,
                                const QString& tUnpackedPath, bool fUnpackingStarted,
                                qint32 lFileID, qint64 knownSize)
{
    // After a failed write, or when told to stop, nothing more is unpacked or added.
    if (WriteFailed() || mbStopped) return 0;
    QString filePath = tPath;
    if (tUnpackedPath.isEmpty()) {
        mtArchivePath.clear();
        mtUnpackPath.clear();
        mArchiveRows.clear();
        mtWalkedTo = filePath;
    } else if (!fUnpackingStarted) {
        mtArchivePath = filePath;
        mtUnpackPath = tUnpackedPath;
        filePath = ExtractFileFromArchiv(FileName, tUnpackedPath, filePath);
        if (filePath.isEmpty()) return 0;
    }
    const QString ext = FileExtension(FileName);

    qint32 id = lFileID;
    if (id == 0) {
        if ((iOption & lfImportListOnly) && !InImportList(ext)) return 0;
        const bool inArchive = !mtArchivePath.isEmpty();
        QString error;
        id = FindCatalogued(inArchive ? mtArchivePath : filePath, mtUnpackPath, inArchive, &error);
        if (!error.isEmpty()) {
            LookupFailed(error, filePath);
            return 0;
        }
        // Files found present count towards the open batch too: it keeps other programs' writes
        // out, so it must end also when this import adds little.
        if (id != 0 && goDB && goDB->InTransaction() && int(mBatch.size()) + ++mBatchFound >= kBatchRows)
            CommitBatch();
    }
    const auto alreadyCatalogued = [&](qint32 known) {
        if (!(iOption & lfRefresh))
            Q_EMIT ShowMessage(Translate(QStringLiteral("Datei ist schon vorhanden:")) + QLatin1Char(' ') + FileName, -1);
        return -known;
    };
    const qint32 knownId = id;
    const bool rescanArchives = (iOption & lfRefresh) && (iOption & lfRescanArchives);
    const int askedOption = iOption;
    const qint32 addedBefore = lAddedFiles;
    const bool completing = knownId != 0 && IsArchiveExtension(ext) && !rescanArchives && ArchiveIncomplete(filePath, tUnpackedPath);
    if (completing) {
        // Scanned again in refresh mode: members present pass silently, the missing ones are
        // added. Its unpack folder, if one is kept, is used as it is: a program started from it
        // may still be running.
        iOption |= lfRefresh;
    } else if (knownId != 0) {
        if (!(iOption & lfRefresh)) return alreadyCatalogued(knownId);
        if (IsArchiveExtension(ext)) {
            if (!(iOption & lfRescanArchives)) return -knownId;
            ForgetArchive(ArchiveKey(tUnpackedPath, filePath), true);
        }
    }

    qint32 result = 0;
    const int code = FileTypeOfExtension(ext);
    // A file the listing gave is not looked at once more for its size.
    const auto size = [&] { return knownSize >= 0 ? knownSize : QFileInfo(filePath).size(); };
    QString notAFile;
    if ((code != ftNone || (IsArchiveExtension(ext) && mbArchivesOn)) && !RegularFile(filePath, &knownSize, &notAFile)) {
        Q_EMIT ShowMessage(FileErrorText(ShownPath(filePath), notAFile), -1);
    } else if (code == ftATR) {
        result = AddAtrFile(FileName, filePath, size(), id);
    } else if (code != ftNone) {
        result = AddRecord(FileName, size(), filePath, code, id) ? id : 0;
    } else if (IsArchiveExtension(ext) && mbArchivesOn) {
        const QString chain = fUnpackingStarted ? tUnpackedPath : QString();
        bool asked = false;
        const QString folder = UnpackForImport(chain, filePath, &asked);
        if (!folder.isEmpty() && !fUnpackingStarted) mtArchivePath = filePath;
        if (!folder.isEmpty()) result = ScanFolder(folder, mtUnpackPath, iOption | lfImportListOnly);
        // A large archive the user let unpack, of which nothing was catalogued, would only
        // fill the temporary folder until the next start.
        if (!folder.isEmpty() && asked && result <= 0) {
            // After a stop beside the window, which the user waits for.
            ForgetArchive(ArchiveKey(chain, filePath), !mbStopped);
            if (mbStopped) mAhead.RemoveLater(folder);
        }
    }
    if (completing) {
        // Named once the scan is over, with the number it added: missing members of archives
        // inside it show only there. An archive that lacked nothing after all is named as any
        // whole one.
        const qint32 added = lAddedFiles - addedBefore;
        if (added > 0) {
            Q_EMIT ShowMessage(Translate(QStringLiteral("Archiv war nur zum Teil im Katalog, fehlende Dateien (@1) wurden aufgenommen: "),
                                         QString::number(added)) +
                                   filePath,
                               -1);
        } else if (!WriteFailed() && !mbStopped) {
            iOption = askedOption;  // its own words, as for any whole archive
            return alreadyCatalogued(knownId);
        }
    }
    // Added by another program after the first look, as the write lock showed.
    if (knownId == 0 && id != 0 && result == 0) return alreadyCatalogued(id);
    if ((iOption & lfRefresh) && knownId != 0 && result == 0) return -knownId;
    return result;
}

void clsFileManager::LookupFailed(const QString& error, const QString& filePath)
{
    Q_EMIT ShowMessage(QStringLiteral("AddFile-Error: ") + FailureText(QStringLiteral("Fehler beim Lesen der Datenbank: "), error) +
                           QStringLiteral(": ") + filePath,
                       -1);
}

QString clsFileManager::ShownPath(const QString& filePath) const
{
    return mtArchivePath.isEmpty() ? filePath : mtArchivePath + QLatin1Char('\\') + mtUnpackPath;
}

qint32 clsFileManager::AddAtrFile(const QString& fileName, const QString& filePath, qint64 size, qint32& id)
{
    QString error;
    switch (CheckAtrHeader(filePath, &error)) {
    case AtrHeader::Valid:
        return AddRecord(fileName, size, filePath, ftATR, id) ? id : 0;
    case AtrHeader::Invalid:
        Q_EMIT ShowMessage(Translate(QStringLiteral("Fehlerhaftes Atari-File: ")) + ShownPath(filePath), -1);
        return 0;
    case AtrHeader::Unreadable:
        Q_EMIT ShowMessage(FileErrorText(ShownPath(filePath), error), -1);
        return 0;
    }
    return 0;
}

// ---- catalogue access ----

void clsFileManager::InitCount()
{
    InitCountAtFirstView();
    CountFiles();
}

void clsFileManager::InitCountAtFirstView()
{
    lMaxFilesID = LargestKnownID();
    lStartFileID = lMaxFilesID;
    // Unknown until the first view counts; no data version matches this one.
    FileCount = -1;
    countedVersion_ = kNotCounted;
}

void clsFileManager::TakeListedCount(qint32 listed)
{
    if (!goDB || !goDB->IsOpen()) return CountFiles();
    FileCount = listed;
    countedVersion_ = goDB->DataVersion();
}

qint32 clsFileManager::LargestKnownID()
{
    // IDs count up from the largest one still known: a deleted file's start history stays,
    // and a new file must never inherit it. Read at every batch of an import.
    qint64 largest = 0;
    for (const ImportStatement which : {isLargestFile, isLargestStarted})
        if (std::optional<qint64> id; ReadLargest(which, &id) && id) largest = std::max(largest, *id);
    return qint32(largest);
}

bool clsFileManager::ReadLargest(ImportStatement which, std::optional<qint64>* id)
{
    DbError error;
    QueryDef* query = ImportQuery(which, &error);
    return query && !query->ReadFirstNumber(id);
}

void clsFileManager::CountFiles()
{
    QString noWhere;
    // A count always has a value: none means it failed (a damaged catalogue), never 0 files.
    countedVersion_ = goDB ? goDB->DataVersion() : -1;
    const QString count = LookupField(QStringLiteral("Count (ID)"), QStringLiteral("MainFiles"), noWhere);
    FileCount = count.isEmpty() ? -1 : Variant(count).toLong();
}

void clsFileManager::CountFilesIfChangedElsewhere()
{
    const qint64 version = goDB ? goDB->DataVersion() : -1;
    if (version < 0 || version != countedVersion_) CountFiles();
}

bool clsFileManager::NewFilesAtMost(qint64 few)
{
    // A new file has an ID above the largest at the opening, and none is above the largest now.
    std::optional<qint64> largest;
    if (!ReadLargest(isLargestFile, &largest)) return false;
    return !largest || *largest - lStartFileID <= few;
}

namespace {

// The statements every imported file runs; their texts never change, so the connection
// translates and prepares them once, and names and paths are bound as texts.
const QString kFindFileSql = QStringLiteral("PARAMETERS pPath Text; Select Top 1 ID From MainFiles where tPath=pPath");
const QString kFindMemberSql = QStringLiteral(
    "PARAMETERS pPath Text, pChain Text; Select Top 1 ID From MainFiles where tPath=pPath and tUnpackPath=pChain");
const QString kAddFileSql = QStringLiteral(
    "PARAMETERS pID Long, pFile Text, pPath Text, pType Short, pSize Double, pCreated DateTime, pChain Text; "
    "INSERT INTO MainFiles (ID, tFile, tPath, iFileType, lSize, tsCreated, tUnpackPath) "
    "VALUES (pID, pFile, pPath, pType, pSize, pCreated, pChain)");
const QString kFindRowSql = QStringLiteral(
    "PARAMETERS pID Long, pPath Text, pFile Text; Select ID From MainFiles where ID=pID and tPath=pPath and tFile=pFile");
const QString kLargestFileSql = QStringLiteral("Select Max(ID) From MainFiles");
const QString kLargestStartedSql = QStringLiteral("Select Max(MainFiles_ID) From History");
const QString kMemberChainsSql = QStringLiteral("PARAMETERS pPath Text; Select tUnpackPath From MainFiles where tPath=pPath");

} // namespace

QueryDef* clsFileManager::ImportQuery(ImportStatement which, DbError* error)
{
    // Made again for another catalogue: a statement of a closed one reports it closed.
    if (mQueriesDb.lock() != goDB) {
        for (auto& q : mQueries) q.reset();
        mQueriesDb = goDB;
    }
    std::shared_ptr<QueryDef>& q = mQueries[which];
    if (!q || !q->IsOpen()) {
        static const QString* const kTexts[] = {&kFindFileSql, &kFindMemberSql, &kAddFileSql,
                                                &kFindRowSql,  &kLargestFileSql, &kLargestStartedSql,
                                                &kMemberChainsSql};
        static_assert(std::size(kTexts) == isCount);
        q = goDB ? goDB->CreateQueryDef(QString(), *kTexts[which]) : nullptr;
        if (!q) {
            *error = goDB ? goDB->LastError() : MakeDbError(dbErrObjectClosed);
            return nullptr;
        }
    }
    return q.get();
}

qint32 clsFileManager::FindCatalogued(const QString& storedPath, const QString& chain, bool withChain,
                                      QString* error)
{
    DbError failure;
    QueryDef* query = ImportQuery(withChain ? isFindMember : isFindFile, &failure);
    std::optional<qint64> id;
    if (query) {
        query->Parameters(0).Value = Variant(storedPath);
        if (withChain) query->Parameters(1).Value = Variant(chain);
        failure = query->ReadFirstNumber(&id);
    }
    if (failure) {
        *error = goDB ? failure.description : QStringLiteral("no catalogue");
        return 0;
    }
    return id ? qint32(*id) : 0;
}

bool clsFileManager::AddRecord(const QString& fileName, qint64 size, const QString& filePath, int fileType,
                               qint32& id)
{
    if (id != 0) return false;
    const QString storedPath = mtArchivePath.isEmpty() ? filePath : mtArchivePath;
    const bool member = !mtUnpackPath.isEmpty() && !mtArchivePath.isEmpty();
    // A size beyond the Long range is kept as a number rather than cut.
    const Variant sizeValue = size <= std::numeric_limits<qint32>::max() ? Variant(qint32(size))
                                                                          : Variant(double(size));
    BatchRow row{{Variant(), Variant(fileName), Variant(storedPath), Variant(qint16(fileType)), sizeValue,
                  Variant::fromDate(Now()),
                  member ? Variant(mtUnpackPath) : Variant::null()},
                 member ? mtArchivePath + QLatin1Char('\\') + mtUnpackPath : filePath};
    DbError err;
    // Rows of the open batch are lost when the batch ended without its commit (the engine rolls
    // it back when another write on the connection fails): they are written again first.
    if (!mBatch.empty() && goDB && !goDB->InTransaction()) err = WriteBatchAgain();
    // The file was looked up before this batch began: another program may have added it since.
    // Once the batch holds the write lock, nobody else can, and the lookup is made again.
    const bool newBatch = !err && goDB && !goDB->InTransaction();
    if (newBatch && BeforeBatch) BeforeBatch();
    if (!err) err = BeginBatch();
    if (!err && newBatch) {
        QString error;
        const qint32 found = FindCatalogued(storedPath, mtUnpackPath, !mtArchivePath.isEmpty(), &error);
        if (found != 0 || !error.isEmpty()) {
            // The batch holds nothing yet: the lock is given back at once.
            CommitBatch();
            if (!error.isEmpty()) LookupFailed(error, filePath);
            id = found;
            return false;
        }
    }
    row.values[0] = Variant(++lMaxFilesID);
    if (!err) err = InsertRow(row);
    if (err) {
        WriteFailure(err, &row);
        return false;
    }
    id = row.values[0].toLong();
    if (member) mArchiveRows.push_back(id);
    mBatch.push_back(std::move(row));
    ++lAddedFiles;
    Q_EMIT ShowMessage(fileName, fileType);
    if (int(mBatch.size()) + mBatchFound >= kBatchRows) CommitBatch();
    return true;
}

DbError clsFileManager::BeginBatch()
{
    if (!goDB) return MakeDbError(dbErrObjectClosed);
    if (goDB->InTransaction()) return {};
    // Taking the write lock first makes the count read next the catalogue's own until the
    // commit: no other program can add a row with the same number in between.
    if (DbError err = goDB->Execute(QStringLiteral("BEGIN IMMEDIATE"))) return err;
    mBatchFound = 0;
    lMaxFilesID = std::max(lMaxFilesID, LargestKnownID());
    return {};
}

namespace {

// The engine's extended result codes for a row whose key is taken (a primary key, or
// another unique index).
constexpr int kPrimaryKeyTaken = 1555;
constexpr int kUniqueKeyTaken = 2067;

} // namespace

bool IsKeyTaken(const DbError& error)
{
    return error.number == kPrimaryKeyTaken || error.number == kUniqueKeyTaken;
}

DbError clsFileManager::InsertRow(BatchRow& row)
{
    DbError err;
    QueryDef* insert = ImportQuery(isAddFile, &err);
    if (!insert) return err;
    // Outside a batch (a row written again on its own) another program can still take the
    // number between the count and the write: a few tries, each with the count read anew.
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (int i = 0; i < int(std::size(row.values)); ++i) insert->Parameters(i).Value = row.values[i];
        err = insert->Execute();
        if (!IsKeyTaken(err)) return err;
        lMaxFilesID = std::max(lMaxFilesID, LargestKnownID());
        row.values[0] = Variant(++lMaxFilesID);
    }
    return err;
}

bool clsFileManager::HoldsRow(const BatchRow& row)
{
    DbError err;
    QueryDef* query = ImportQuery(isFindRow, &err);
    if (!query) return false;
    // By its number alone another program's row could pass for it.
    query->Parameters(0).Value = row.values[0];
    query->Parameters(1).Value = row.values[2];
    query->Parameters(2).Value = row.values[1];
    std::optional<qint64> id;
    return !query->ReadFirstNumber(&id) && id;
}

void clsFileManager::WriteFailure(const DbError& error, const BatchRow* failed)
{
    const QString reason = DbFailureReason(error, gtDBPath);
    if (tWriteError.isEmpty()) tWriteError = reason;
    if (mtPartArchive.isEmpty()) mtPartArchive = mtArchivePath;
    Q_EMIT ShowMessage(QStringLiteral("AddFile-Error: ") +
                           FailureText(QStringLiteral("Fehler beim Schreiben in die Datenbank: "), reason) +
                           (failed ? QStringLiteral(": ") + failed->shownPath : QString()),
                       -1);
    if (failed) ++lNotAddedFiles;
    // The engine may have rolled back the open batch, or only the failed statement: keep what
    // it still holds if that can be committed, else drop it, so that the catalogue is in a
    // known state. Then every row of the batch that is missing is written again on its own.
    if (goDB && goDB->InTransaction() && goDB->CommitTrans()) goDB->Rollback();
    WriteBatchAgain();
}

DbError clsFileManager::WriteBatchAgain()
{
    DbError first;
    std::vector<BatchRow> batch;
    batch.swap(mBatch);
    for (BatchRow& row : batch) {
        if (HoldsRow(row)) continue;
        const qint32 before = row.values[0].toLong();
        const DbError err = InsertRow(row);
        // Written again under another number: the archive's rows of this job follow it.
        std::replace(mArchiveRows.begin(), mArchiveRows.end(), before, qint32(row.values[0].toLong()));
        if (!err && HoldsRow(row)) continue;
        if (!first) first = err ? err : MakeDbError(dbErrEngine, QStringLiteral("row not written"));
        --lAddedFiles;
        ++lNotAddedFiles;
        Q_EMIT ShowMessage(Translate(QStringLiteral("Nicht in die Datenbank aufgenommen: ")) + row.shownPath, -1);
    }
    return first;
}

void clsFileManager::DropPartArchive()
{
    const QString archive = std::exchange(mtPartArchive, QString());
    std::vector<qint32> ids;
    ids.swap(mArchiveRows);
    if (archive.isEmpty() || !goDB || ids.empty()) return;
    if (mbStopped && !WriteFailed() && !mbStoppedInNested && HoldsNoArchive(archive)) {
        Q_EMIT ShowMessage(Translate(QStringLiteral("Archiv nur zum Teil aufgenommen, der nächste Import ergänzt es: ")) + archive, -1);
        return;
    }
    // Only the rows this job added: members catalogued by an earlier import, or by another
    // program meanwhile, stay. Numbers are listed in the statement, a share at a time.
    qint32 rows = 0;
    DbError error;
    // All of the archive goes, or none of it: a failure or a crash between two shares must not
    // leave part of it, which would look whole to the next import if it held an archive.
    const bool own = !goDB->InTransaction() && !goDB->BeginTrans();
    constexpr size_t kShare = 500;
    for (size_t at = 0; at < ids.size() && !error; at += kShare) {
        QStringList share;
        for (size_t i = at; i < std::min(ids.size(), at + kShare); ++i) share << QString::number(ids[i]);
        auto drop = goDB->CreateQueryDef(QString(), QStringLiteral("PARAMETERS pPath Text; Delete From MainFiles where tPath=pPath and ID in (") +
                                                        share.join(QLatin1Char(',')) + QLatin1Char(')'));
        error = drop ? DbError{} : goDB->LastError();
        if (!error) {
            drop->Parameters(0).Value = Variant(archive);
            error = drop->Execute();
            if (!error) rows += drop->RecordsAffected();
        }
    }
    if (own && !error) error = goDB->CommitTrans();
    if (own && error) {
        goDB->Rollback();
        rows = 0;
    }
    lAddedFiles -= rows;
    if (WriteFailed()) lNotAddedFiles += rows;
    if (error) {
        Q_EMIT ShowMessage(Translate(QStringLiteral("Archiv nur zum Teil aufgenommen: ")) + archive + QStringLiteral(" (") +
                               error.description + QLatin1Char(')'),
                           -1);
        return;
    }
    if (rows == 0) return;
    Q_EMIT ShowMessage(Translate(QStringLiteral("Archiv nicht vollständig aufgenommen, seine Dateien wurden wieder entfernt: ")) +
                           archive,
                       -1);
}

void clsFileManager::CommitBatch()
{
    if (!goDB) {
        mBatch.clear();
        return;
    }
    // A batch that ended without this commit was rolled back by the engine (another write on
    // the connection failed): what the catalogue lost of it is written again, as the next row
    // would have done.
    if (!goDB->InTransaction()) {
        if (!mBatch.empty())
            if (DbError e = WriteBatchAgain()) WriteFailure(e, nullptr);
        return;
    }
    if (DbError e = goDB->CommitTrans())
        WriteFailure(e, nullptr);
    else
        mBatch.clear();
}

} // namespace tv
