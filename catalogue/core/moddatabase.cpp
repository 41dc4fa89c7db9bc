#include "moddatabase.h"

#include "frminputbox.h"
#include "indexbuild.h"
#include "modfiles.h"
#include "modglobals.h"
#include "modlang.h"
#include "modcompact.h"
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

// The names of the catalogue's indexes, from its schema.
QStringList indexNames(Database& db)
{
    QStringList present;
    if (auto rs = db.OpenRecordset(QStringLiteral("Select name From sqlite_master Where type='index'"), dbOpenSnapshot,
                                   dbForwardOnly)) {
        for (; !rs->IsEOF(); rs->MoveNext()) present << rs->Fields(QStringLiteral("name")).Value().text();
        rs->Close();
    }
    return present;
}

// The statements of kAddedIndexes whose index the catalogue lacks, each followed by the drop
// of the index it replaces (run together, the drop only once the index stands), then the drop
// of each retired index the catalogue still has beside its successor.
QStringList missingIndexes(Database& db)
{
    const QStringList present = indexNames(db);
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

void showNotACatalogue(const QString& path, const DbError& e)
{
    MsgBox(Translate(QStringLiteral("Dies ist keine Tovarin-Datenbank: ")) + path + QStringLiteral("\r\n") + e.description,
           vbCritical, kAppTitle);
}
} // namespace

QStringList AbsentIndexes(Database& db, const QStringList& names)
{
    // A few pages, read at once where asked: beside the window the read would cost a crossing
    // to the reading thread and back before every view.
    const QStringList present = [&db] {
        ReadsWhereAsked here;
        return indexNames(db);
    }();
    QStringList absent;
    for (const QString& name : names)
        if (!present.contains(name, Qt::CaseInsensitive)) absent << name;
    return absent;
}

// A compaction's copy, in its single-file journal: an index the disk cannot take is rolled back
// and leaves no log. They only speed up queries: a copy that cannot take them gets them at a
// later opening, as an older catalogue does, so a failure is not reported here.
void AddMissingIndexes(Database& db)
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
void DropRetiredIndexes(Database& db)
{
    for (const RetiredIndex& retired : kRetiredIndexes) db.Execute(dropIndex(retired.name));
}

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
            MsgBox(DamagedText(path, e.description), vbCritical, kAppTitle);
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
    RemoveStoppedCompaction(path);
    // A file found whole again at the same path (put back from a copy) is compacted as any other.
    NoteCatalogueChecked(path, damaged, !inBackground);
    IndexBuild indexes;
    if (inBackground) {
        // A large catalogue gets its indexes beside the window too, after the check: building
        // them takes as long as reading the file, during which the window stays live, says how
        // far they are, and writes wait for them as they wait for the check.
        if (!damaged && !db->IsReadOnly()) indexes = PlanIndexBuild(*db, path, missingIndexes(*db), showCatalogueWork);
        db->CheckBeforeWriting(true, [path, checked = std::move(indexes.checked)](const DbError& damage) {
            if (!damage) NoteCatalogueChecked(path, false, true);
            if (checked) checked(damage);
        }, std::move(indexes.writes));
    }
    if (!damaged) {
        // The journal switch rewrites the file's first page: behind a check beside the window
        // it waits for the check to pass, and a file the check finds damaged keeps its journal.
        // Should the journal mode not switch, writes go on in the file's own journal mode.
        db->StartWriting();
        // A file cut short gets its indexes from the compaction offered below, not by more writes.
        // A small catalogue gets them now, under the rules of a large one's build: a disk that
        // cannot take them is said, and they are tried again only once it has the room.
        if (!db->IsReadOnly() && !cutShort && !inBackground) {
            indexes = PlanIndexBuild(*db, path, missingIndexes(*db), showCatalogueWork);
            if (!indexes.writes.statements.isEmpty()) db->RunWrites(indexes.writes);
        }
    }
    CloseDB();
    goDB = db;
    RememberCatalogueKey(path, key);
    // Damage found later (by the check beside the window or a failing statement) gets the same
    // notice, once, when the event loop is back: the catalogue is read only from that moment.
    db->SetDamageHandler([path](const DbError& fault) {
        DamageFound(path, fault);
    });
    // The status line and the note of a build that ran out of room speak of the open catalogue.
    if (!inBackground && indexes.checked) indexes.checked(db->IsDamaged() ? db->Damage() : DbError{});

    const QString readableText = Translate(QStringLiteral("Die Datenbank ist beschädigt, ihre Zeilen sind aber lesbar: ")) + path;
    // A file that cannot be written is still browsed and started from; the user learns it once,
    // here, and the writes that fail later (a start's record among them) stay quiet.
    if (!Database::MayWrite(path) || (db->IsReadOnly() && !damaged)) {
        QString notice;
        if (damaged) notice = DamagedText(path, db->Damage().description) + QStringLiteral("\r\n");
        else if (cutShort) notice = readableText + QStringLiteral("\r\n");
        MsgBox(notice + ReadOnlyText(path), vbInformation, kAppTitle);
        SharedPatience::Restart();
        return true;
    }
    if (!damaged && !cutShort) return true;
    // Compaction writes every readable row into a whole new file. It is offered once: a file
    // it could not mend opens as it is (for reading only when it is damaged) and says so once
    // more; one whose compaction the user declined opens as it is without a word.
    static bool compacting = false;
    const QString notice = damaged ? DamagedText(path, db->Damage().description) : readableText;
    if (compacting || CompactionDeclined(path)) {
        if (!CompactionDeclined(path)) MsgBox(notice, vbExclamation, kAppTitle);
        SharedPatience::Restart();
        return true;
    }
    bool accepted = false;
    if (damaged) {
        accepted = OfferToCompactDamaged(path, db->Damage().description);
    } else {
        accepted = MsgBox(notice + QStringLiteral("\r\n\r\n") + Translate(QStringLiteral("Soll sie jetzt komprimiert werden?")),
                          vbYesNo | vbExclamation, kAppTitle)
                   == vbYes;
        if (!accepted) DeclineCompaction(path);
    }
    if (!accepted) {
        SharedPatience::Restart();
        return true;
    }
    compacting = true;
    const auto done = qScopeGuard([] { compacting = false; });
    CloseDB();
    CompactCatalogueFile(path);
    // The compaction ran in a window of its own, with its own questions.
    SharedPatience::Restart();
    return ConnectDB(path);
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
