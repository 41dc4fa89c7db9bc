#include "modcompact.h"

#include "dbfailure.h"
#include "filecolumns.h"
#include "moddatabase.h"
#include "modglobals.h"
#include "modlang.h"
#include "modmain.h"
#include "platform/db/filecheck.h"
#include "platform/db/salvage.h"
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tv {

namespace {

// The key the current (or last) catalogue was opened with, so that compaction keeps it.
QString gKeyPath;
QByteArray gKey;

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


std::function<void(CompactStep)> gCompactStepHook;
CompactWorkRunner gCompactWorkRunner;

void runStep(const CompactWork& step, const std::function<void()>& work)
{
    if (gCompactWorkRunner)
        gCompactWorkRunner(step, work);
    else
        work();
}

void stepDone(CompactStep step)
{
    if (gCompactStepHook) gCompactStepHook(step);
}

QString fileError(const QString& path, const QString& reason) { return path + QStringLiteral(": ") + reason; }

// Gives the file `path` the second name `name`: a hard link, or a copy where the file system
// has none. Empty text, or the reason it could not (a copy broken off is removed).
QString secondName(const QString& path, const QString& name)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0) return QString();
    const QString linkError = qt_error_string(errno);
    if (QFile(path).copy(name)) return QString();
    QFile::remove(name);
    return fileError(name, linkError);
}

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
// Catalogues whose compaction the user declined in this run (the offer, or the copy that lost
// rows): they open as they are, and nothing offers the compaction again until he asks for it
// himself or a check finds the file whole.
QSet<QString> gDeclinedPaths;

// The name the damaged original keeps beside its copy: one no other compaction takes, so that
// a later one (which replaces only its own ".OLD") never removes the last copy of it.
QString damagedKeptName(const QString& path)
{
    const QString base = compactionFiles(path).kept.chopped(3) + QStringLiteral("DEFEKT");
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) name = base + QString::number(n);
    return name;
}

// How many rows of a table were lost, as far as the damaged file tells: "?" when it cannot.
QString lostText(const SalvagedTable& t)
{
    if (t.lost() == 0) return QStringLiteral("?");
    const QString number = QString::number(t.lost());
    return t.atLeast ? Translate(QStringLiteral("mindestens @1"), number) : number;
}

// What a compaction of a damaged catalogue kept, against what the damaged file still lists.
QString salvageText(const CompactReport& report, const QString& keptName)
{
    QString text;
    if (const SalvagedTable* files = report.Table(QStringLiteral("MainFiles"))) {
        const QString kept = QString::number(files->kept);
        if (files->atLeast && files->lost() == 0) {
            text = Translate(QStringLiteral("Aus der beschädigten Datenbank wurden @1 Dateien übernommen"), kept) + QStringLiteral("; ")
                   + Translate(QStringLiteral("wie viele es waren, ist nicht mehr lesbar"));
        } else {
            text = Translate(files->atLeast ? QStringLiteral("Aus der beschädigten Datenbank wurden @1 von mindestens @2 Dateien übernommen")
                                            : QStringLiteral("Aus der beschädigten Datenbank wurden @1 von @2 Dateien übernommen"),
                             kept)
                       .replace(QStringLiteral("@2"), QString::number(files->listed));
            if (files->lost() > 0) text += QStringLiteral(", ") + Translate(QStringLiteral("@1 verloren"), lostText(*files));
            if (files->guessed > 0)
                text += QStringLiteral(" (")
                        + Translate(QStringLiteral("@1 davon nur an ihren fehlenden Nummern erkannt; früher gelöschte Dateien "
                                                   "hinterlassen dieselbe Lücke"),
                                    QString::number(files->guessed))
                        + QLatin1Char(')');
        }
        text += QLatin1Char('.');
        if (files->rebuilt > 0) {
            QStringList unheld;
            for (const QString& column : files->unheldColumns) {
                const char* caption = FileColumnCaption(column.toStdString());
                unheld << (caption ? Translate(QString::fromUtf8(caption)) : column);
            }
            text += QStringLiteral("\r\n") + Translate(QStringLiteral("Aus den Indizes wiederhergestellt: ")) + QString::number(files->rebuilt);
            if (!unheld.isEmpty()) text += QStringLiteral(" (") + Translate(QStringLiteral("ohne: ")) + unheld.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    QStringList others;
    for (const SalvagedTable& t : report.tables)
        if (t.table != QLatin1String("MainFiles") && (t.lost() != 0 || t.atLeast)) others << t.table + QLatin1Char(' ') + lostText(t);
    if (!others.isEmpty()) text += QStringLiteral("\r\n") + Translate(QStringLiteral("Verlorene Zeilen anderer Tabellen: ")) + others.join(QStringLiteral(", "));
    return text + QStringLiteral("\r\n") + Translate(QStringLiteral("Die beschädigte Datei bleibt erhalten als: ")) + keptName;
}

// Whether the copy lost rows, or cannot tell: of the files, and of any other table (a copy
// without its version row would not open again as a catalogue).
bool salvageLostRows(const CompactReport& report)
{
    return std::any_of(report.tables.begin(), report.tables.end(), [](const SalvagedTable& t) { return t.lost() != 0 || t.atLeast; });
}

} // namespace

void RememberCatalogueKey(const QString& path, const QByteArray& key)
{
    gKeyPath = path;
    gKey = key;
}

void NoteCatalogueChecked(const QString& path, bool damaged, bool checked)
{
    if (damaged) gDamagedPaths.insert(path);
    else gDamagedPaths.remove(path);
    // Found whole: the compaction may be offered again should damage come back.
    if (checked && !damaged) gDeclinedPaths.remove(path);
}

bool CompactionDeclined(const QString& path) { return gDeclinedPaths.contains(path); }

void DeclineCompaction(const QString& path) { gDeclinedPaths.insert(path); }

QString DamagedText(const QString& path, const QString& description) { return damagedText(path, description); }

void DamageFound(const QString& path, const DbError& fault)
{
    gDueNotice = DamageNotice{path, fault};
    QTimer::singleShot(0, qApp, &GiveDamageNotice);
}

QString RemoveStoppedCompaction(const QString& path) { return removeLeftover(compactionFiles(path).temp); }

CompactOutcome CompactCatalogueFile(const QString& path)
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
    // A started file's number stays in the history: a file lost with every index entry of it
    // is still counted.
    options.keyReferences = {{QStringLiteral("MainFiles"), {QStringLiteral("History.MainFiles_ID")}}};
    int used = 0;
    // The copy is the long part of it: its size against the catalogue's tells how far it is.
    runStep({Translate(QStringLiteral("Die Datenbank wird kopiert...")), temp, QFileInfo(path).size()}, [&] {
        for (; used < keys.size(); ++used)
            if ((e = Database::Compact(path, temp, keys[used], &report, options)).number != dbErrNeedsPassword) break;
        if (e) return;
        // The copy is still in its single-file journal, which writing the indexes keeps.
        DbError unopened;
        if (auto copy = Database::Open(temp, keys[used], &unopened)) {
            DropRetiredIndexes(*copy);
            AddMissingIndexes(*copy);
            copy->Close();
        }
        stepDone(CompactStep::CopyWritten);
    });
    // Another program's opening meanwhile takes the copy for one a stopped compaction left and
    // removes it; the engine then names whatever failed first (an I/O error, a file it takes for
    // read-only), and the program that opened the catalogue is the cause. That program holds no
    // lock on the catalogue while it only has it open in the single-file journal: the copy gone
    // from under the engine tells it as well.
    const auto openedElsewhere = [&temp, &path] { return !QFileInfo::exists(temp) || OpenElsewhere(path); };
    if (e) {
        const bool inUse = FailureCause(e, path) != DbFailureCause::InUse && openedElsewhere();
        removeLeftover(temp);
        return fail(inUse ? DbInUseReason(e.description) : DbFailureReason(e, path));
    }
    const QString kept = report.salvaged ? damagedKeptName(path) : ordinaryKept;
    if (report.salvaged && salvageLostRows(report)) {
        const QString question = salvageText(report, kept) + QStringLiteral("\r\n\r\n")
                                 + Translate(QStringLiteral("Soll die neue Datei trotzdem an die Stelle der Datenbank treten? "
                                                            "Mit Nein bleibt die Datenbank unverändert."));
        if (message(question, vbYesNo | vbExclamation | vbDefaultButton2) != vbYes) {
            removeLeftover(temp);
            gDeclinedPaths.insert(path);
            return CompactOutcome::Declined;
        }
    }
    // A program that opened the catalogue during the copy reads and writes the file that is
    // about to become the .OLD: its writes from then on would be lost to the catalogue.
    if (openedElsewhere()) {
        removeLeftover(temp);
        return fail(DbInUseReason());
    }
    const QString error = ReplaceKeepingOld(path, temp, kept);
    if (!error.isEmpty()) {
        removeLeftover(temp);
        return fail(error);
    }
    gDamagedPaths.remove(path);
    gDeclinedPaths.remove(path);
    if (report.salvaged && !salvageLostRows(report)) message(salvageText(report, kept), vbInformation);
    return CompactOutcome::Done;
}

bool OfferToCompactDamaged(const QString& path, const QString& description)
{
    if (gDeclinedPaths.contains(path)) return false;
    const bool accepted = MsgBox(damagedText(path, description) + QStringLiteral("\r\n\r\n")
                      + Translate(QStringLiteral("Soll sie jetzt komprimiert werden? Dabei kommen alle lesbaren Zeilen in eine neue "
                                                 "Datei; die bisherige bleibt als .DEFEKT erhalten."))
                      + QStringLiteral("\r\n")
                      + Translate(QStringLiteral("Ohne Komprimieren wird sie nur zum Lesen geöffnet.")),
                  vbYesNo | vbExclamation, kAppTitle)
           == vbYes;
    if (!accepted) gDeclinedPaths.insert(path);
    return accepted;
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

bool DamageNoticeDue(const DbError& error)
{
    return IsDamageError(error) && gDueNotice && goDB && goDB->Name() == gDueNotice->path;
}

bool DamageToldElsewhere(const DbError& error)
{
    return DamageNoticeDue(error) || (IsDamageError(error) && goDB && goDB->IsDamaged());
}

bool CatalogueWritable()
{
    if (!goDB) return false;
    goDB->WaitForCheck();
    GiveDamageNotice();
    return goDB && !goDB->IsReadOnly();
}

bool CompactDB() { return CompactCatalogueFile(gtDBPath) == CompactOutcome::Done; }

void SetCompactStepHook(std::function<void(CompactStep)> hook) { gCompactStepHook = std::move(hook); }

void SetCompactWorkRunner(CompactWorkRunner runner) { gCompactWorkRunner = std::move(runner); }

QString ReplaceKeepingOld(const QString& path, const QString& replacement, const QString& kept)
{
    // The catalogue keeps its name throughout: the previous file gets its second name first (a
    // hard link, or a copy where the file system has none), then the replacement takes the name
    // in one rename. Whenever the program stops, the old or the new file has the name.
    const QString log = path + QStringLiteral("-wal");
    const QString keptLog = kept + QStringLiteral("-wal");
    for (const QString& name : {kept, keptLog, kept + QStringLiteral("-shm")}) {
        QFile keptFile(name);
        if (keptFile.exists() && !keptFile.remove()) return fileError(name, keptFile.errorString());
    }
    stepDone(CompactStep::OldRemoved);
    if (const QString error = secondName(path, kept); !error.isEmpty()) return error;
    // A log left beside the previous file (a damaged catalogue is kept as the user had it) goes
    // with it: left beside the catalogue's name, the engine would read it into the new file.
    const bool movesLog = QFileInfo(log).size() > 0;
    if (movesLog) {
        if (const QString error = secondName(log, keptLog); !error.isEmpty()) {
            QFile::remove(kept);
            return error;
        }
    }
    for (const QString& name : {log, path + QStringLiteral("-shm")}) {
        QFile stale(name);
        if (stale.exists() && !stale.remove()) {
            const QString reason = fileError(name, stale.errorString());
            QFile::remove(kept);
            if (movesLog) QFile::remove(keptLog);
            return reason;
        }
    }
    stepDone(CompactStep::OldKept);
    if (::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = fileError(path, qt_error_string(errno));
        // The previous file still has its own name, and gets its log back.
        if (movesLog && !QFile::exists(log) && secondName(keptLog, log).isEmpty()) QFile::remove(keptLog);
        QFile::remove(kept);
        return reason;
    }
    stepDone(CompactStep::Replaced);
    return QString();
}

} // namespace tv
