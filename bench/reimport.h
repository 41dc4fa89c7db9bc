#pragma once

// The re-import of an unchanged folder: 200 catalogued 7Z archives of two members each and 200
// plain files, added again to the catalogue that holds them. Every catalogued archive is looked
// into for members the catalogue lacks, by its directory read in the program; the reference is
// the same re-import without that look, which the import skips for an archive whose unpacker is
// missing (the tools folder's 7za taken away for those runs). The tools folder's 7za notes each
// of its starts: a re-import of whole archives starts none, and the count is printed.

#include "benchjob.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace reimport {

constexpr int kArchives = 200;
constexpr int kPlainFiles = 200;
constexpr int kRuns = 15;  // a step of a few hundredths moves with every moment of load

inline void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) std::abort();
}

// The folder: one 7Z of a program and a disk image, made by 7za, copied under 200 names.
inline QString Generate(const QString& root)
{
    const QString source = root + QStringLiteral("/reimport_src");
    const QString folder = root + QStringLiteral("/reimport");
    QDir().mkpath(source);
    QDir().mkpath(folder);
    Write(source + QStringLiteral("/GAME.XEX"), QByteArray(900, 'g'));
    QByteArray atr(720, 'd');
    atr[0] = char(0x96);
    atr[1] = char(0x02);
    Write(source + QStringLiteral("/DISK.ATR"), atr);
    const QString first = folder + QStringLiteral("/R000.7z");
    QProcess p;
    p.setWorkingDirectory(source);
    p.start(QStringLiteral("7za"), {QStringLiteral("a"), QStringLiteral("-bd"), first, QStringLiteral("GAME.XEX"),
                                    QStringLiteral("DISK.ATR")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) std::abort();
    for (int a = 1; a < kArchives; ++a)
        if (!QFile::copy(first, folder + QStringLiteral("/R%1.7z").arg(a, 3, 10, QLatin1Char('0')))) std::abort();
    for (int n = 0; n < kPlainFiles; ++n)
        Write(folder + QStringLiteral("/P%1.XEX").arg(n, 3, 10, QLatin1Char('0')), QByteArray(300 + n, 'p'));
    return folder;
}

// The add-folder job of `folder` on the open catalogue, shown; its time, and what it added.
inline double TimeJob(const QString& folder, qint32* added)
{
    const TimedJob run = TimeAddFolderJob(folder);
    *added = run.added;
    return run.seconds;
}

// Prints the figures with `spread` (median, lowest, highest).
template <class Spread>
void Figures(const QString& scratch, const Spread& spread)
{
    const QString folder = Generate(scratch);
    NewCatalogue(scratch + QStringLiteral("/reimport_app"));
    const QString tool = tv::gtToolsPath + QStringLiteral("7za");
    const QString starts = scratch + QStringLiteral("/reimport_starts");
    QFile::remove(tool);
    Write(tool, "#!/bin/sh\necho start >> '" + starts.toUtf8() + "'\nexec /usr/bin/7za \"$@\"\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString away = tool + QStringLiteral(".away");
    qint32 added = 0;
    TimeJob(folder, &added);
    if (added != 2 * kArchives + kPlainFiles) std::abort();
    QFile::remove(starts);
    std::vector<double> checked, unchecked, ratios;
    for (int run = 0; run < kRuns; ++run) {
        checked.push_back(TimeJob(folder, &added));
        if (added != 0) std::abort();
        if (!QFile::rename(tool, away)) std::abort();
        unchecked.push_back(TimeJob(folder, &added));
        if (!QFile::rename(away, tool) || added != 0) std::abort();
        ratios.push_back(checked.back() / unchecked.back());
    }
    QFile log(starts);
    const int unpackerStarts = log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    tv::CloseDB();
    spread("figure", QStringLiteral("import_reimport_200_archives_200_files"), checked, 3);
    spread("figure", QStringLiteral("import_reimport_without_member_check"), unchecked, 3);
    std::printf("count import_reimport_unpacker_starts %d\n", unpackerStarts);
    spread("ratio", QStringLiteral("import_reimport_vs_without_member_check"), ratios, 2);
}

} // namespace reimport
