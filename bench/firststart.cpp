#include "firststart.h"
#include "stallwatch.h"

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
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kPainted[] = "painted";

// Ends the process once an update of the screen painted the file list with rows: each update
// request is handled here to its end, as the benchmark's steps end. It says with the end the
// longest stall of the event loop from the window's showing on.
class FirstListEnds : public QObject {
public:
    FirstListEnds(const QWidget* window, const QWidget* list) : window_(window), list_(list)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Show && receiver == window_ && !stalls_.watching()) {
            stalls_.start();
            return false;
        }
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
            std::printf("%s %.6f\n", kPainted, stalls_.stop());
            std::fflush(stdout);
            // Nothing of the program's end is the start's: the catalogue was only read.
            _exit(0);
        }
        return true;
    }

private:
    const QWidget* window_;
    const QWidget* list_;
    bool listPainted_ = false;
    bool handling_ = false;
    StallWatch stalls_;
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
            ends = std::make_unique<FirstListEnds>(main.get(), main->lstMainFiles());
            return main;
        },
        QString::fromLocal8Bit(argv[2]));
    return app.exec();
}

int RunDropPages(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    const int advised = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    struct stat st{};
    fstat(fd, &st);
    // What stayed in the cache (pages another process maps or locks stay).
    if (st.st_size > 0)
        if (void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
            const long page = sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident(size_t((st.st_size + page - 1) / page));
            if (mincore(map, size_t(st.st_size), resident.data()) == 0) {
                const auto kept = std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
                if (kept > 0) std::fprintf(stderr, "drop pages: %.1f of %.1f MB stayed cached\n",
                                           double(kept * page) / 1e6, double(st.st_size) / 1e6);
            }
            munmap(map, size_t(st.st_size));
        }
    close(fd);
    return advised == 0 ? 0 : 1;
}

FirstStarts TimeFirstStarts(const QString& catalogue, int runs, bool cold)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("Tovarin.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return {};
    ini.write((QStringLiteral("[MAIN]\r\nDatabase=") + catalogue + QStringLiteral("\r\n")).toUtf8());
    ini.close();
    std::vector<double> took, stalls;
    for (int run = 0; run < runs; ++run) {
        if (cold && QProcess::execute(QCoreApplication::applicationFilePath(),
                                      {QString::fromLatin1(kDropPagesArgument), catalogue}) != 0)
            return {};
        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        start.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFirstStartArgument), folder.path()});
        QByteArray said;
        while (!said.contains('\n') && start.waitForReadyRead(60000)) said += start.readAllStandardOutput();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        start.kill();
        start.waitForFinished();
        const QList<QByteArray> words = said.trimmed().split(' ');
        if (words.size() != 2 || words[0] != kPainted) return {};
        took.push_back(seconds);
        stalls.push_back(words[1].toDouble());
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(took), median(stalls)};
}
