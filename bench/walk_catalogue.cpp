// What a walk of the real program needs of its catalogues, done through the program's own
// database layer (the catalogue is encrypted: no plain SQLite tool reads it):
//   walk_catalogue new <path>    creates an empty catalogue as the program creates one
//   walk_catalogue rows <path>   prints "rows <n>", the files the catalogue holds
// Any failure (a message box included, whose text goes to the error output) ends with 1.

#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "new") != 0 && std::strcmp(argv[1], "rows") != 0)) {
        std::fprintf(stderr, "usage: walk_catalogue new|rows <catalogue>\n");
        return 2;
    }
    bool answered = false;
    tv::SetMsgBoxHook([&answered](const QString& prompt, int, const QString&) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(prompt));
        answered = true;
        return tv::vbNo;
    });
    // A program folder of its own: the settings file and the temporary folder of the
    // program being walked stay untouched.
    QTemporaryDir appFolder;
    tv::InitProgramPaths(appFolder.path());
    tv::InitProgramValues();
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "new") == 0) return tv::CreateDBFile(path).isEmpty() || answered ? 1 : 0;
    if (!tv::ConnectDB(path) || answered) return 1;
    QString noWhere;
    const QString rows = tv::LookupField(QStringLiteral("Count (ID)"), QStringLiteral("MainFiles"), noWhere);
    tv::CloseDB();
    if (rows.isEmpty() || answered) return 1;
    std::printf("rows %s\n", qPrintable(rows));
    return 0;
}
