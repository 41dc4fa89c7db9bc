#include "moddatabase.h"

#include "frminputbox.h"
#include "indexbuild.h"
#include "modfiles.h"
#include "modglobals.h"
#include "modlang.h"
#include "modmain.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/filecheck.h"
#include "platform/db/filekind.h"
#include "platform/db/salvage.h"
#include "platform/gui/msgbox.h"
#include "platform/runtime/convert.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tv {

QString AddedIndexName(const char* sql)
{
    // "CREATE INDEX IF NOT EXISTS <name> ON ..."
    return QString::fromLatin1(sql).section(QLatin1Char(' '), 5, 5);
}

std::shared_ptr<Database> goDB;

const QByteArray kProgramKey = QByteArrayLiteral("Tovarin.Katalog.8bit");

namespace {

// The key the current (or last) catalogue was opened with, so that compaction keeps it.
QString gKeyPath;
QByteArray gKey;

DbError writeSchema(Database& db)
{
    for (const char* sql : kCatalogueSchema)
        if (DbError e = db.Execute(QString::fromLatin1(sql))) return e;
    auto rs = db.OpenRecordset(QStringLiteral("Select * From Config"), dbOpenDynaset, dbAppendOnly);
    if (!rs) return db.LastError();
    DbError e = rs->AddNew();
    if (!e) e = rs->Fields(QStringLiteral("tItem")).SetValue(Variant("Version"));
    if (!e) e = rs->Fields(QStringLiteral("mConfig")).SetValue(Variant("1.0"));
    if (!e) e = rs->Fields(QStringLiteral("tsCreated")).SetValue(Variant::fromDate(Now()));
    if (!e) e = rs->Update();
    rs->Close();
    return e;
}

QString dropIndex(const char* name)
{
    return QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(name);
}

// Adds the indexes an older catalogue lacks. They only speed up queries: a catalogue that
// cannot take them (a full disk) keeps working without them, so a failure is not reported.
void addMissingIndexes(Database& db)
{
    QStringList made;
    for (const char* sql : kAddedIndexes)
        if (!db.Execute(QString::fromLatin1(sql))) made << AddedIndexName(sql);
    for (const RetiredIndex& retired : kRetiredIndexes)
        if (made.contains(QLatin1String(retired.successor))) db.Execute(dropIndex(retired.name));
}

// A copy being compacted drops the retired indexes first: their successors then take the pages
// they leave, instead of leaving them free in a file that was to be compact. A copy that cannot
// take a successor gets it at its first opening.
void dropRetiredIndexes(Database& db)
{
    for (const RetiredIndex& retired : kRetiredIndexes) db.Execute(dropIndex(retired.name));
}

// The statements of kAddedIndexes whose index the catalogue lacks, each followed by the drop
// of the index it replaces (run together, the drop only once the index stands), then the drop
// of each retired index the catalogue still has beside its successor.
QStringList missingIndexes(Database& db)
{
    QStringList present;
    if (auto rs = db.OpenRecordset(QStringLiteral("Select name From sqlite_master Where type='index'"), dbOpenSnapshot,
                                   dbForwardOnly)) {
        for (; !rs->IsEOF(); rs->MoveNext()) present << rs->Fields(QStringLiteral("name")).Value().text();
        rs->Close();
    }
    const auto has = [&present](const QString& name) { return present.contains(name, Qt::CaseInsensitive); };
    QStringList missing;
    for (const char* sql : kAddedIndexes) {
        const QString name = AddedIndexName(sql);
        if (has(name)) continue;
        QString text = QString::fromLatin1(sql);
        for (const RetiredIndex& retired : kRetiredIndexes)
            if (name == QLatin1String(retired.successor) && has(QLatin1String(retired.name)))
                text += QStringLiteral("; ") + dropIndex(retired.name);
        missing << text;
    }
    for (const RetiredIndex& retired : kRetiredIndexes)
        if (has(QLatin1String(retired.successor)) && has(QLatin1String(retired.name))) missing << dropIndex(retired.name);
    return missing;
}

std::function<void(const QString&)> gWorkHandler;

void showCatalogueWork(const QString& text)
{
    if (gWorkHandler) gWorkHandler(text);
}

// The columns of one CREATE TABLE text of the schema: the first word of each part.
QStringList schemaColumns(const QString& createTable)
{
    const qsizetype open = createTable.indexOf(QLatin1Char('('));
    QStringList columns;
    for (const QString& part : createTable.mid(open + 1, createTable.lastIndexOf(QLatin1Char(')')) - open - 1)
                                   .split(QLatin1Char(',')))
        columns << part.trimmed().section(QLatin1Char(' '), 0, 0);
    return columns;
}

// The parts of a version text ("1.10" gives 1 and 10), without leading zeros; empty when the
// text is no version (digits separated by single dots, nothing else).
QStringList versionParts(const QString& text)
{
    static const QRegularExpression version(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!version.match(text).hasMatch()) return {};
    QStringList parts = text.split(QLatin1Char('.'));
    for (QString& p : parts) {
        qsizetype zeros = 0;
        while (zeros < p.size() - 1 && p[zeros] == QLatin1Char('0')) ++zeros;
        p.remove(0, zeros);
    }
    return parts;
}

// Files up to this size are checked before they open: the quick check reads every page, about
// a second for each 30 MB, and a larger catalogue would open that much later.
qint64 gForegroundCheckBytes = 8 * 1024 * 1024;

std::function<bool(const QString&, const DbError&)> gDamageHandler;

// Damage found after the catalogue opened, whose notice is still to be given.
struct DamageNotice {
    QString path;
    DbError damage;
};
std::optional<DamageNotice> gDueNotice;

QString damagedText(const QString& path, const QString& description)
{
    return Translate(QStringLiteral("Die Datenbank ist beschädigt: ")) + path + QStringLiteral("\r\n") + description;
}

// The files a compaction of `path` writes beside it: the new copy and the previous file kept.
// They replace the catalogue's extension; a name without one (a dot in a folder name is none)
// gets theirs added, so both stay beside the catalogue.
struct CompactionFiles {
    QString temp, kept;
};
CompactionFiles compactionFiles(const QString& path)
{
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    const QString base = dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot + 1) : path + QLatin1Char('.');
    return {base + QStringLiteral("MDR"), base + QStringLiteral("OLD")};
}

void showNotACatalogue(const QString& path, const DbError& e)
{
    MsgBox(Translate(QStringLiteral("Dies ist keine Tovarin-Datenbank: ")) + path + QStringLiteral("\r\n") + e.description,
           vbCritical, kAppTitle);
}

std::function<void(CompactStep)> gCompactStepHook;

void stepDone(CompactStep step)
{
    if (gCompactStepHook) gCompactStepHook(step);
}

QString fileError(const QString& path, const QString& reason) { return path + QStringLiteral(": ") + reason; }

// Removes a file left by an earlier run with the journal files the engine may have left
// beside it; empty text, or the reason it could not.
QString removeLeftover(const QString& path)
{
    for (const QString& name : {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        QFile file(name);
        if (file.exists() && !file.remove()) return fileError(name, file.errorString());
    }
    return QString();
}

// Catalogues known damaged in this run (at opening, or by a statement since): their
// compaction copies row by row and counts what it keeps.
QSet<QString> gDamagedPaths;

// The name the damaged original keeps beside its copy: one no other compaction takes, so that
// a later one (which replaces only its own ".OLD") never removes the last copy of it.
QString damagedKeptName(const QString& path)
{
    const QString base = compactionFiles(path).kept.chopped(3) + QStringLiteral("DEFEKT");
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) name = base + QString::number(n);
    return name;
}

// The caption the file list gives a column of the files' table.
QString columnCaption(const QString& column)
{
    static const char* const kCaptions[][2] = {
        {"tParam", "Parameter"},     {"tsLastStarted", "Zuletzt gestartet"}, {"tMemo", "Bemerkung"},
        {"lSize", "Größe"},          {"tsCreated", "Erstellt"},              {"lStartCount", "Zähler"},
        {"iModel", "Model"},         {"iOS", "OS"},                          {"iBasic", "Basic"},
        {"iVideo", "Video"},         {"tUnpackPath", "Archivpfad"},          {"Category_ID", "Kategorie"},
        {"iFileType", "Filetyp"},
    };
    for (const auto& [name, caption] : kCaptions)
        if (column == QLatin1String(name)) return Translate(QString::fromUtf8(caption));
    return column;
}

// What a compaction of a damaged catalogue kept, against what the damaged file still lists.
QString salvageText(const CompactReport& report, const QString& keptName)
{
    QString text;
    if (const SalvagedTable* files = report.Table(QStringLiteral("MainFiles"))) {
        const QString kept = QString::number(files->kept);
        if (files->listed >= 0)
            text = Translate(QStringLiteral("Aus der beschädigten Datenbank wurden @1 von @2 Dateien übernommen"), kept)
                       .replace(QStringLiteral("@2"), QString::number(files->listed));
        else
            text = Translate(QStringLiteral("Aus der beschädigten Datenbank wurden @1 Dateien übernommen"), kept) + QStringLiteral("; ")
                   + Translate(QStringLiteral("wie viele es waren, ist nicht mehr lesbar"));
        if (files->lost() > 0) text += QStringLiteral(", ") + Translate(QStringLiteral("@1 verloren"), QString::number(files->lost()));
        text += QLatin1Char('.');
        if (files->rebuilt > 0) {
            QStringList unheld;
            for (const QString& column : files->unheldColumns) unheld << columnCaption(column);
            text += QStringLiteral("\r\n") + Translate(QStringLiteral("Aus den Indizes wiederhergestellt: ")) + QString::number(files->rebuilt);
            if (!unheld.isEmpty()) text += QStringLiteral(" (") + Translate(QStringLiteral("ohne: ")) + unheld.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    QStringList others;
    for (const SalvagedTable& t : report.tables)
        if (t.table != QLatin1String("MainFiles") && t.lost() != 0)
            others << t.table + QLatin1Char(' ') + (t.lost() < 0 ? QStringLiteral("?") : QString::number(t.lost()));
    if (!others.isEmpty()) text += QStringLiteral("\r\n") + Translate(QStringLiteral("Verlorene Zeilen anderer Tabellen: ")) + others.join(QStringLiteral(", "));
    return text + QStringLiteral("\r\n") + Translate(QStringLiteral("Die beschädigte Datei bleibt erhalten als: ")) + keptName;
}

// Whether the copy lost rows, or cannot tell: of the files, and of any other table (a copy
// without its version row would not open again as a catalogue).
bool salvageLostRows(const CompactReport& report)
{
    return std::any_of(report.tables.begin(), report.tables.end(), [](const SalvagedTable& t) { return t.lost() != 0; });
}

enum class CompactOutcome { Done, Failed, Declined };

// Compacts the closed catalogue at `path` into "<base>.MDR" and gives it the catalogue's name,
// keeping the previous file as "<base>.OLD". A damaged catalogue is copied row by row, says
// what it kept, asks before a copy that lost files replaces it, and keeps the damaged file
// under a name of its own. Failed after a message.
CompactOutcome compactFile(const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    auto message = [](const QString& text, int style) {
        QApplication::restoreOverrideCursor();
        const int answer = MsgBox(text, style, kAppTitle);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return answer;
    };
    auto fail = [&message](const QString& description) {
        message(FailureText(QStringLiteral("Fehler beim Komprimieren der Datenbank: "), description), vbOKOnly);
        return CompactOutcome::Failed;
    };
    const auto [temp, ordinaryKept] = compactionFiles(path);
    // Compaction switches the catalogue's journal and writes two files beside it: a file or a
    // folder that cannot be written is refused before anything is touched.
    if (!Database::MayWrite(path))
        return fail(Translate(QStringLiteral("Die Datenbank oder ihr Ordner kann nicht geschrieben werden: ")) + path);
    if (const QString error = removeLeftover(temp); !error.isEmpty()) return fail(error);
    // The key the catalogue was opened with; a catalogue not opened in this run gets the keys
    // that need no password.
    QList<QByteArray> keys = {kProgramKey, QByteArray()};
    if (gKeyPath == path) keys = {gKey};
    DbError e = MakeDbError(dbErrNeedsPassword);
    CompactReport report;
    CompactOptions options;
    options.salvage = gDamagedPaths.contains(path);
    // Every column of a file's row but its parameters lies in an index too: a file whose row
    // is lost comes back from them, at least with its name and place. A history row lies
    // whole in its indexes.
    options.rebuildFromIndexes = {{QStringLiteral("MainFiles"), {QStringLiteral("tFile"), QStringLiteral("tPath")}},
                                  {QStringLiteral("History"), {QStringLiteral("MainFiles_ID"), QStringLiteral("tsStarted")}}};
    int used = 0;
    for (; used < keys.size(); ++used)
        if ((e = Database::Compact(path, temp, keys[used], &report, options)).number != dbErrNeedsPassword) break;
    if (e) {
        removeLeftover(temp);
        return fail(e.description);
    }
    // The copy is still in its single-file journal, which writing the indexes keeps.
    if (auto copy = Database::Open(temp, keys[used], &e)) {
        dropRetiredIndexes(*copy);
        addMissingIndexes(*copy);
        copy->Close();
    }
    stepDone(CompactStep::CopyWritten);
    const QString kept = report.salvaged ? damagedKeptName(path) : ordinaryKept;
    if (report.salvaged && salvageLostRows(report)) {
        const QString question = salvageText(report, kept) + QStringLiteral("\r\n\r\n")
                                 + Translate(QStringLiteral("Soll die neue Datei trotzdem an die Stelle der Datenbank treten? "
                                                            "Mit Nein bleibt die Datenbank unverändert."));
        if (message(question, vbYesNo | vbExclamation | vbDefaultButton2) != vbYes) {
            removeLeftover(temp);
            return CompactOutcome::Declined;
        }
    }
    const QString error = ReplaceKeepingOld(path, temp, kept);
    if (!error.isEmpty()) {
        removeLeftover(temp);
        return fail(error);
    }
    gDamagedPaths.remove(path);
    if (report.salvaged && !salvageLostRows(report)) message(salvageText(report, kept), vbInformation);
    return CompactOutcome::Done;
}

} // namespace

std::shared_ptr<Database> CreateCatalogue(const QString& path, const QByteArray& key, DbError* error)
{
    auto db = Database::Create(path, key, error);
    if (!db) return nullptr;
    *error = writeSchema(*db);
    if (*error) {
        db->Close();
        return nullptr;
    }
    return db;
}

QString CreateDB()
{
    const QString start = gtDBPath.isEmpty() ? gtAppPath : GetFolderPart(gtDBPath);
    const QString answer = ShowSaveDialog(QStringLiteral("Neue Datenbank erstellen"),
                                          Translate(QStringLiteral("Datenbank")) + QStringLiteral("|*.MDB"), start,
                                          QString());
    return CreateDBFile(answer);
}

QString CreateDBFile(const QString& answer)
{
    if (answer.isEmpty()) return QString();
    gtDialogPath = GetFolderPart(answer);
    QString path = answer;
    if (path.right(4).compare(QLatin1String(".MDB"), Qt::CaseInsensitive) != 0) path += QStringLiteral(".MDB");
    DbError e;
    auto db = CreateCatalogue(path, kProgramKey, &e);
    if (!db) {
        if (e.number == dbErrDatabaseExists)
            MsgBox(Translate(QStringLiteral("Der Datenbankname ist schon vorhanden!")), vbExclamation, QStringLiteral("Error"));
        else
            MsgBox(FailureText(QStringLiteral("Fehler beim Erstellen der Datenbank: "), e.description), vbCritical,
                   QStringLiteral("Error"));
        return QString();
    }
    db->Close();
    return path;
}

bool ConnectDB(const QString& path)
{
    // A file that is plainly no catalogue is refused before any key or password is tried.
    switch (ProbeDbFile(path)) {
    case DbFileKind::Access:
        MsgBox(Translate(QStringLiteral("Dies ist eine Access-Datenbank. Tovarin kann sie nicht öffnen: ")) + path,
               vbCritical, kAppTitle);
        return false;
    case DbFileKind::Other:
        showNotACatalogue(path, DbError{dbErrEngine, Translate(QStringLiteral("Unbekanntes Dateiformat"))});
        return false;
    case DbFileKind::MayBeCatalogue:
        break;
    }
    QByteArray key = kProgramKey;
    DbError e;
    // The catalogue being browsed reads its long lists beside the window.
    constexpr bool kReadInBackground = true;
    auto db = Database::Open(path, key, &e, kReadInBackground);
    if (!db && e.number == dbErrNeedsPassword) {
        key.clear();
        db = Database::Open(path, key, &e, kReadInBackground);
    }
    if (!db && e.number == dbErrNeedsPassword) {
        const QString password = InputPassword(Translate(QStringLiteral("Die Datenbank '")) + path
                                                   + Translate(QStringLiteral("' ist Kennwortgeschützt. Bitte geben Sie das Kennwort ein:")),
                                               QStringLiteral("Tovarin"));
        // The opening's reads after the answer hold the window no longer than if none was asked.
        SharedPatience::Restart();
        // An empty password is no key: the file was already tried without one.
        key = password.toUtf8();
        if (!key.isEmpty()) db = Database::Open(path, key, &e, kReadInBackground);
        // The engine cannot tell a wrong password from a file that is no catalogue at all.
        if (!db && e.number == dbErrNeedsPassword)
            e.description = Translate(QStringLiteral("Das Kennwort ist möglicherweise falsch."));
    }
    if (!db) {
        // The first page opened with a key, but not even the list of tables behind it reads.
        if (IsDamageError(e, false)) {
            MsgBox(damagedText(path, e.description), vbCritical, kAppTitle);
            return false;
        }
        showNotACatalogue(path, e);
        return false;
    }
    // Nothing is written to a catalogue until the engine's quick check of every page passed. A
    // large one is checked beside the window, which meanwhile reads it; a write waits for the
    // check, and damage it finds is reported as a failing statement's is. A file cut short
    // (a copy broken off, a full disk) is checked at once.
    const bool cutShort = !IsWholePages(path);
    const bool inBackground = !cutShort && QFileInfo(path).size() > gForegroundCheckBytes;
    if (!inBackground) db->CheckBeforeWriting();
    // Until every check passed nothing is written: a refused file is left as it was.
    auto refuse = [&](const DbError& error) {
        showNotACatalogue(path, error);
        db->Close();
        return false;
    };
    auto rs = db->OpenRecordset(QStringLiteral("Select * From Config where tItem='Version' order by ID desc"));
    const bool hasVersionRow = rs && !rs->IsEOF();
    const Variant version = hasVersionRow ? rs->Fields(QStringLiteral("mConfig")).Value() : Variant::null();
    if (rs) rs->Close();
    const int newer = hasVersionRow ? CompareVersions(version.text(), gtVersion) : 0;
    if (newer == 1) {
        MsgBox(Translate(QStringLiteral("Please update the Tovarin to run this database!")), vbCritical, kAppTitle);
        db->Close();
        return false;
    }
    const QStringList missing = MissingCatalogueParts(*db);
    if (!missing.isEmpty())
        return refuse(DbError{dbErrNoCurrentRecord,
                              Translate(QStringLiteral("Es fehlen Tabellen oder Spalten: ")) + missing.join(QStringLiteral(", "))});
    // A version row lost to damage is no sign of another kind of file.
    const bool damaged = db->IsDamaged();
    if (!hasVersionRow && !damaged) return refuse(MakeDbError(dbErrNoCurrentRecord));
    if (newer == 2)
        return refuse(DbError{dbErrNoCurrentRecord,
                              Translate(QStringLiteral("Ungültige Version: ")) + QLatin1Char('\'') + version.text() + QLatin1Char('\'')});
    removeLeftover(compactionFiles(path).temp);
    // A file found whole again at the same path (put back from a copy) is compacted as any other.
    if (damaged) gDamagedPaths.insert(path);
    else gDamagedPaths.remove(path);
    if (!damaged) {
        // Should the journal mode not switch, writes go on in the file's own journal mode.
        db->StartWriting();
        // A file cut short gets its indexes from the compaction offered below, not by more writes.
        if (!db->IsReadOnly() && !cutShort && !inBackground) addMissingIndexes(*db);
    }
    if (inBackground) {
        // A large catalogue gets its indexes beside the window too, after the check: building
        // them takes as long as reading the file, during which the window stays live, says how
        // far they are, and writes wait for them as they wait for the check.
        IndexBuild indexes;
        if (!damaged && !db->IsReadOnly()) indexes = PlanIndexBuild(*db, path, missingIndexes(*db), showCatalogueWork);
        db->CheckBeforeWriting(true, std::move(indexes.checked), std::move(indexes.writes));
    }
    CloseDB();
    goDB = db;
    gKeyPath = path;
    gKey = key;
    // Damage found later (by the check beside the window or a failing statement) gets the same
    // notice, once, when the event loop is back: the catalogue is read only from that moment.
    db->SetDamageHandler([path](const DbError& fault) {
        gDueNotice = DamageNotice{path, fault};
        QTimer::singleShot(0, qApp, &GiveDamageNotice);
    });

    const QString readableText = Translate(QStringLiteral("Die Datenbank ist beschädigt, ihre Zeilen sind aber lesbar: ")) + path;
    // A file that cannot be written is still browsed and started from; the user learns it once,
    // here, and the writes that fail later (a start's record among them) stay quiet.
    if (!Database::MayWrite(path) || (db->IsReadOnly() && !damaged)) {
        QString notice;
        if (damaged) notice = damagedText(path, db->Damage().description) + QStringLiteral("\r\n");
        else if (cutShort) notice = readableText + QStringLiteral("\r\n");
        MsgBox(notice + ReadOnlyText(path), vbInformation, kAppTitle);
        SharedPatience::Restart();
        return true;
    }
    if (!damaged && !cutShort) return true;
    // Compaction writes every readable row into a whole new file. It is offered once: a file
    // it could not mend opens as it is, for reading only when it is damaged.
    static bool compacting = false;
    static bool declined = false;
    const QString notice = damaged ? damagedText(path, db->Damage().description) : readableText;
    if (compacting) {
        if (!declined) MsgBox(notice, vbExclamation, kAppTitle);
        SharedPatience::Restart();
        return true;
    }
    if (!(damaged ? OfferToCompactDamaged(path, db->Damage().description)
                  : MsgBox(notice + QStringLiteral("\r\n\r\n") + Translate(QStringLiteral("Soll sie jetzt komprimiert werden?")),
                           vbYesNo | vbExclamation, kAppTitle) == vbYes)) {
        SharedPatience::Restart();
        return true;
    }
    compacting = true;
    const auto done = qScopeGuard([] { compacting = false; });
    CloseDB();
    // Declined, the damaged catalogue opens for reading only, as answered No above.
    if (compactFile(path) == CompactOutcome::Declined) declined = true;
    const auto quiet = qScopeGuard([] { declined = false; });
    // The compaction ran in a window of its own, with its own questions.
    SharedPatience::Restart();
    return ConnectDB(path);
}

bool OfferToCompactDamaged(const QString& path, const QString& description)
{
    return MsgBox(damagedText(path, description) + QStringLiteral("\r\n\r\n")
                      + Translate(QStringLiteral("Soll sie jetzt komprimiert werden? Dabei kommen alle lesbaren Zeilen in eine neue "
                                                 "Datei; die bisherige bleibt als .DEFEKT erhalten."))
                      + QStringLiteral("\r\n")
                      + Translate(QStringLiteral("Ohne Komprimieren wird sie nur zum Lesen geöffnet.")),
                  vbYesNo | vbExclamation, kAppTitle)
           == vbYes;
}

void SetCatalogueDamagedHandler(std::function<bool(const QString&, const DbError&)> handler)
{
    gDamageHandler = std::move(handler);
}

void GiveDamageNotice()
{
    if (!gDueNotice) return;
    const DamageNotice notice = *std::exchange(gDueNotice, std::nullopt);
    // A catalogue closed since has no damage to be told of.
    if (!goDB || goDB->Name() != notice.path) return;
    gDamagedPaths.insert(notice.path);
    if (!gDamageHandler) {
        OfferToCompactDamaged(notice.path, notice.damage.description);
    } else if (!gDamageHandler(notice.path, notice.damage)) {
        // Not now: asked again shortly, unless it was given meanwhile.
        if (!gDueNotice) gDueNotice = notice;
        QTimer::singleShot(250, qApp, &GiveDamageNotice);
    }
}

bool CatalogueWritable()
{
    if (!goDB) return false;
    goDB->WaitForCheck();
    GiveDamageNotice();
    return goDB && !goDB->IsReadOnly();
}

QString ReadOnlyText(const QString& path)
{
    return Translate(QStringLiteral("Die Datenbank kann nicht geschrieben werden und ist nur zum Lesen geöffnet: ")) + path;
}

void SetCatalogueWorkHandler(std::function<void(const QString& text)> handler) { gWorkHandler = std::move(handler); }

void SetForegroundCheckLimit(qint64 bytes) { gForegroundCheckBytes = bytes; }

int CompareVersions(const QString& stored, const QString& program)
{
    const QStringList a = versionParts(stored);
    const QStringList b = versionParts(program);
    if (a.isEmpty() || b.isEmpty()) return 2;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i, QStringLiteral("0"));
        const QString y = b.value(i, QStringLiteral("0"));
        // Without leading zeros a longer number is the larger one; equal lengths compare by digits.
        if (x.size() != y.size()) return x.size() > y.size() ? 1 : -1;
        if (const int c = x.compare(y)) return c > 0 ? 1 : -1;
    }
    return 0;
}

QStringList MissingCatalogueParts(Database& db)
{
    QStringList missing;
    for (const char* sql : kCatalogueSchema) {
        const QString text = QString::fromLatin1(sql);
        if (!text.startsWith(QLatin1String("CREATE TABLE "))) continue;
        const QString table = text.section(QLatin1Char(' '), 2, 2);
        auto rs = db.OpenRecordset(QStringLiteral("Select * From ") + table + QStringLiteral(" Where 1=0"),
                                   dbOpenSnapshot, dbForwardOnly);
        if (!rs) {
            missing << table;
            continue;
        }
        for (const QString& column : schemaColumns(text))
            if (!rs->HasField(column)) missing << table + QLatin1Char('.') + column;
        rs->Close();
    }
    return missing;
}

void CloseDB()
{
    if (!goDB) return;
    // Work beside the window stops with the catalogue.
    showCatalogueWork(QString());
    goDB->Close();
    goDB.reset();
}

bool CompactDB() { return compactFile(gtDBPath) == CompactOutcome::Done; }

void SetCompactStepHook(std::function<void(CompactStep)> hook) { gCompactStepHook = std::move(hook); }

QString ReplaceKeepingOld(const QString& path, const QString& replacement, const QString& kept)
{
    // The catalogue keeps its name throughout: the previous file gets its second name first (a
    // hard link, or a copy where the file system has none), then the replacement takes the name
    // in one rename. Whenever the program stops, the old or the new file has the name.
    QFile keptFile(kept);
    if (keptFile.exists() && !keptFile.remove()) return fileError(kept, keptFile.errorString());
    stepDone(CompactStep::OldRemoved);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0) {
        const QString linkError = qt_error_string(errno);
        QFile current(path);
        if (!current.copy(kept)) {
            QFile::remove(kept);   // a copy broken off
            return fileError(kept, linkError);
        }
    }
    stepDone(CompactStep::OldKept);
    if (::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = fileError(path, qt_error_string(errno));
        QFile::remove(kept);   // the previous file still has its own name
        return reason;
    }
    stepDone(CompactStep::Replaced);
    return QString();
}

QString LookupField(const QString& expression, const QString& table, QString& whereText)
{
    if (!whereText.isEmpty() && !whereText.trimmed().startsWith(QLatin1String("where"), Qt::CaseInsensitive))
        whereText = QStringLiteral("where ") + whereText;
    if (!goDB) return QString();
    auto rs = goDB->OpenRecordset(QStringLiteral("Select ") + expression + QStringLiteral(" As FldValue From ") + table
                                      + QLatin1Char(' ') + whereText,
                                  dbOpenSnapshot, dbForwardOnly);
    if (!rs || rs->IsEOF()) return QString();
    const QString value = rs->Fields(QStringLiteral("FldValue")).Value().text();
    rs->Close();
    return value;
}

QString AddWhere(const QString& whereText, const QString& condition, QString& op)
{
    if (condition.isEmpty()) return whereText;
    if (op.isEmpty()) op = QStringLiteral("And");
    if (whereText.isEmpty()) return QStringLiteral(" where ") + condition;
    if (whereText.endsWith(QLatin1Char('('))) op.clear();
    return whereText + QLatin1Char(' ') + op + QLatin1Char(' ') + condition;
}

QString LikeText(const QString& text, bool literalStar)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[')
            || (literalStar && c == QLatin1Char('*')))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QString GetLikeClause(const QString& fieldText, const QString& searchText)
{
    if (searchText.isEmpty()) return QString();
    const QString literal = LikeText(searchText);
    if (literal.contains(QLatin1Char('*'))) return fieldText + QLatin1Char('\'') + literal + QLatin1Char('\'');
    return fieldText + QStringLiteral("'*") + literal + QStringLiteral("*'");
}

} // namespace tv
