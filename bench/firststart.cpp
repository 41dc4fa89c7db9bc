#include "firststart.h"

#include "catalogue/core/modmain.h"
#include "catalogue/images/imagelists.h"
#include "catalogue/mainwindow/frmmain.h"
#include "catalogue/reports/simplereport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kPainted[] = "painted\n";

// Ends the process once an update of the screen painted the file list with rows: each update
// request is handled here to its end, as the benchmark's steps end.
class FirstListEnds : public QObject {
public:
    explicit FirstListEnds(const QWidget* list) : list_(list) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            const auto* widget = qobject_cast<const QWidget*>(receiver);
            if (widget && (widget == list_ || list_->isAncestorOf(widget))) listPainted_ = true;
            return false;
        }
        if (e->type() != QEvent::UpdateRequest || handling_) return false;
        listPainted_ = false;
        handling_ = true;
        QCoreApplication::sendEvent(receiver, e);
        handling_ = false;
        if (listPainted_ && static_cast<const tv::SimpleReport*>(list_)->ItemCount() > 0) {
            std::fputs(kPainted, stdout);
            std::fflush(stdout);
            // Nothing of the program's end is the start's: the catalogue was only read.
            _exit(0);
        }
        return true;
    }

private:
    const QWidget* list_;
    bool listPainted_ = false;
    bool handling_ = false;
};

} // namespace

int RunFirstStart(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setWindowIcon(tv::ProgramIcon());
    std::unique_ptr<FirstListEnds> ends;
    const std::unique_ptr<QWidget> window = tv::Main(
        [&ends] {
            auto main = std::make_unique<tv::frmMain>();
            ends = std::make_unique<FirstListEnds>(main->lstMainFiles());
            return main;
        },
        QString::fromLocal8Bit(argv[2]));
    return app.exec();
}

double TimeFirstStarts(const QString& catalogue, int runs)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("Tovarin.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return -1;
    ini.write((QStringLiteral("[MAIN]\r\nDatabase=") + catalogue + QStringLiteral("\r\n")).toUtf8());
    ini.close();
    std::vector<double> took;
    for (int run = 0; run < runs; ++run) {
        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        start.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFirstStartArgument), folder.path()});
        QByteArray said;
        while (!said.contains(kPainted) && start.waitForReadyRead(60000)) said += start.readAllStandardOutput();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        start.kill();
        start.waitForFinished();
        if (!said.contains(kPainted)) return -1;
        took.push_back(seconds);
    }
    std::sort(took.begin(), took.end());
    return took[took.size() / 2];
}
