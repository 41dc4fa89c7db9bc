#pragma once

// What the import benchmarks share: a program folder with a new catalogue made and opened as
// the program makes and opens one, the add-folder job in its window, and the median of runs.

#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <vector>

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A program folder with the unpacker and a new catalogue, made and opened as the program
// makes and opens it (its check, its journal and log settings, its reads beside the window).
inline void NewCatalogue(const QString& appFolder)
{
    tv::InitProgramPaths(appFolder);
    tv::InitProgramValues();
    QDir().mkpath(tv::gtTempPath);
    QDir().mkpath(tv::gtToolsPath);
    QFile::link(QStringLiteral("/usr/bin/7za"), tv::gtToolsPath + QStringLiteral("7za"));
    tv::UseBackgroundReads();
    const QString path = tv::CreateDBFile(appFolder + QStringLiteral("/Bench.MDB"));
    if (path.isEmpty() || !tv::ConnectDB(path)) std::abort();
}

// The add-folder job of `folder` in its window, loaded and shown, not yet started. The time a
// benchmark measures is taken also on a busy machine where unpacking outlasts the program's
// time-out.
inline void ShowAddFolderJob(tv::clsFileManager& fm, tv::frmProcess& job, const QString& folder)
{
    fm.InitCount();
    fm.lUnpackTimeoutMs = 600000;
    job.Action = tv::frmProcess::actAddFolder;
    job.StartPath = folder;
    job.mFileManager = &fm;
    job.Form_Load();
    job.show();
}

// What the user waits for: the add-folder job of `folder` in its window, shown, on the open
// catalogue; its time, and the files it counted and added.
struct TimedJob {
    double seconds = 0;
    qint32 counted = 0;
    qint32 added = 0;
};
inline TimedJob TimeAddFolderJob(const QString& folder)
{
    tv::clsFileManager fm;
    tv::frmProcess job;
    ShowAddFolderJob(fm, job, folder);
    QElapsedTimer t;
    t.start();
    job.Form_Activate();
    const double seconds = t.elapsed() / 1000.0;
    job.hide();
    return {seconds, fm.FileCount, fm.lAddedFiles};
}
