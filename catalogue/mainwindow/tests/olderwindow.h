#pragma once

// The main window over a catalogue written before the indexes of kAddedIndexes, opened as a
// large one: checked and given its indexes beside the window, reading as the program reads. The
// first index is held until the test lets it go.

#include "mainwindowtest.h"

#include "catalogue/core/moddatabase.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/database.h"
#include "platform/db/filecheck.h"
#include "platform/gui/eventwait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>

class OlderCatalogueWindowTest : public MainFolderTest {
protected:
    // The catalogue at `path`, without the added indexes, with three categories; `fill` adds
    // its files inside one transaction. The settings name it, and it is opened as a large one.
    void MakeOlderCatalogue(const std::function<void(tv::Database&)>& fill)
    {
        path = dir.filePath(QStringLiteral("older.MDB"));
        tv::DbError e;
        auto db = tv::CreateCatalogue(path, tv::kProgramKey, &e);
        ASSERT_TRUE(db);
        for (const char* sql : tv::kAddedIndexes) ASSERT_FALSE(db->Execute(QStringLiteral("DROP INDEX ") + tv::AddedIndexName(sql)));
        ASSERT_FALSE(db->BeginTrans());
        for (int c = 1; c <= 3; ++c)
            ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into Category (ID, tCategory) Values (%1, 'Kategorie %1')").arg(c)));
        fill(*db);
        ASSERT_FALSE(db->CommitTrans());
        db->Close();
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + path + QStringLiteral("\r\n"));
        tv::SetForegroundCheckLimit(0);
        tv::SetBackgroundReads([](const std::function<bool()>& finished) { tv::WaitWithEvents(finished); }, -1);
        tv::SetWriteAfterCheckHook([this](int step) {
            if (step != 1) return;
            held = true;
            // Only against a hang when the test never lets it go.
            const QDeadlineTimer guard(30000);
            while (!released && !guard.hasExpired()) QThread::msleep(1);
        });
    }
    void TearDown() override
    {
        released = true;
        window.reset();
        tv::CloseDB();
        tv::SetWriteAfterCheckHook(nullptr);
        tv::SetBackgroundReads(nullptr, 0);
        tv::SetForegroundCheckLimit(8 * 1024 * 1024);
        MainFolderTest::TearDown();
    }
    static bool serveUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer bound(60000);
        while (!done() && !bound.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QString path;
    std::atomic<bool> held{false}, released{false};
    std::unique_ptr<tv::frmMain> window;
};
