// Cancel while the files of an unpacked archive are worked on beside the window (normalised,
// listed): the job ends at once and leaves that work to finish beside it, and the next import
// finds the archive whole.

#include "archivefixtures.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"
#include "catalogue/import/unpackahead.h"

#include <QDirIterator>
#include <QMetaObject>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

namespace tv {

namespace {

// Holds a thread's work until the test opens it. The wait has a bound only so that a job that
// never lets go cannot hang the suite: passing it counts as a failure.
class Gate {
public:
    // In the held thread.
    void Pass()
    {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, kBound, [this] { return open_; })) overrun_ = true;
    }
    void WaitEntered()
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kBound, [this] { return entered_; })) overrun_ = true;
    }
    bool Entered()
    {
        const std::lock_guard lock(mutex_);
        return entered_;
    }
    bool Overrun()
    {
        const std::lock_guard lock(mutex_);
        return overrun_;
    }
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::chrono::seconds kBound{60};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false, open_ = false, overrun_ = false;
};

} // namespace

TEST(ArchiveCancel, CancelWhileAnArchivesFilesAreWorkedOnEndsTheJobBeforeThatWork)
{
    enum class Click {
        WhenHeldAtTheArchive,  // once the import has come to the archive and its work is held
        AtTheFileBeforeIt,     // while the import adds the file before the archive
    };
    struct Case {
        const char* name;
        const char* sizeLimit;  // "0": unpacked ahead; "1": asked about, unpacked when the import reaches it
        int held;               // which work on the archive's files is held: the first, the second
        Click click;
        bool needsAhead;        // only where an archive can be unpacked ahead
    };
    const Case kCases[] = {
        {"unpacked ahead, normalised while the import waits for it", "0", 1, Click::WhenHeldAtTheArchive, false},
        {"unpacked ahead, listed by the import", "0", 2, Click::WhenHeldAtTheArchive, false},
        {"unpacked when reached, normalised", "1", 1, Click::WhenHeldAtTheArchive, false},
        {"unpacked when reached, listed by the import", "1", 2, Click::WhenHeldAtTheArchive, false},
        {"unpacked ahead, normalised while the file before it is added", "0", 1, Click::AtTheFileBeforeIt, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.needsAhead && UnpackAhead::RunningLimit() == 0) continue;  // one core: nothing is unpacked ahead
        test::AppFolder app;
        gtSkipZipSize = QString::fromLatin1(c.sizeLimit);
        const QString root = app.path(QStringLiteral("in"));
        ASSERT_TRUE(test::WriteFile(root + QStringLiteral("/A.XEX"), "a"));
        // Three programs, and a cartridge image of over a megabyte that does not compress, for
        // the size question.
        QByteArray noise(1200000, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + i / 251) & 0xFF);
        ASSERT_TRUE(test::WriteStoredZip(root + QStringLiteral("/B.ZIP"),
                                         {{"P1.XEX", "1"}, {"P2.XEX", "2"}, {"P3.XEX", "3"}, {"NOISE.BIN", noise}}));
        clsFileManager fm;
        fm.InitCount();

        Gate gate;
        std::atomic<int> works{0};
        UnpackAhead::SetWorkHook([&] {
            if (++works == c.held) gate.Pass();
        });
        const auto unhook = qScopeGuard([&] {
            gate.Open();
            fm.DeleteTempCol();  // waits for the work left beside the window
            UnpackAhead::SetWorkHook({});
        });

        auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
        auto* cancel = job->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        bool reached = false, clicked = false, ended = false;
        QObject::connect(&fm, &clsFileManager::ShowMessage, [&](const QString& text, int type) {
            if (type == 0) reached = true;  // "Entpacke Archiv"
            if (c.click == Click::AtTheFileBeforeIt && type > 0 && text == QStringLiteral("A.XEX")) {
                gate.WaitEntered();
                clicked = true;
                cancel->click();
            }
        });
        // The click as the user makes it: it acts when the job serves events.
        std::function<void()> clickWhenHeld = [&] {
            if (ended) return;
            if (!clicked && reached && gate.Entered()) {
                clicked = true;
                cancel->click();
            }
            QMetaObject::invokeMethod(job.get(), clickWhenHeld, Qt::QueuedConnection);
        };
        if (c.click == Click::WhenHeldAtTheArchive) QMetaObject::invokeMethod(job.get(), clickWhenHeld, Qt::QueuedConnection);
        job->Form_Activate();
        ended = true;

        ASSERT_TRUE(clicked);
        EXPECT_FALSE(gate.Overrun()) << "the job waited for the held work on the archive's files";
        // Nothing of the archive was added; the file before it was.
        EXPECT_EQ(job->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 1"));
        EXPECT_EQ(test::CatalogueRows(QStringLiteral("Select tFile From MainFiles")), (std::vector<QStringList>{{"A.XEX"}}));

        gate.Open();
        fm.DeleteTempCol();
        // Once the work has ended, what it left is gone: only a whole, normalised folder stays
        // (the import keeps an archive's folder it unpacked without a question).
        int copies = 0;
        for (QDirIterator it(gtTempPath, {QStringLiteral("P1.XEX")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++copies;
        EXPECT_EQ(copies, c.sizeLimit == std::string_view("0") && c.held == 2 ? 1 : 0);
        // A folder normalised only in part is never taken up again: the next import adds the
        // archive whole.
        auto again = test::LoadedJob(fm, frmProcess::actAddFolder, root);
        again->Form_Activate();
        EXPECT_EQ(again->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 4"));
        EXPECT_EQ(test::CatalogueRows(QStringLiteral("Select tUnpackPath From MainFiles where tUnpackPath is not null "
                                                     "order by tUnpackPath")),
                  (std::vector<QStringList>{{"NOISE.BIN"}, {"P1.XEX"}, {"P2.XEX"}, {"P3.XEX"}}));
    }
}

} // namespace tv
