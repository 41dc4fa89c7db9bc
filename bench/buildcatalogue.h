#pragma once

// A catalogue of generated files for the benchmarks that open one as the program does: made
// through the program's own CreateCatalogue, filled with BenchFileGenerator's rows, one start
// in the history for each started file, in one transaction, and kept under its name only once
// complete.

#include "benchcatalogue.h"
#include "catalogue/core/moddatabase.h"
#include "platform/db/querydef.h"

#include <QFile>

// Builds `path` with `files` files and `categories` categories. Without `addedIndexes` it is a
// catalogue as written before kAddedIndexes: those indexes are dropped while it is empty. Empty
// text on success, else what failed.
inline QString BuildBenchCatalogue(const QString& path, int files, int categories, bool addedIndexes = true)
{
    using namespace tv;
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    DbError e;
    auto db = CreateCatalogue(part, kProgramKey, &e);
    if (!db) return QStringLiteral("create: ") + e.description;
    const auto failed = [&db](const char* what, const DbError& error) {
        db->Close();
        return QString::fromLatin1(what) + QStringLiteral(": ") + error.description;
    };
    if (!addedIndexes)
        for (const char* sql : kAddedIndexes)
            if (DbError error = db->Execute(QStringLiteral("DROP INDEX ") + AddedIndexName(sql))) return failed("drop index", error);
    if (DbError error = db->Execute(QStringLiteral("BEGIN"))) return failed("begin", error);
    auto category = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS pID Long, pName Text; Insert Into Category (ID, tCategory) Values (pID, pName)"));
    auto insert = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS pFile Text, pPath Text, pUnpack Text, pType Short, pSize Long, pCat Long, pCreated DateTime,"
        " pStarted DateTime, pCount Long; Insert Into MainFiles (tFile, tPath, tUnpackPath, iFileType, lSize,"
        " Category_ID, tsCreated, tsLastStarted, lStartCount) Values (pFile, pPath, pUnpack, pType, pSize, pCat,"
        " pCreated, pStarted, pCount)"));
    auto history = db->CreateQueryDef(QString(), QStringLiteral(
        "PARAMETERS pID Long, pStarted DateTime; Insert Into History (MainFiles_ID, tsStarted) Values (pID, pStarted)"));
    if (!category || !insert || !history) return failed("query definitions", db->LastError());
    for (int c = 1; c <= categories; ++c) {
        category->Parameters(0).Value = int32_t(c);
        category->Parameters(1).Value = BenchFileGenerator::categoryName(c);
        if (DbError error = category->Execute()) return failed("category", error);
    }
    BenchFileGenerator g(categories);
    for (int n = 1; n <= files; ++n) {
        const BenchFile f = g.next(n);
        BindBenchFile(*insert, f);
        if (DbError error = insert->Execute()) return failed("insert", error);
        if (f.started > 0) {
            history->Parameters(0).Value = int32_t(n);
            history->Parameters(1).Value = Variant::fromDate(f.started);
            if (DbError error = history->Execute()) return failed("history", error);
        }
    }
    if (DbError error = db->Execute(QStringLiteral("COMMIT"))) return failed("commit", error);
    db->Close();
    if (!QFile::rename(part, path)) return QStringLiteral("cannot keep the catalogue as ") + path;
    return QString();
}
