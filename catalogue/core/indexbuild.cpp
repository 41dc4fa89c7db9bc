#include "indexbuild.h"

#include "moddatabase.h"
#include "modlang.h"
#include "modmain.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/recordset.h"
#include "platform/gui/eventwait.h"
#include "platform/gui/msgbox.h"
#include "platform/system/files.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// Room to spare beyond the room a build ran out of, and beyond what it needs, before it is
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

// The room the build needs, estimated before it is tried again, for a disk that did not take it
// before: an estimate that fell short would have the build fill the disk once more.

// The bytes one value takes in an index entry, as the engine stores it: in the entry's header
// and in its body.
struct StoredBytes {
    int header = 1;
    qint64 body = 0;
};
qint64 wholeNumberBytes(qint64 n)
{
    if (n == 0 || n == 1) return 0;
    const qint64 m = n < 0 ? -(n + 1) : n;
    if (m < 0x80) return 1;
    if (m < 0x8000) return 2;
    if (m < 0x800000) return 3;
    if (m < 0x80000000LL) return 4;
    if (m < 0x800000000000LL) return 6;
    return 8;
}
StoredBytes storedBytes(const Variant& value)
{
    if (value.isEmptyOrNull()) return {};
    if (value.isString()) {
        const qint64 bytes = value.text().toUtf8().size();
        const qint64 type = bytes * 2 + 13;
        return {type < 0x80 ? 1 : type < 0x4000 ? 2 : 3, bytes};
    }
    const double number = value.toDouble();
    if (number == double(qint64(number))) return {1, wholeNumberBytes(qint64(number))};
    return {1, 8};
}

// The bytes of index entries a page of 1 KiB holds: less what the engine's encryption keeps of
// each page and a page's header, and less a little to spare. The estimate came out 5 to 8 in
// 100 above the pages the build wrote, for each index of a generated catalogue of a million
// files and of 100,000.
constexpr double kEntryBytesPerPage = (1024 - 48 - 8) * 0.95;
// A page in the log: the page and the header of its frame.
constexpr double kLogPageBytes = 1024 + 24;

// The index an index statement makes: its table and columns ("CREATE INDEX IF NOT EXISTS <name>
// ON <table> (<columns>)"); empty for a statement that only drops one.
struct IndexShape {
    QString table;
    QStringList columns;
};
IndexShape indexShape(const QString& statement)
{
    static const QRegularExpression create(QStringLiteral("^CREATE INDEX IF NOT EXISTS \\S+ ON (\\S+) \\(([^)]*)\\)"));
    const QRegularExpressionMatch m = create.match(statement);
    if (!m.hasMatch()) return {};
    QStringList columns;
    for (const QString& column : m.captured(2).split(QLatin1Char(','))) columns << column.trimmed();
    return {m.captured(1), columns};
}

// Rows of a table spread over its keys, its first and last among them, and how many rows it
// has, told from how many of the keys asked for were there: a few hundred reads of a page or
// two each, where counting the rows reads the table.
struct TableSample {
    QStringList columns;
    QList<QList<Variant>> values;
    double rows = 0;
};
TableSample sampleTable(Database& db, const QString& table, const QStringList& columns)
{
    constexpr qint64 kSample = 256;
    TableSample sample;
    sample.columns = columns;
    // Each on its own: the engine reads the one end of the table for either, but the whole
    // table for both together.
    const auto end = [&db, &table](const char* which) {
        qint64 key = -1;
        if (auto rs = db.OpenRecordset(QStringLiteral("Select %1(ID) From ").arg(QLatin1String(which)) + table,
                                       dbOpenSnapshot, dbForwardOnly)) {
            if (!rs->IsEOF() && !rs->Fields(0).Value().isEmptyOrNull()) key = qint64(rs->Fields(0).Value().toDouble());
            rs->Close();
        }
        return key;
    };
    const qint64 low = end("Min");
    const qint64 high = end("Max");
    if (low < 0 || high < low) return sample;
    const qint64 span = high - low + 1;
    const qint64 asked = std::min(span, kSample);
    QStringList keys;
    for (qint64 i = 0; i < asked; ++i) keys << QString::number(low + (asked > 1 ? i * (span - 1) / (asked - 1) : 0));
    if (auto rs = db.OpenRecordset(QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" From ")
                                       + table + QStringLiteral(" Where ID In (") + keys.join(QLatin1Char(',')) + QLatin1Char(')'),
                                   dbOpenSnapshot, dbForwardOnly)) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QList<Variant> row;
            for (int i = 0; i < columns.size(); ++i) row << rs->Fields(i).Value();
            sample.values << row;
        }
        rs->Close();
    }
    sample.rows = double(span) * double(sample.values.size()) / double(asked);
    return sample;
}

// The bytes of the pages each of `statements` adds to the file: the entries of its index (from
// a sample of its table's rows) on pages filled as the engine fills them, and the inner pages
// above them.
QList<qint64> indexBytes(Database& db, const QStringList& statements)
{
    ReadsWhereAsked here;
    QList<IndexShape> shapes;
    QHash<QString, QStringList> columnsOf;   // by table: the columns any of the indexes holds
    for (const QString& statement : statements) {
        shapes << indexShape(statement);
        const IndexShape& shape = shapes.last();
        if (shape.table.isEmpty()) continue;
        QStringList& columns = columnsOf[shape.table];
        for (const QString& column : shape.columns + QStringList{QStringLiteral("ID")})
            if (!columns.contains(column, Qt::CaseInsensitive)) columns << column;
    }
    QHash<QString, TableSample> samples;
    for (auto it = columnsOf.cbegin(); it != columnsOf.cend(); ++it) samples.insert(it.key(), sampleTable(db, it.key(), it.value()));
    QList<qint64> bytes;
    for (const IndexShape& shape : shapes) {
        const TableSample sample = samples.value(shape.table);
        if (sample.values.isEmpty()) {
            bytes << 0;
            continue;
        }
        QList<int> at;
        for (const QString& column : shape.columns + QStringList{QStringLiteral("ID")})
            at << int(sample.columns.indexOf(column));
        double entryBytes = 0;
        for (const QList<Variant>& row : sample.values) {
            int header = 1;
            qint64 body = 0;
            for (const int i : at) {
                const StoredBytes b = storedBytes(row.value(i));
                header += b.header;
                body += b.body;
            }
            const qint64 payload = header + body;
            // The entry's length before it, and its place in the page's list of entries.
            entryBytes += double(payload + (payload < 0x80 ? 1 : 2) + 2);
        }
        const double perPage = kEntryBytesPerPage / (entryBytes / double(sample.values.size()));
        const double leaves = sample.rows / perPage;
        // The inner pages hold an entry for each page below them.
        bytes << qint64((leaves + leaves / perPage + 1) * 1024);
    }
    return bytes;
}

// The free bytes a build of `statements`, in their order, needs on the catalogue's disk. While
// each index is built, the disk holds the indexes built before it, and its own pages in the log
// and, once the log is copied, in the file (each index is committed only when the disk can take
// both): the most of that over the build, and room to spare.
qint64 roomNeeded(Database& db, const QStringList& statements)
{
    qint64 built = 0, most = 0;
    for (const qint64 bytes : indexBytes(db, statements)) {
        most = std::max(most, built + qint64(double(bytes) * kLogPageBytes / 1024) + bytes);
        built += bytes;
    }
    return most + kMoreRoom;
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
    QStringList statements = missing;
    const auto views = std::stable_partition(statements.begin(), statements.end(), [](const QString& statement) {
        return madeIndex(statement) == QLatin1String(kViewsIndex);
    });
    const bool viewsWait = views != statements.begin();
    const qint64 free = CatalogueFreeBytes(path);
    const qint64 ranOutAt = remembered(db, path);
    // Not tried again on a disk that has no more room than the last build ran out of, nor while
    // it has less than the missing indexes need: it would hold every write for as long as it
    // took to fill the disk once more. A catalogue that never ran out tries: the indexes that
    // fit are built, the one the views need most first.
    if (ranOutAt >= 0 && free >= 0 && (free <= ranOutAt + kMoreRoom || free < roomNeeded(db, statements))) {
        plan.checked = [tell](const DbError& damage) {
            tell(damage ? QString()
                        : Translate(QStringLiteral("Die Indizes des Katalogs fehlen: auf dem Datenträger ist zu wenig Platz frei.")));
        };
        return plan;
    }
    auto ranOut = std::make_shared<bool>(false);
    plan.writes.statements = statements;
    // Asked on the thread that writes, before each index is committed.
    plan.writes.freeBytes = [path, hook = gFreeBytesHook] {
        return hook ? hook(path) : FreeBytesAt(QFileInfo(path).absolutePath());
    };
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
        // Said until the catalogue closes; writes go ahead without the missing indexes. The
        // message waits for the event loop: a catalogue that got its indexes before it opened
        // is told so once its window can be answered.
        tell(fullText());
        remember(path, free);
        QTimer::singleShot(0, qApp, [path] { tellFull(path); });
    };
    return plan;
}

} // namespace tv
