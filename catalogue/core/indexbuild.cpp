#include "indexbuild.h"

#include "moddatabase.h"
#include "modlang.h"
#include "modmain.h"
#include "platform/gui/eventwait.h"
#include "platform/gui/msgbox.h"
#include "platform/system/files.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// How much more than the room a build ran out of the disk must have free before the build is
// tried again: the free bytes of a disk move by about this much with other programs' temporary
// files alone.
constexpr qint64 kMoreRoom = 1024 * 1024;

std::function<qint64(const QString&)> gFreeBytesHook;

// The catalogue whose indexes are being built now, from the first statement's start until the
// build ended; none while its check still runs. A catalogue closed meanwhile is gone from it.
std::weak_ptr<Database> gBuilding;

// The room builds of this run ran out of, by catalogue: a catalogue whose disk is too full to
// take even the note of it is not tried again in this run either.
QHash<QString, qint64>& roomRunOutOf()
{
    static QHash<QString, qint64> room;
    return room;
}

// The index the views read most: until it stands, the categories view, a selection by name
// and size and the file list sorted by size read every file's row (at a million files ten
// seconds and more where they take under one). It is built first.
constexpr const char* kViewsIndex = "MainFiles_C9";

// The name of the index a statement of the build makes ("CREATE INDEX IF NOT EXISTS <name> ...").
QString madeIndex(const QString& statement) { return statement.section(QLatin1Char(' '), 5, 5); }

QString itemCondition() { return QStringLiteral(" where tItem='") + QLatin1String(kIndexRoomItem) + QLatin1Char('\''); }

QString fullText()
{
    return Translate(QStringLiteral("Die Indizes des Katalogs konnten nicht angelegt werden: der Datenträger ist voll."));
}

// The free bytes the last build of the catalogue's indexes began with before it ran out of
// room; -1 when none did.
qint64 remembered(Database& db, const QString& path)
{
    qint64 bytes = roomRunOutOf().value(path, -1);
    if (auto rs = db.OpenRecordset(QStringLiteral("Select mConfig From Config") + itemCondition(), dbOpenSnapshot,
                                   dbForwardOnly)) {
        bool number = false;
        const qint64 stored = rs->IsEOF() ? -1 : rs->Fields(0).Value().text().toLongLong(&number);
        if (number) bytes = std::max(bytes, stored);
        rs->Close();
    }
    return bytes;
}

// Notes in the open catalogue at `path` the free bytes its build began with; the build's own
// pages are given back by then, so the note itself fits on the disk.
void remember(const QString& path, qint64 freeBytes)
{
    roomRunOutOf()[path] = freeBytes;
    if (!goDB || goDB->Name() != path) return;
    goDB->Execute(QStringLiteral("Delete * from Config") + itemCondition());
    goDB->Execute(QStringLiteral("Insert Into Config (tItem, mConfig) Values ('%1', '%2')")
                      .arg(QLatin1String(kIndexRoomItem))
                      .arg(freeBytes));
}

void forget(const QString& path)
{
    roomRunOutOf().remove(path);
    if (goDB && goDB->Name() == path) goDB->Execute(QStringLiteral("Delete * from Config") + itemCondition());
}

// The message that the indexes could not be built, once nothing holds the window: a box shown
// while a question or job window is open, or while a read is waited for, could not be answered.
void tellFull(const QString& path)
{
    if (!goDB || goDB->Name() != path) return;
    if (QApplication::activeModalWidget() || InEventWait()) {
        QTimer::singleShot(250, qApp, [path] { tellFull(path); });
        return;
    }
    MsgBox(fullText() + QStringLiteral("\r\n") + path + QStringLiteral("\r\n\r\n")
               + Translate(QStringLiteral("Der Katalog wird ohne sie weiter benutzt, manche Ansichten und Importe dauern "
                                          "länger. Sie werden angelegt, wenn er geöffnet wird und auf dem Datenträger "
                                          "mehr Platz frei ist, oder wenn er komprimiert wird.")),
           vbExclamation, kAppTitle);
}

} // namespace

qint64 CatalogueFreeBytes(const QString& path)
{
    if (gFreeBytesHook) return gFreeBytesHook(path);
    return FreeBytesAt(QFileInfo(path).absolutePath());
}

void SetCatalogueFreeBytesHook(std::function<qint64(const QString& path)> hook) { gFreeBytesHook = std::move(hook); }

bool IndexesBeingBuilt()
{
    const std::shared_ptr<Database> building = gBuilding.lock();
    return building && building == goDB && building->Checking();
}

IndexBuild PlanIndexBuild(Database& db, const QString& path, const QStringList& missing,
                          std::function<void(const QString& text)> show)
{
    IndexBuild plan;
    if (missing.isEmpty()) return plan;
    const auto tell = [path, show = std::move(show)](const QString& text) {
        if (show && goDB && goDB->Name() == path) show(text);
    };
    const qint64 free = CatalogueFreeBytes(path);
    const qint64 ranOutAt = remembered(db, path);
    // Not tried again on a disk that has no more room than the last build ran out of: it
    // would hold every write for as long as it took to fill the disk once more.
    if (ranOutAt >= 0 && free >= 0 && free <= ranOutAt + kMoreRoom) {
        plan.checked = [tell](const DbError& damage) {
            tell(damage ? QString()
                        : Translate(QStringLiteral("Die Indizes des Katalogs fehlen: auf dem Datenträger ist zu wenig Platz frei.")));
        };
        return plan;
    }
    auto ranOut = std::make_shared<bool>(false);
    plan.writes.statements = missing;
    const auto views = std::stable_partition(plan.writes.statements.begin(), plan.writes.statements.end(),
                                             [](const QString& statement) { return madeIndex(statement) == QLatin1String(kViewsIndex); });
    const bool viewsWait = views != plan.writes.statements.begin();
    // Said from the start: the check before the build reads the whole file, and the views
    // that need the missing index are slow until it stands.
    auto building = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [tell, path, viewsWait, building] {
        if (!*building && goDB && goDB->Name() == path && goDB->Checking())
            tell(viewsWait ? Translate(QStringLiteral("Der Katalog wird geprüft, danach bekommt er neue Indizes; bis dahin "
                                                      "dauern manche Ansichten länger und Änderungen warten"))
                           : Translate(QStringLiteral("Der Katalog wird geprüft, danach bekommt er neue Indizes; "
                                                      "Änderungen warten so lange")));
    });
    plan.writes.progress = [tell, path, viewsWait, building](int step, int steps) {
        *building = true;
        if (goDB && goDB->Name() == path) gBuilding = goDB;
        const QString part = QStringLiteral("%1/%2").arg(step).arg(steps);
        tell(viewsWait && step == 1
                 ? Translate(QStringLiteral("Neue Indizes werden angelegt (@1); bis dahin dauern manche Ansichten länger "
                                            "und Änderungen warten"),
                             part)
                 : Translate(QStringLiteral("Neue Indizes werden angelegt (@1); Änderungen warten so lange"), part));
    };
    plan.writes.full = [ranOut](const DbError&, int) { *ranOut = true; };
    plan.checked = [tell, ranOut, path, free, noted = ranOutAt >= 0](const DbError& damage) {
        gBuilding.reset();
        if (damage || !*ranOut) {
            tell(QString());
            if (!damage && noted) forget(path);
            return;
        }
        // Said until the catalogue closes; writes go ahead without the missing indexes.
        tell(fullText());
        remember(path, free);
        tellFull(path);
    };
    return plan;
}

} // namespace tv
