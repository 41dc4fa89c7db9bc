/*
 * Exercises the Database API against real encrypted files: creating and opening with keys, keeping
 * a file unwritten, moving through and counting recordsets, field names and types, query
 * definitions with parameters, adding and editing rows, finding with Jet criteria, error
 * reporting, compaction and a second connection on the same file. The TEST_P cases run on
 * DbFixture, whose addFiles leaves the four Files rows the counts below expect; the others build
 * their own file in a QTemporaryDir. A DbError tests true when a call failed, so ASSERT_FALSE on a
 * call means it succeeded.
 */
#include "dbfixture.h"

#include <QFile>
#include <chrono>
#include <thread>

using namespace tv;

namespace {

// A closed file "a.MDB" in `dir`, encrypted with `key`, with the one table `createTable` makes.
QString fileWithTable(const QTemporaryDir& dir, const QByteArray& key, const char* createTable)
{
    // The name is fixed, so a directory holds one such file; a second call in the same directory
    // would meet dbErrDatabaseExists.
    const QString path = dir.filePath(QStringLiteral("a.MDB"));
    DbError e;
    auto db = Database::Create(path, key, &e);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(db) << e.description.toStdString();
    if (db) {
        EXPECT_FALSE(db->Execute(QString::fromUtf8(createTable)));
    }
    // The path comes back even when Create failed, so the caller's Open reports the failure.
    return path;
}

} // namespace

TEST(DatabaseOpen, KeysExistingNamesAndMissingFiles)
{
    QTemporaryDir dir;
    const QString path = fileWithTable(dir, "secret", "CREATE TABLE T (ID INTEGER PRIMARY KEY)");
    DbError e;
    // Create refuses a path that exists instead of overwriting it.
    EXPECT_FALSE(Database::Create(path, "secret", &e));
    EXPECT_EQ(e.number, dbErrDatabaseExists);

    // A wrong key and no key at all give the same error, so the two are not told apart.
    EXPECT_FALSE(Database::Open(path, "wrong", &e));
    EXPECT_EQ(e.number, dbErrNeedsPassword);
    EXPECT_FALSE(Database::Open(path, QByteArray(), &e));
    EXPECT_EQ(e.number, dbErrNeedsPassword);
    EXPECT_TRUE(Database::Open(path, "secret", &e));
    // A success clears `e`, so no error from the calls before lingers in it.
    EXPECT_FALSE(e);

    // A missing file is reported as such, and opening it does not create it.
    EXPECT_FALSE(Database::Open(dir.filePath(QStringLiteral("none.MDB")), "secret", &e));
    EXPECT_EQ(e.number, dbErrFileNotFound);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.MDB"))));
}

// A file kept unwritten takes no write, also none prepared and run before (the import's
// statements are), none in a transaction, and gets no log copied into it when it closes;
// temporary tables still work and reading goes on.
TEST(DatabaseUnwritten, KeptUnwrittenTakesNoWriteOfAnyKind)
{
    QTemporaryDir dir;
    const QString path = fileWithTable(dir, "k", "CREATE TABLE T (ID INTEGER PRIMARY KEY, tName TEXT)");
    DbError e;
    auto db = Database::Open(path, "k", &e);
    ASSERT_TRUE(db);
    ASSERT_FALSE(db->CheckBeforeWriting());
    ASSERT_FALSE(db->StartWriting());
    const QString insert = QStringLiteral("INSERT INTO T (tName) VALUES ('a')");
    // This text runs once here while writing is allowed, so the refusal below is of a statement
    // already run before.
    ASSERT_FALSE(db->Execute(insert));
    // A row the log holds, which must not reach the file.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    db->KeepUnwritten();
    EXPECT_TRUE(db->IsReadOnly());
    // The same insert that succeeded above is refused now.
    EXPECT_EQ(db->Execute(insert).number, int(dbErrNotUpdatable));
    EXPECT_EQ(db->Execute(QStringLiteral("UPDATE T SET tName='b'")).number, int(dbErrNotUpdatable));
    // Switching the journal mode away from the log would write the log into the file, so it is
    // refused as a write.
    EXPECT_EQ(db->Execute(QStringLiteral("PRAGMA journal_mode=DELETE")).number, int(dbErrNotUpdatable));
    // Temporary tables live outside the file, so they stay usable.
    EXPECT_FALSE(db->Execute(QStringLiteral("CREATE TEMP TABLE Scratch (x)")));
    EXPECT_FALSE(db->Execute(QStringLiteral("INSERT INTO Scratch VALUES (1)")));
    ASSERT_FALSE(db->BeginTrans());
    // BeginTrans succeeds, but the delete inside it fails and the commit reports the refusal.
    EXPECT_TRUE(db->Execute(QStringLiteral("DELETE FROM T")));
    EXPECT_EQ(db->CommitTrans().number, int(dbErrNotUpdatable));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT count(*) FROM T"));
    ASSERT_TRUE(rs);
    // The row inserted before KeepUnwritten is still read, from the log, though the file never got
    // it.
    EXPECT_EQ(rs->Fields(0).Value().toLong(), 1);
    rs->Close();
    db->Close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == before) << "the log was copied into the file";
    // The log stays beside the file after Close and still holds that row.
    EXPECT_GT(QFile(path + QStringLiteral("-wal")).size(), 0);
}

TEST_P(DbFixture, MovingCountingAndPositions)
{
    addFiles();
    // Ordered by ID, position n holds ID n+1: position 2 below gives ID 3.
    auto rs = db->OpenRecordset(QStringLiteral("Select * From Files order by ID"), dbOpenSnapshot);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_FALSE(rs->IsBOF());
    // Positions are zero-based.
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    EXPECT_EQ(rs->Fields("tfile").Value(), Variant("Boulder.ATR"));
    EXPECT_FALSE(rs->MoveLast());
    EXPECT_EQ(rs->Fields(0).Value(), Variant(int32_t(4)));
    EXPECT_TRUE(rs->Fields("lSize").Value().isNull());
    EXPECT_FALSE(rs->MoveNext());
    EXPECT_TRUE(rs->IsEOF());
    // Past EOF a move fails; reading a field there gives an empty value and sets LastError instead
    // of failing the call.
    EXPECT_EQ(rs->MoveNext().number, dbErrNoCurrentRecord);
    EXPECT_TRUE(rs->Fields("tFile").Value().isEmpty());
    EXPECT_EQ(rs->LastError().number, dbErrNoCurrentRecord);
    EXPECT_FALSE(rs->SetAbsolutePosition(2));
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 3);
    // Positions run from 0 to RecordCount-1, so 4 is out of range for four rows.
    EXPECT_EQ(rs->SetAbsolutePosition(4).number, dbErrInvalidArgument);
    EXPECT_FALSE(rs->MoveFirst());
    // Moving back from the first row succeeds but lands on BOF, where the position reads -1.
    EXPECT_FALSE(rs->MovePrevious());
    EXPECT_TRUE(rs->IsBOF());
    EXPECT_EQ(rs->AbsolutePosition(), -1);

    auto empty = db->OpenRecordset(QStringLiteral("Select * From Files where ID=99"));
    ASSERT_TRUE(empty);
    // A result without rows is at BOF and EOF at once.
    EXPECT_TRUE(empty->IsBOF() && empty->IsEOF());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(empty->MoveFirst().number, dbErrNoCurrentRecord);
}

TEST_P(DbFixture, FieldTypesSizesAndNames)
{
    addFiles();
    auto rs = db->OpenRecordset(QStringLiteral(
        "Select F.ID, tFile, iType, lSize, tsCreated, mMemo, ucase(tFile), clng(tsCreated), C.ID, 1.5"
        " From Files as F Left Join Category as C on F.Category_ID = C.ID order by F.ID"));
    ASSERT_TRUE(rs) << db->LastError().description.toStdString();
    struct Case { int index; const char* name; int type; int size; };
    // Expression columns are named Expr100n with n their ordinal (ucase at index 6 is Expr1006); a
    // memo reports size 0 and the literal 1.5 comes back as a double.
    const Case cases[] = {
        {0, "ID", dbLong, 4},          {1, "tFile", dbText, 255},  {2, "iType", dbInteger, 2},
        {3, "lSize", dbLong, 4},       {4, "tsCreated", dbDate, 8}, {5, "mMemo", dbMemo, 0},
        {6, "Expr1006", dbText, 255},  {7, "Expr1007", dbLong, 4}, {8, "Category.ID", dbLong, 4},
        {9, "Expr1009", dbDouble, 8},
    };
    ASSERT_EQ(rs->FieldCount(), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field& f = rs->Fields(c.index);
        EXPECT_EQ(f.Name(), QString::fromUtf8(c.name));
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.Size(), c.size);
        EXPECT_EQ(f.OrdinalPosition(), c.index);
    }
    EXPECT_EQ(rs->Fields("iType").Value(), Variant(int16_t(1)));
    EXPECT_EQ(rs->Fields("tsCreated").Value(), Variant::fromDate(45000.25));
    EXPECT_EQ(rs->Fields("Expr1006").Value(), Variant("BOULDER.ATR"));

    // An unknown name does not throw; the recordset's LastError tells of it.
    rs->Fields("nothing");
    EXPECT_EQ(rs->LastError().number, dbErrItemNotFound);
}

TEST_P(DbFixture, GetRowsGivesFieldRowWindowsAndMovesOn)
{
    addFiles();
    auto rs = db->OpenRecordset(QStringLiteral("Select ID, tFile From Files order by ID"));
    ASSERT_TRUE(rs);
    // The array is indexed (field, row): two fields give ubound(1)=1, three rows ubound(2)=2, and
    // at(1, 2) is tFile of the third row; the cursor moves past the rows given.
    VariantArray a = rs->GetRows(3);
    ASSERT_EQ(a.dims(), 2);
    EXPECT_EQ(a.ubound(1), 1);
    EXPECT_EQ(a.ubound(2), 2);
    EXPECT_EQ(a.at(1, 2), Variant("Zork.ATR"));
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    // Three asked, one left: ubound(2) is 0 and the cursor reaches EOF.
    a = rs->GetRows(3);
    EXPECT_EQ(a.ubound(2), 0);
    EXPECT_EQ(a.at(0, 0), Variant(int32_t(4)));
    EXPECT_TRUE(rs->IsEOF());
    // At EOF no array is allocated at all.
    EXPECT_FALSE(rs->GetRows(3).isAllocated());
}

TEST_P(DbFixture, QueryDefParametersByNameAndPositionBindNumberLikeTexts)
{
    addFiles();
    auto q = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS XXX VALUE; Select tFile From Files where clng(cDate(tsCreated)) = XXX"));
    ASSERT_TRUE(q);
    ASSERT_EQ(q->ParameterCount(), 1);
    // Names match regardless of case; a text that reads as a number binds as a number, so it
    // compares equal to clng's result.
    q->Parameters("xxx").Value = Variant("45002");   // the tree hands its keys over as texts
    auto rs = q->OpenRecordset(dbOpenSnapshot);
    ASSERT_TRUE(rs) << q->LastError().description.toStdString();
    ASSERT_EQ(rs->RecordCount(), 2);   // 45001.75 rounds up to 45002: clng is no calendar day

    // Parameters can also be set by position.
    q->Parameters(0).Value = Variant(int32_t(45000));
    rs = q->OpenRecordset();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields(0).Value(), Variant("Boulder.ATR"));

    // An unknown parameter name sets LastError instead of failing the call.
    q->Parameters("YYY");
    EXPECT_EQ(q->LastError().number, dbErrItemNotFound);

    auto byDay = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS XXX VALUE; Select tFile From Files where int(tsCreated) = XXX order by 1"));
    ASSERT_TRUE(byDay);
    byDay->Parameters("XXX").Value = Variant("45001");
    rs = byDay->OpenRecordset();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields(0).Value(), Variant("river.xex"));

    // A parameter declared as text keeps a number-like text as it is.
    auto insert = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS pMemo Text, pSize Long; Insert Into Files (mMemo, lSize) Values (pMemo, pSize)"));
    ASSERT_TRUE(insert);
    // The Text parameter keeps "1.10" as text, while the Long one turns "720" into the number the
    // select below compares with.
    insert->Parameters("pMemo").Value = Variant("1.10");
    insert->Parameters("pSize").Value = Variant("720");
    ASSERT_FALSE(insert->Execute());
    rs = db->OpenRecordset(QStringLiteral("Select mMemo From Files where lSize = 720"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields(0).Value(), Variant("1.10"));

    // Only the text a number prints as binds as a number: "007" stays a text and finds its file.
    exec("Insert Into Files (ID, tFile) Values (9, '007')");
    auto byName = db->CreateQueryDef(QString(), QStringLiteral("PARAMETERS XXX VALUE; Select ID From Files where tFile = XXX"));
    ASSERT_TRUE(byName);
    byName->Parameters("XXX").Value = Variant("007");
    rs = byName->OpenRecordset();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
}

// A lookup's first number: the first row's, none without a row, and rows of the connection's
// own open transaction count (an import looks up the rows of its open batch).
TEST_P(DbFixture, QueryDefReadsTheFirstNumberOfItsOwnTransaction)
{
    addFiles();
    // Ordered by ID descending, the first number is the highest matching ID: 3 here, then 7 once
    // the transaction adds a row.
    auto q = db->CreateQueryDef(QString(), QStringLiteral("PARAMETERS pFile Text; Select ID From Files where tFile = pFile order by ID desc"));
    ASSERT_TRUE(q);
    std::optional<qint64> id;
    q->Parameters(0).Value = Variant("zork.atr");  // the text order ignores case
    ASSERT_FALSE(q->ReadFirstNumber(&id));
    EXPECT_EQ(id, 3);
    q->Parameters(0).Value = Variant("missing.atr");
    ASSERT_FALSE(q->ReadFirstNumber(&id));
    // With no row the optional is emptied, not set to zero.
    EXPECT_FALSE(id);

    // A transaction begun through raw SQL is ended by CommitTrans.
    ASSERT_FALSE(db->Execute(QStringLiteral("BEGIN IMMEDIATE")));
    exec("INSERT INTO Files (ID, tFile) VALUES (7, 'Zork.ATR')");
    q->Parameters(0).Value = Variant("Zork.ATR");
    ASSERT_FALSE(q->ReadFirstNumber(&id));
    EXPECT_EQ(id, 7);
    ASSERT_FALSE(db->CommitTrans());

    // A table the catalogue lacks is met when the statement runs.
    auto bad = db->CreateQueryDef(QString(), QStringLiteral("Select ID From NoSuchTable"));
    ASSERT_TRUE(bad);
    // Set beforehand so the failure is seen to empty it.
    id = 1;
    EXPECT_TRUE(bad->ReadFirstNumber(&id));
    EXPECT_FALSE(id);
    db->Close();
    // A query definition outlives its database's Close and then reports dbErrObjectClosed.
    EXPECT_EQ(q->ReadFirstNumber(&id).number, dbErrObjectClosed);
}

TEST_P(DbFixture, AddNewEditUpdateWriteThroughAndAppendOnlyReadsNothing)
{
    addFiles();
    // Append-only reads no rows, only the fields to fill.
    auto add = db->OpenRecordset(QStringLiteral("Select * From Files"), dbOpenDynaset, dbAppendOnly);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->RecordCount(), 0);
    // A value set without AddNew or Edit first is refused.
    EXPECT_EQ(add->Fields("tFile").SetValue(Variant("x")).number, dbErrUpdateWithoutEdit);
    ASSERT_FALSE(add->AddNew());
    ASSERT_FALSE(add->Fields("tFile").SetValue(Variant("New.ATR")));
    ASSERT_FALSE(add->Fields("tsCreated").SetValue(Variant::fromDate(45100.5)));
    ASSERT_FALSE(add->Fields("mMemo").SetValue(Variant("1.10")));
    ASSERT_FALSE(add->Update());
    // The first Update ended the new row, so a second has nothing to write.
    EXPECT_EQ(add->Update().number, dbErrUpdateWithoutEdit);

    // 'NEW.atr' finds 'New.ATR': the text compare ignores case.
    auto rs = db->OpenRecordset(QStringLiteral("Select * From Files where tFile='NEW.atr'"));
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    // The new row gets the next key after the four existing ones.
    EXPECT_EQ(rs->Fields("ID").Value(), Variant(int32_t(5)));
    EXPECT_EQ(rs->Fields("mMemo").Value(), Variant("1.10"));
    EXPECT_EQ(rs->Fields("tsCreated").Value(), Variant::fromDate(45100.5));
    ASSERT_FALSE(rs->Edit());
    ASSERT_FALSE(rs->Fields("lSize").SetValue(Variant(int32_t(720))));
    // The new value is seen at once, after Update, and after Requery has read the row again from
    // the file.
    EXPECT_EQ(rs->Fields("lSize").Value(), Variant(int32_t(720)));
    ASSERT_FALSE(rs->Update());
    EXPECT_EQ(rs->Fields("lSize").Value(), Variant(int32_t(720)));
    ASSERT_FALSE(rs->Requery());
    EXPECT_EQ(rs->Fields("lSize").Value(), Variant(int32_t(720)));
    // A row deleted since it was read cannot be updated: no silent success.
    exec("Delete * from Files where ID=5");
    ASSERT_FALSE(rs->Edit());
    ASSERT_FALSE(rs->Fields("lSize").SetValue(Variant(int32_t(1))));
    // The update finds no row to change and says so; CancelUpdate then drops the pending edit
    // without error.
    EXPECT_EQ(rs->Update().number, dbErrRecordDeleted);
    EXPECT_FALSE(rs->CancelUpdate());

    auto snap = db->OpenRecordset(QStringLiteral("Select * From Files"), dbOpenSnapshot);
    ASSERT_TRUE(snap);
    // Snapshots take no edits at all.
    EXPECT_EQ(snap->Edit().number, dbErrNotUpdatable);
    auto expr = db->OpenRecordset(QStringLiteral("Select ID, ucase(tFile) From Files"));
    ASSERT_TRUE(expr);
    // A dynaset with a computed column can be edited, but that column refuses a value.
    ASSERT_FALSE(expr->Edit());
    EXPECT_EQ(expr->Fields(1).SetValue(Variant("X")).number, dbErrNotUpdatable);
    EXPECT_FALSE(expr->CancelUpdate());
}

TEST_P(DbFixture, FindWithJetCriteria)
{
    addFiles();
    auto rs = db->OpenRecordset(QStringLiteral("Select ID, tFile as [Datei], lSize From Files order by ID"));
    ASSERT_TRUE(rs);
    // Criteria may use a column's alias and Jet's '*' wildcard.
    ASSERT_FALSE(rs->FindFirst(QStringLiteral("[Datei] like '*.atr'")));
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    ASSERT_FALSE(rs->FindNext(QStringLiteral("[Datei] like '*.atr'")));
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    // A further search that finds nothing sets NoMatch and leaves the cursor where it was.
    ASSERT_FALSE(rs->FindNext(QStringLiteral("[Datei] like '*.atr'")));
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    // Double-quoted text works in criteria, compared without regard to case.
    ASSERT_FALSE(rs->FindFirst(QStringLiteral("lSize > 9000 and Datei = \"ZORK.atr\"")));
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    // FindLast searches from the end, so it stops at the last row matching.
    ASSERT_FALSE(rs->FindLast(QStringLiteral("isNull(lSize) or ID = 1")));
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    // An unknown field in the criteria fails the search.
    EXPECT_TRUE(rs->FindFirst(QStringLiteral("nosuchfield = 1")));
    ASSERT_FALSE(rs->Requery());
    // After Requery the searches work on the fresh rows.
    ASSERT_FALSE(rs->FindFirst(QStringLiteral("ID = 2")));
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_P(DbFixture, ExecuteReportsErrorsAndClosingClosesChildren)
{
    addFiles();
    ASSERT_FALSE(db->Execute(QStringLiteral("Delete * from Files where ID=4")));
    // RecordsAffected counts the rows of the last Execute.
    EXPECT_EQ(db->RecordsAffected(), 1);
    const DbError e = db->Execute(QStringLiteral("Update NoTable Set x=1"));
    EXPECT_TRUE(e);
    EXPECT_TRUE(e.description.contains(QLatin1String("NoTable")));
    // The unclosed quote is reported as a syntax error.
    EXPECT_FALSE(db->OpenRecordset(QStringLiteral("Select * From Files where tFile='x")));
    EXPECT_EQ(db->LastError().number, dbErrSyntax);
    // A second statement is refused, not silently left out; a closing ";" is fine.
    EXPECT_EQ(db->Execute(QStringLiteral("Delete * from Files where ID=1; Delete * from Files where ID=2")).number,
              dbErrTextAfterEnd);
    // Blanks around the closing ";" are accepted too.
    ASSERT_FALSE(db->Execute(QStringLiteral("Delete * from Files where ID=3 ; ")));
    auto left = db->OpenRecordset(QStringLiteral("Select ID From Files order by ID"));
    ASSERT_TRUE(left);
    // IDs 4 and 3 were deleted and the two-statement text deleted nothing, so 1 and 2 remain.
    EXPECT_EQ(left->RecordCount(), 2);

    auto rs = db->OpenRecordset(QStringLiteral("Select * From Files"));
    auto q = db->CreateQueryDef(QString(), QStringLiteral("Select * From Files"));
    ASSERT_TRUE(rs && q);
    // Closing the database closes the recordsets and query definitions made from it; they then
    // report dbErrObjectClosed.
    db->Close();
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(rs->MoveFirst().number, dbErrObjectClosed);
    EXPECT_FALSE(q->OpenRecordset());
    EXPECT_EQ(q->LastError().number, dbErrObjectClosed);
    EXPECT_EQ(db->Execute(QStringLiteral("Delete * from Files")).number, dbErrObjectClosed);
}

TEST(DatabaseCompact, CopiesContentWithTheSameKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.MDB"));
    const QString target = dir.filePath(QStringLiteral("c.MDR"));
    DbError e;
    {
        auto db = Database::Create(path, "pw", &e);
        ASSERT_TRUE(db);
        ASSERT_FALSE(db->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, t VARCHAR(255) COLLATE TVTEXT)")));
        // The index uses the TVTEXT column, so the copy must keep its collation for the lookup
        // below.
        ASSERT_FALSE(db->Execute(QStringLiteral("CREATE INDEX T_C1 ON T (t)")));
        ASSERT_FALSE(db->Execute(QStringLiteral("INSERT INTO T VALUES (1, 'Ärger')")));
    }
    // Compaction writes the copy to a new path with the same key.
    e = Database::Compact(path, target, "pw");
    ASSERT_FALSE(e) << e.description.toStdString();
    // No log is left beside the source afterwards.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    // The copy refuses an empty key like the source.
    EXPECT_FALSE(Database::Open(target, QByteArray(), &e));
    auto db = Database::Open(target, "pw", &e);
    ASSERT_TRUE(db);
    // 'ärger' finds 'Ärger' through the TVTEXT collation the copy kept.
    auto rs = db->OpenRecordset(QStringLiteral("Select * From T where t = 'ärger'"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
}

// Two copies of the program on one catalogue: while one writes, the other waits for the write
// to end instead of failing at once with "database is locked".
TEST_P(DbFixture, ASecondConnectionWaitsForAnotherWrite)
{
    tv::DbError e;
    auto other = tv::Database::Open(path, "k", &e);
    ASSERT_TRUE(other) << e.description.toStdString();
    // BEGIN IMMEDIATE takes the write lock on the other connection at once.
    ASSERT_FALSE(other->Execute(QStringLiteral("BEGIN IMMEDIATE")));
    // The other copy ends its write a moment later, on its own thread.
    std::thread commit([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(other->Execute(QStringLiteral("COMMIT")));
    });
    // This insert has to wait until the other connection commits about 300 ms later, instead of
    // failing at once.
    e = db->Execute(QStringLiteral("INSERT INTO Category VALUES (7, 'Demos')"));
    // Joined before checking, so the commit in the thread is over and its own expectation has run.
    commit.join();
    EXPECT_FALSE(e) << e.description.toStdString();
    other->Close();
}
