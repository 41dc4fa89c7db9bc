#include "olderwindow.h"

#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/reports/simplereport.h"
#include "catalogue/tree/modsqltree.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/filecheck.h"
#include "platform/db/jetsql.h"
#include "platform/db/keyedrows.h"
#include "platform/db/keyselect.h"
#include "platform/db/nullkeys.h"
#include "platform/db/recordset.h"
#include "platform/gui/eventwait.h"
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

using namespace tv;

namespace {

// Files of the small catalogue, and more whose names tie with theirs, some with a category:
//   6 boulder.atr  category 2 (the same name as 1 BOULDER.ATR, in the catalogue's collation)
//   7 AAA.XEX      no category
//   8 ZORK.ATR     category 1
class ViewsWithoutTheirIndex : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        for (const char* sql : {"INSERT INTO MainFiles (tFile, tPath, iFileType, lSize, Category_ID) VALUES ('boulder.atr', '/b/boulder.atr', 1, 10, 2)",
                                "INSERT INTO MainFiles (tFile, tPath, iFileType, lSize) VALUES ('AAA.XEX', '/a/AAA.XEX', 11, 20)",
                                "INSERT INTO MainFiles (tFile, tPath, iFileType, lSize, Category_ID) VALUES ('ZORK.ATR', '/z/ZORK.ATR', 1, 30, 1)"})
            ASSERT_FALSE(goDB->Execute(QString::fromUtf8(sql))) << sql;
    }
    // How the engine reads a query, a step a line.
    QString plan(const QString& sqliteText) const
    {
        auto rs = goDB->OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sqliteText);
        if (!rs) return goDB->LastError().description;
        QStringList steps;
        for (; !rs->IsEOF(); rs->MoveNext()) steps << rs->Fields(3).Value().text();
        return steps.join(QLatin1Char('\n'));
    }
    // The categories list's first level as the list reads it, by file name.
    static QString categorized(const QStringList& missing)
    {
        ViewRequest r;
        r.ViewMode = kViewCategories;
        r.MissingIndexes = missing;
        return TranslateJetSql(MakeSQLParamQuery(BuildViewSql(r).ListLevels[0], -1, FileNameField(2), true)).sql;
    }
    static QString keysOf(const QString& sqliteText)
    {
        return QStringLiteral("SELECT ID FROM (") + KeysOnlySelect(sqliteText) + QLatin1Char(')');
    }
};

} // namespace

// Without the index of the names with their categories, the categories list reads its keys (by
// name, equal names by ID) through the name index and the category index alone, never a file's
// row; the rows of a screen are read by their keys without gathering every file with a
// category. With the index, or without the category index as well, the list reads as before.
TEST_F(ViewsWithoutTheirIndex, CategoriesListReadsNoFileRowForItsKeys)
{
    const QString withIndex = categorized({});
    const std::vector<int> byName{1, 6, 2, 8};  // BOULDER.ATR, boulder.atr, IT'S.XEX, ZORK.ATR
    EXPECT_EQ(ids(keysOf(withIndex)), byName);

    ASSERT_FALSE(goDB->Execute(QStringLiteral("DROP INDEX MainFiles_C9")));
    const QStringList missing = AbsentIndexes(*goDB, ViewIndexes());
    EXPECT_EQ(missing, QStringList{QStringLiteral("MainFiles_C9")});
    const QString without = categorized(missing);
    EXPECT_EQ(ids(keysOf(without)), byName);
    const QString keySteps = plan(keysOf(without));
    for (const QString& step : keySteps.split(QLatin1Char('\n'))) {
        if (step.contains(QStringLiteral("MainFiles"))) {
            EXPECT_TRUE(step.contains(QStringLiteral("COVERING INDEX"))) << keySteps.toStdString();
        }
    }

    const QString screen = QStringLiteral("SELECT * FROM (") + WithoutFinalOrderBy(without) + QStringLiteral(") WHERE ID IN (8, 3, 6, 7)");
    std::vector<int> rows = ids(screen);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{6, 8}));
    const QString rowSteps = plan(screen);
    EXPECT_FALSE(rowSteps.contains(QStringLiteral("SCAN"))) << rowSteps.toStdString();

    // Sorted by another column, the list keeps its files.
    ViewRequest r;
    r.ViewMode = kViewCategories;
    r.MissingIndexes = missing;
    EXPECT_EQ(ids(MakeSQLParamQuery(BuildViewSql(r).ListLevels[0], -1, FileNameField(2) + 1, false)), (std::vector<int>{1, 2, 8, 6}));

    EXPECT_EQ(categorized({QStringLiteral("MainFiles_C9"), QStringLiteral("MainFiles_C2")}), withIndex);
}

// Without the index of the history's files, the rows of a screen of the history's list of
// every start are picked while History is read, and only their files looked up (not the file
// of every start, to keep the few asked for); the list's starts, their keys and order stay.
TEST_F(ViewsWithoutTheirIndex, HistoryListLooksUpTheFilesOfAScreenOnly)
{
    ViewRequest r;
    r.ViewMode = kViewHistory;
    const auto level = [&r] { return TranslateJetSql(BuildViewSql(r).ListLevels[0]).sql; };
    const QString withIndex = level();
    const std::vector<int> starts = ids(withIndex);
    EXPECT_EQ(starts, (std::vector<int>{2, 1, 1}));  // by the last start, downwards; 1 twice

    for (const char* index : {"History_C2", "MainFiles_C5"})
        ASSERT_FALSE(goDB->Execute(QStringLiteral("DROP INDEX ") + QLatin1String(index)));
    r.MissingIndexes = AbsentIndexes(*goDB, ViewIndexes());
    EXPECT_EQ(r.MissingIndexes, QStringList{QStringLiteral("History_C2")});
    const QString without = level();
    EXPECT_EQ(ids(without), starts);
    // A screen's keys, in as many places as the list asks for them at once.
    QStringList keys{QStringLiteral("2"), QStringLiteral("3")};
    while (keys.size() < 128) keys << QString::number(1000 + keys.size());
    const QString screen = QStringLiteral("SELECT * FROM (") + WithoutFinalOrderBy(without) + QStringLiteral(") WHERE ID IN (")
                           + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    EXPECT_EQ(ids(screen), (std::vector<int>{2}));
    const QStringList steps = plan(screen).split(QLatin1Char('\n'));
    const auto step = [&steps](const char* text) {
        for (qsizetype at = 0; at < steps.size(); ++at)
            if (steps[at].contains(QLatin1String(text))) return at;
        return qsizetype(-1);
    };
    ASSERT_GE(step("TABLE MainFiles AS F"), 0) << steps.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(step("LIST SUBQUERY"), 0);
    EXPECT_LT(step("LIST SUBQUERY"), step("TABLE MainFiles AS F")) << steps.join(QLatin1Char('\n')).toStdString();
}

namespace {

// The main window, reading by key on its second connection as the program reads a large
// catalogue, over a catalogue of 300 files written before the indexes of kAddedIndexes, checked
// beside the window as a large one. Its names tie in pairs that differ in case; four files in
// five have one of three categories; every seventh was started once, each at another time.
// The files without a category are read whole after a few files, as a large list reads them.
class OlderCatalogueViews : public OlderCatalogueWindowTest {
protected:
    void SetUp() override
    {
        OlderCatalogueWindowTest::SetUp();
        MakeOlderCatalogue([](Database& db) {
            for (int i = 0; i < 300; ++i) {
                const QString name = (i < 150 ? QStringLiteral("game%1.atr") : QStringLiteral("GAME%1.ATR")).arg((i * 37) % 150);
                const QString category = i % 5 ? QString::number(i % 3 + 1) : QStringLiteral("Null");
                const QString started = i % 7 ? QStringLiteral("Null") : QString::number(45000 + (i * 13 % 300) / 10.0);
                ASSERT_FALSE(db.Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath, iFileType, lSize, Category_ID, tsLastStarted) "
                                                       "Values ('%1', '/p/%2/%1', 1, %3, %4, %5)")
                                            .arg(name).arg(i).arg((i * 7919) % 1000).arg(category, started)));
                if (i % 7 == 0) {
                    ASSERT_FALSE(db.Execute(QStringLiteral("Insert Into History (MainFiles_ID, tsStarted) Values (%1, %2)").arg(i + 1).arg(started)));
                }
            }
        });
        SetMsgBoxHook([](const QString&, int, const QString&) { return vbOK; });
        SetKeyedRowsThreshold(0);
        SetNullKeysSeeksBeforeWhole(16);
    }
    void TearDown() override
    {
        released = true;
        window.reset();
        CloseDB();
        Database::SetOpenReadOnly(false);
        SetKeyedRowsThreshold(kKeyedRowsDefault);
        SetNullKeysSeeksBeforeWhole(0);
        SetMsgBoxHook(nullptr);
        QCoreApplication::sendPostedEvents();
        OlderCatalogueWindowTest::TearDown();
    }
    // The files the categories view lists under its root, by name as it opens and sorted by
    // size downwards, and the starts the history view lists, each file as "ID name".
    std::vector<QStringList> views()
    {
        SimpleReport* list = window->lstMain()->SimpleReport_();
        const auto shown = [list] {
            QStringList rows;
            for (int32_t row = 0; row < list->ItemCount(); ++row)
                rows << list->FieldValue(Variant(QStringLiteral("ID")), row).text() + QLatin1Char(' ')
                            + list->FieldValue(Variant(QStringLiteral("Datei")), row).text();
            return rows;
        };
        window->BuildView(kViewCategories);
        std::vector<QStringList> lists{shown()};
        const auto size = list->grid()->Columns()->Item(Variant(QStringLiteral("Größe")));
        if (!size) return {{QStringLiteral("no size column")}};
        list->Resort(int16_t(size->Index()), false);
        lists.push_back(shown());
        window->BuildView(kViewHistory);
        lists.push_back(shown());
        window->BuildView(kViewCategories);
        return lists;
    }
    bool readsTheNamesIndex() const
    {
        return !window->lstMain()->levels()->LevelSource(1).contains(QStringLiteral("tv_notnull"));
    }

};

} // namespace

// The categories view shows the same files in the same order, by name and by size, and the
// history view the same starts, on the older catalogue opened for reading only, while its
// indexes are built, and once they are built; a view read after the build reads the new index.
TEST_F(OlderCatalogueViews, ViewsListTheSameFilesWithAndWithoutTheirIndexes)
{
    Database::SetOpenReadOnly(true);
    window = std::make_unique<frmMain>();
    window->show();
    ASSERT_TRUE(serveUntil([this] { return goDB && goDB->Name() == path; }));
    goDB->WaitForCheck();
    const auto readOnly = views();
    EXPECT_FALSE(readsTheNamesIndex());
    ASSERT_EQ(readOnly.size(), 3u);
    EXPECT_EQ(readOnly[0].size(), 240);
    EXPECT_EQ(readOnly[2].size(), 43);

    Database::SetOpenReadOnly(false);
    // Opened afresh, from another catalogue.
    window->OpenDatabaseFile(CreateDBFile(dir.filePath(QStringLiteral("empty.MDB"))));
    window->OpenDatabaseFile(path);
    ASSERT_TRUE(serveUntil([this] { return held.load(); }));
    ASSERT_TRUE(goDB && goDB->Name() == path);
    EXPECT_EQ(views(), readOnly);
    EXPECT_FALSE(readsTheNamesIndex());
    EXPECT_TRUE(goDB->Checking());

    released = true;
    goDB->WaitForCheck();
    ASSERT_TRUE(AbsentIndexes(*goDB, ViewIndexes()).isEmpty());
    EXPECT_EQ(views(), readOnly);
    EXPECT_TRUE(readsTheNamesIndex());
}
