// What a user waits for in the main window, on a generated catalogue (100,000 files with 500
// categories and 20,000 starts in the history; another number of files as the argument), in the
// real main window shown offscreen at 1280 x 1024: opening the catalogue to the first painted
// list; switching to each view, the category and history views with their first node opened;
// a search by file name and two by path (one finding a few hundred files) once typing pauses;
// every selection of the filter pane (the shipped ones and one the user stored); a sort by
// every column of the file list; 100 page-downs and End.
//
// Each step beside its reference, which does the same work the plainest way, through the
// engine's C interface (its own copy, with the same Jet functions) and a plain Qt widget:
// - open: opens the catalogue file with its key (a new connection each run), then reads the
//   step's queries as below;
// - every step: runs the SQL texts the window's lists read in that step. A large result whose
//   first column is its table's key is read as its keys in the shown order, a short one as its
//   keys and then whole by them, any other whole (as the window decides, with the window's
//   own check for repeated keys; a list the engine would sort after reading its table in order
//   as its keys and sort column, sorted apart, as the window reads it); then the rows the list
//   reads to show the first screen of the largest result (a block of about two screens around
//   it, as the list's host reads them) are read by key (the query narrowed to those keys) and
//   shown in a window of its own: a list of the window's list's size that paints, in its paint
//   event, the header band with the captions and the rows in the columns the list shows, where
//   it shows them, above a line with the number of rows read, as the main window shows the
//   number of files listed. Like
//   the window's step, the reference's ends once its list was painted and put on the screen.
//   What the window read while a step was set up (the whole list before a search or a
//   selection) the reference reads before it too, untimed;
// - page-downs and End: from the keys of the sort's query, each page shown, its rows read by
//   key as the list reads them (a page inside the block read last reads nothing), then the
//   last screen.
// Every run of a step and its reference's follow each other at once, so that the load of a
// shared machine falls on both alike; the views run in turn, each from the one before. Which
// of the two goes first changes every second run (window first in runs 1, 2, 5, 6 ..., the
// reference in runs 3, 4, 7, 8 ..., with what the window read and showed in its run two
// before, which must be what it reads again): each side then starts as often after the other
// side's run of the step before as after its own, and neither always finds the caches warm
// from the other's run of the same step.
// With MAINWINDOW_BENCH_WHOLE set, each step also gets the former reference, which reads every
// row of every query into arrays and paints the first screen from them ("_whole_reference",
// after the window in the runs the window goes first):
// it shows what reading keys first gains, not how close the window comes to the machine.
//
// The window reads as the program does: large reads run on its second connection while the
// window goes on painting. While each step runs, a timer of 2 ms records the longest time the
// window's event loop did not run (the longest stall), and a thread types into the window's
// own search box, which has the focus, the key End every 5 ms, and the box notes the longest
// time a key waited from its arrival until the box showed it (typing held): a key that arrives
// while the window is busy waits, which the timer does not see. End changes no text, so that
// the probe cannot change what a step reads, however the window takes its events (the
// benchmark makes it try before the timed runs, see TypingWatch). Both run from the start of
// the step until its list painted and every key typed showed. The step's own time ends with
// the update of the screen in which its list painted (unless the window read on after it): the
// keys the loop handles after it in the same turn are the watch's, not the step's. Every run of
// a step must read what its run two before read, or the benchmark ends with an error. Every
// step runs once before the runs are timed, the window alone.
// Last, each step's first run as the user meets it, the first step after the program's start
// in a process of its own (see firstRuns).
// The peak resident memory is measured apart from every reference: in a process of its own
// that holds the window alone and takes every step once (the process's peak), and likewise
// for the program started on a copy of the older catalogue until every index stands, without
// a view read meanwhile and with the categories view read as the first index is built.
// The catalogue is built once and kept beside the benchmark (mainwindow_bench_<files>.MDB), or
// in the folder MAINWINDOW_BENCH_DATA names.
// Output lines (medians over five runs; fifteen for a group of steps that takes under half a
// second or holds a step under a tenth of one, and for the page-downs and End; 61 for a group
// that holds a step under 5 ms):
//   figure <step> <seconds>    figure <step>_reference <seconds>    ratio <step> <window / reference>
//   figure <step>_longest_stall <seconds>    figure <step>_typing_held <seconds>
// Each run and each first run's process is kept on processors that ran a fixed loop alike just
// before (evenprocessors.h): how often they were probed, the fewest kept, and the largest
// spread of loop times among those kept (slowest over fastest):
//   figure even_processors_probes <n>    figure even_processors_fewest <n>
//   figure even_processors_largest_spread <ratio>
//   figure <step>_first_run <seconds>    figure <step>_first_run_reference <seconds>
//   ratio <step>_first_run <window / reference>    (medians of three first runs, of 15 for
//                                                    a step under a tenth of a second, of 31
//                                                    for one under 5 ms)
// Then the first opening of an older catalogue (see olderOpening), the peaks, and five starts
// of the program in a process of its own on the catalogue, until its list painted, with the
// longest stall of its event loop from the window's showing on (firststart.h; medians of the
// five), with the catalogue's pages in the system's cache and then dropped from it before
// each start (cold):
//   figure peak_resident_mb <MB>    figure older_opening_peak_resident_mb <MB>
//   figure older_opening_view_peak_resident_mb <MB>
//   figure first_start_to_painted_list <seconds>    figure first_start_longest_stall <seconds>
//   figure first_start_cold_to_painted_list <seconds>
//   figure first_start_cold_longest_stall <seconds>

#include "benchmessages.h"
#include "buildcatalogue.h"
#include "evenprocessors.h"
#include "firststart.h"
#include "stallwatch.h"
#include "rawreference.h"

#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "catalogue/images/imagelists.h"
#include "catalogue/mainwindow/clsfilter.h"
#include "catalogue/mainwindow/frmmain.h"
#include "catalogue/mainwindow/searchpane.h"
#include "catalogue/mainwindow/sidepane.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/reports/simplereport.h"
#include "catalogue/tree/ctreeitem.h"
#include "catalogue/tree/usertree.h"
#include "controls/grid/column.h"
#include "controls/grid/columns.h"
#include "controls/grid/listview.h"
#include "platform/db/connection.h"
#include "platform/db/enginecache.h"
#include "platform/db/filecheck.h"
#include "platform/db/recordset.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/systimer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <qdrawutil.h>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

using namespace tv;

namespace {

constexpr int kCategories = 500;
constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kPageDowns = 100;

// A failed run ends at once, with what it printed: the window and its reading thread may be in
// the middle of a step, and the objects of the program must not be torn down under them.
[[noreturn]] void abandon()
{
    std::fflush(nullptr);
    std::_Exit(1);
}

void check(const DbError& e, const char* what)
{
    if (!e) return;
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(e.description));
    abandon();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A step with a second reference, the plain table scan: the ratio is taken against the faster.
void reportWithScan(const char* name, double window, double reference, double scan)
{
    std::printf("figure %s %.6f\n", name, window);
    std::printf("figure %s_reference %.6f\n", name, reference);
    std::printf("figure %s_scan_reference %.6f\n", name, scan);
    const double faster = std::min(reference, scan);
    std::printf("ratio %s %.3f\n", name, faster > 0 ? window / faster : 0.0);
    std::fflush(stdout);
}

void report(const char* name, double window, double reference, const char* referenceName = "reference")
{
    std::printf("figure %s %.6f\n", name, window);
    std::printf("figure %s_%s %.6f\n", name, referenceName, reference);
    if (std::strcmp(referenceName, "reference") == 0)
        std::printf("ratio %s %.3f\n", name, reference > 0 ? window / reference : 0.0);
    else
        std::printf("ratio %s_vs_%s %.3f\n", name, referenceName, reference > 0 ? window / reference : 0.0);
    std::fflush(stdout);
}

class PaintWatch : public QObject {
public:
    void watch(QWidget* w)
    {
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// What a list shows after a step: its visible columns where they stand with their captions,
// its header band, its row height and the rows that fit. The reference paints the same.
struct Surface {
    struct Column {
        QString name, caption;
        int left, width;
    };
    std::vector<Column> columns;
    QSize size;
    QFont font;
    int headerHeight = 0, rowHeight = 16, rows = 0;
};

Surface surfaceOf(vantile::ListView* grid)
{
    Surface s;
    s.size = grid->size();
    s.font = grid->font();
    s.headerHeight = grid->ScrollWnd()->FixedTopSize();
    s.rowHeight = std::max(1, int(grid->RowHeight()));
    s.rows = grid->ScrollWnd()->VisibleRows();
    for (const auto& c : grid->Columns()->Items())
        if (c->Width() > 0) {
            const auto header = c->Header();
            s.columns.push_back({c->Key(), header ? header->Text : QString(), c->ScreenLeft(), c->Width()});
        }
    return s;
}

// The reference's list, painted the plain Qt way: a widget of the list's size that paints the
// header band with the captions and the rows in the columns the list shows, in its paint
// event, straight into what goes to the screen.
class ReferenceList : public QWidget {
public:
    ReferenceList() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void setRows(const RawTable* table, const Surface* surface, int firstRow)
    {
        table_ = table;
        surface_ = surface;
        firstRow_ = firstRow;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!table_) return;
        const Surface& s = *surface_;
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setFont(s.font);
        const QPalette& colours = palette();
        p.fillRect(0, 0, width(), s.headerHeight, colours.button());
        for (const Surface::Column& c : s.columns) {
            const QRect cell(c.left, 0, c.width, s.headerHeight);
            qDrawShadePanel(&p, cell, colours, false, 1);
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, c.caption);
        }
        std::vector<std::pair<const Surface::Column*, int>> shown;
        for (const Surface::Column& c : s.columns)
            if (const int index = table_->column(c.name); index >= 0) shown.emplace_back(&c, index);
        const int h = s.rowHeight;
        for (int r = 0; r < s.rows && firstRow_ + r < table_->rows(); ++r)
            for (const auto& [c, index] : shown)
                p.drawText(QRect(c->left, s.headerHeight + r * h, c->width, h), Qt::AlignLeft | Qt::AlignVCenter,
                           table_->display(firstRow_ + r, index));
    }

private:
    const RawTable* table_ = nullptr;
    const Surface* surface_ = nullptr;
    int firstRow_ = 0;
};

// The reference's window: its list above a line with the number of rows read, as the main
// window shows the number of files listed beneath its list. A step of the reference ends, as
// the window's does, once its list was painted and put on the screen.
class ReferenceWindow : public QWidget {
public:
    ReferenceWindow()
    {
        // The main window stays the active one, as it is while the user works in it.
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Beside the main window, so that neither covers the other, and as large: a list of
        // another size changes the layout, not the window and what holds its pixels.
        setGeometry(kWidth, 0, kWidth, kHeight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(&list_, 0, Qt::AlignLeft);
        layout->addWidget(&count_);
        layout->addStretch(1);
        show();  // exposed by the time the first reference runs
    }
    // Shows `table` from `firstRow` (-1: its last screen) and the number of its rows.
    void showRows(const RawTable& table, const Surface& surface, int firstRow, int rows)
    {
        list_.setRows(&table, &surface, firstRow < 0 ? std::max(0, table.rows() - surface.rows) : firstRow);
        if (list_.size() != surface.size) list_.setFixedSize(surface.size);
        count_.setText(QStringLiteral("Dateien: %1").arg(rows));
        list_.update();
        // Laid out and painted as the event loop would do it on its next turn, handling only
        // the reference window's own events: what the main window left for later is not the
        // reference's to handle.
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
        list_.setRows(nullptr, nullptr, 0);
    }

private:
    ReferenceList list_;
    QLabel count_;
};

// The queries the lists read during one step, as the layer ran them.
struct Query {
    QString sql;
    std::vector<QVariant> parameters;
    bool operator==(const Query& other) const { return sql == other.sql && parameters == other.parameters; }
};
std::vector<Query> gQueries;
int gQueriesRead = 0;  // with repeats

// Where the window's painting ends: each update request is handled here to its end (the
// widgets painted and put on the screen), and the end of the last one in which the watched list
// painted is noted, with the number of reads so far.
class UpdateEnds : public QObject {
public:
    UpdateEnds() { qApp->installEventFilter(this); }
    // From now, notes the end of each update in which `watch` paints, on `clock`.
    void arm(const PaintWatch* watch, const QElapsedTimer* clock)
    {
        watch_ = watch;
        clock_ = clock;
        endedAt_ = -1;
    }
    // The time on the clock armed with when that update ended (-1: none), and the reads by then.
    std::pair<qint64, int> disarm()
    {
        const bool armed = watch_ != nullptr;
        watch_ = nullptr;
        return {armed ? endedAt_ : -1, readsThen_};
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() != QEvent::UpdateRequest || handling_) return false;
        const int before = watch_ ? watch_->paints : 0;
        handling_ = true;
        QCoreApplication::sendEvent(receiver, e);
        handling_ = false;
        if (watch_ && watch_->paints != before) {
            endedAt_ = clock_->nsecsElapsed();
            readsThen_ = gQueriesRead;
        }
        return true;
    }

private:
    const PaintWatch* watch_ = nullptr;
    const QElapsedTimer* clock_ = nullptr;
    qint64 endedAt_ = -1;
    int readsThen_ = 0;
    bool handling_ = false;
};

// A parameter's value as the window binds it: a number-like text as its number, unless the
// parameter was declared a text.
QVariant plain(const Variant& v, bool declaredText)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::String:
        if (const auto number = declaredText ? std::nullopt : TextAsNumber(v.text())) {
            if (const qlonglong* whole = std::get_if<qlonglong>(&*number)) return *whole;
            return std::get<double>(*number);
        }
        return v.text();
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte: return qlonglong(v.toLong());
    default: return v.toDouble();
    }
}

// From now, the queries the lists read go to gQueries (a query read twice in one step is read
// once by the reference).
void WatchQueries()
{
    SetRecordsetQueryHook([](const QString& sql, const std::vector<Variant>& parameters, const QList<bool>& textParameters) {
        ++gQueriesRead;
        Query q{sql, {}};
        for (size_t p = 0; p < parameters.size(); ++p)
            q.parameters.push_back(plain(parameters[p], textParameters.value(qsizetype(p))));
        if (qEnvironmentVariableIsSet("MAINWINDOW_BENCH_QUERIES")) std::fprintf(stderr, "query: %s\n", qPrintable(sql));
        for (const Query& seen : gQueries)
            if (seen.sql == q.sql && seen.parameters == q.parameters) return;
        gQueries.push_back(std::move(q));
    });
}

// The process's peak resident size since its start, in bytes.
qint64 residentPeakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    std::fprintf(stderr, "cannot read the peak resident size\n");
    abandon();
}

// The arguments that start this benchmark as one of its children: a step's first run in the
// program started afresh, the window's peak memory over every step in a process that holds
// nothing else, and the program's peak memory at an older catalogue's first opening.
constexpr char kFirstRunArgument[] = "--first-run";
constexpr char kWindowPeakArgument[] = "--window-peak";
constexpr char kOlderPeakArgument[] = "--older-opening-peak";

// Runs this benchmark again in a process of its own with `arguments`, until it ends, and
// returns the words of the first line it printed that starts with `tag` (none: empty).
QList<QByteArray> ChildSaid(const QStringList& arguments, const char* tag)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(900000)) {
        child.kill();
        child.waitForFinished();
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith(QByteArray(tag) + ' ')) return line.trimmed().split(' ');
    return {};
}

// The longest time a key typed into the window's own search box waited until it showed there:
// a thread hands the window system, for the window, a key every few milliseconds, as a user
// types into the box that has the focus, and the box notes for each key the time from its
// arrival until the box painted after taking it. A key held back during a read would wait
// with it; so does a key that arrives while the window is busy.
// The key is End: the box takes it and draws its caret anew at once, as it does for a letter,
// but it changes no text. Its press and its release reach the window as two events, which a
// loaded machine may hand over in different turns of the event loop; whichever of them the
// window takes alone, the box holds the step's text, no search starts and no read changes
// (ProbeChangesNothing makes it try). Should the box lose the focus during a step, the keys
// would not show there, and the run ends with an error rather than with a figure.
class TypingWatch : public QObject {
public:
    struct ProbeEvent {
        QEvent::Type type;
        int key;
        const char* text;
    };
    static constexpr std::array<ProbeEvent, 2> kProbe{{{QEvent::KeyPress, Qt::Key_End, ""}, {QEvent::KeyRelease, Qt::Key_End, ""}}};

    TypingWatch()
    {
        // The keyboard device is made at its first use, as a child of the application: here,
        // not in the thread.
        QInputDevice::primaryKeyboard();
        clock_.start();
    }
    ~TypingWatch() override { stopThread(); }
    // An editable combo box takes the keys and hands them to its line edit, which paints them.
    void watch(QWidget* window, QComboBox* box)
    {
        window_ = window->windowHandle();
        box_ = box;
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    // The box gets the focus (and the list that loses it paints) before the step starts.
    void prepare()
    {
        if (box_->hasFocus() || QApplication::focusWidget() == box_) return;
        box_->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void start()
    {
        longest_ = 0;
        sent_ = 0;
        shown_ = 0;
        waiting_.clear();
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) {
                send(ulong(clock_.elapsed()), [](QWindow* w, ulong at, QEvent::Type type, int key, const QString& text) {
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, at, type, key, Qt::NoModifier, text);
                });
                ++sent_;
                std::this_thread::sleep_for(std::chrono::milliseconds(kEveryMs));
            }
        });
    }
    // Stops typing and waits until every key typed showed in the box.
    double stop()
    {
        stopThread();
        QElapsedTimer t;
        t.start();
        while (shown_ < sent_ && t.elapsed() < 10000) QApplication::processEvents();
        if (shown_ < sent_) {
            std::fprintf(stderr, "typing: %d of %d keys showed in the search box\n", shown_, int(sent_));
            abandon();
        }
        return longest_;
    }
    // The probe's events handed over one at a time, each handled alone before the next comes,
    // as a loaded machine may split them, into the box holding each of `texts`: empty when the
    // box kept its text and started no search after every one of them, and showed each key;
    // else what went wrong.
    QString ProbeChangesNothing(const QStringList& texts)
    {
        prepare();
        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(box_, &QComboBox::editTextChanged, box_, [&changes] { ++changes; });
        const auto disconnect = qScopeGuard([counting] { QObject::disconnect(counting); });
        QString failure;
        for (const QString& text : texts) {
            box_->setEditText(text);
            settleEvents();
            changes = 0;
            shown_ = 0;
            waiting_.clear();
            send(ulong(clock_.elapsed()), [&](QWindow* w, ulong at, QEvent::Type type, int key, const QString& keyText) {
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                    w, at, type, key, Qt::NoModifier, keyText);
                settleEvents();
                if (failure.isEmpty() && (box_->currentText() != text || changes != 0))
                    failure = QStringLiteral("the probe's %1 alone changed the search box from \"%2\" to \"%3\"")
                                  .arg(type == QEvent::KeyPress ? QStringLiteral("key press") : QStringLiteral("key release"),
                                       text, box_->currentText());
            });
            if (failure.isEmpty() && shown_ != 1)
                failure = QStringLiteral("the probe's key did not show in the search box holding \"%1\"").arg(text);
            if (!failure.isEmpty()) break;
        }
        box_->setEditText(QString());
        settleEvents();
        return failure;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        // A key the box takes now (not one a wait holds back) shows with the box's next paint.
        if (e->type() == QEvent::KeyPress && receiver == box_) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == kProbe[0].key) waiting_.push_back(qint64(key->timestamp()));
        } else if (e->type() == QEvent::Paint && receiver == box_->lineEdit() && !waiting_.empty()) {
            const qint64 now = clock_.elapsed();
            for (const qint64 at : waiting_) longest_ = std::max(longest_, double(now - at) / 1000.0);
            shown_ += int(waiting_.size());
            waiting_.clear();
        }
        return false;
    }

private:
    static constexpr int kEveryMs = 5;
    // Hands the probe's events, stamped `at`, to `deliver` in order.
    template <typename Deliver> void send(ulong at, const Deliver& deliver)
    {
        for (const ProbeEvent& e : kProbe) deliver(window_, at, e.type, e.key, QString::fromLatin1(e.text));
    }
    static void settleEvents()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void stopThread()
    {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    QElapsedTimer clock_;
    QWindow* window_ = nullptr;
    QComboBox* box_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> sent_{0};
    int shown_ = 0;
    std::vector<qint64> waiting_;  // the arrival of each key the box took and has not painted yet
    double longest_ = 0;
};

class Bench {
    // A group whose steps together took less than kShortGroup in their first run, or with a
    // step under kShortStep, is run more often, and so are the page-downs with End: a step of
    // a few milliseconds moves with every moment of load on a shared machine, and a median of
    // five of them with it.
    static constexpr double kShortGroup = 0.5;
    static constexpr double kShortStep = 0.1;
    static constexpr int kRunsOfShortGroups = 15;
    // A group with a step of a millisecond or so (the switch to an empty list) runs more often
    // still: single runs of such a step, window and reference alike, spread from half to twice
    // their median, with what the long read before them left in the processor's caches, and
    // the ratio of two medians of fifteen moved by a sixth between one run of the benchmark
    // and the next.
    static constexpr double kTinyStep = 0.005;
    static constexpr int kRunsOfTinySteps = 61;
    // First runs, each in a process of its own: each costs a start of the program besides.
    // A short step's first run spreads as its warm runs do (the switch to the empty list of
    // new files, a millisecond or two, read 1.62 and 2.14 times its reference in two medians
    // of three), and gets as many runs.
    static constexpr int kFirstRuns = 3;
    static constexpr int kFirstRunsOfShortSteps = 15;
    static constexpr int kFirstRunsOfTinySteps = 31;

public:
    // `window`: the program's own window, started as the program starts (a first run in a
    // process of its own); none: a window made here, which opens the catalogue when told.
    Bench(const QString& catalogue, const QString& empty, RawReference& raw, int runs,
          std::unique_ptr<frmMain> window = nullptr)
        : catalogue_(catalogue), empty_(empty), raw_(raw), runs_(runs),
          whole_(qEnvironmentVariableIsSet("MAINWINDOW_BENCH_WHOLE"))
    {
        WatchQueries();
        window_ = window ? std::move(window) : std::make_unique<frmMain>();
        window_->setGeometry(0, 0, kWidth, kHeight);
        window_->show();
        settle();
        files_.watch(window_->lstMainFiles());
        drill_.watch(window_->lstMain());
        typing_.watch(window_.get(), window_->searchPane()->cboSearch(1));
    }
    ~Bench() { SetRecordsetQueryHook(nullptr); }

    // Every step once, the window alone, so that no timed run is the first; then the runs, each step of the window followed at once by
    // its reference, so that both see the machine in the same state.
    void run(int files)
    {
        const std::vector<Group> groups = plan();
        const std::vector<int> runs = runAlone(groups);
        const QRegularExpression only(qEnvironmentVariable("MAINWINDOW_BENCH_STEPS"));
        const bool pages = only.pattern().isEmpty() || only.match(QStringLiteral("page_down_100 end")).hasMatch();
        if (pages) paging(true);
        // The typing probe cannot change what a step reads: made to try, in the box empty and
        // holding a search, with its events split as a loaded machine may split them.
        if (const QString failure = typing_.ProbeChangesNothing({QString(), QStringLiteral("dash")}); !failure.isEmpty())
            fail(failure.toStdString());
        window_->searchPane()->moTimer()->setEnabled(false);
        if (!raw_.open(catalogue_, kProgramKey)) fail("the reference cannot open the catalogue");
        for (size_t g = 0; g < groups.size(); ++g) runGroup(groups[g], runs[g]);
        if (pages) paging(false);
        firstRuns(groups, files);
        // What the runs and the first runs' processes were kept on.
        std::printf("figure even_processors_probes %d\n", processors_.probes());
        std::printf("figure even_processors_fewest %d\n", processors_.fewest());
        std::printf("figure even_processors_largest_spread %.3f\n", processors_.largestSpread());
        std::printf("figure files_shown %d\n", window_->lstMainFiles()->ItemCount());
    }

    // In a process of its own that holds the window alone, never a reference: every step once
    // and the paging, then the process's peak resident size, which is then the window's own
    // (with what any program of Qt holds), in MB.
    double windowAlonePeak()
    {
        const std::vector<Group> groups = plan();
        runAlone(groups);
        paging(true);
        return double(residentPeakBytes()) / (1024.0 * 1024.0);
    }

    // A step's first run in a process started as the program starts, on the program's window
    // once it painted its list: what the step starts from set up, the step timed, then the
    // reference on a connection of its own opened afresh, which reads what the window read
    // since its start untimed, then the step's reads timed. `step`: its place in plan(), as
    // "<group>.<step>". Returns {window, reference} seconds.
    std::pair<double, double> firstRunHere(const QString& step)
    {
        // What the program read as it started, until its list painted.
        const std::vector<Query> started = gQueries;
        const std::vector<Group> groups = plan();
        const QStringList at = step.split(u'.');
        const size_t g = size_t(at.value(0).toInt()), s = size_t(at.value(1).toInt());
        if (g >= groups.size() || s >= groups[g].steps.size()) fail("no step " + step.toStdString());
        const Step& chosen = groups[g].steps[s];
        gQueries = started;
        if (chosen.firstFrom) chosen.firstFrom();
        settle();
        const std::vector<Query> before = gQueries;
        gQueries.clear();
        const double window = timeStep(*chosen.watch, [&] { chosen.act(0); }).seconds;
        const std::vector<Query> queries = gQueries;
        RawReference fresh;
        if (!fresh.open(catalogue_, kProgramKey)) failed(fresh, catalogue_);
        const double reference = referenceOnce(before, queries, surfaceOf(chosen.grid()), false, nullptr, &fresh);
        return {window, reference};
    }


    // The first opening of a catalogue written before the indexes of kAddedIndexes (`older`,
    // copied afresh): from the opening until a write got through, which waits for the check
    // and the indexes, with the longest stall of the window once it opened and the growth of
    // the file with its log.
    void olderOpening(const QString& older)
    {
        const QString copy = QFileInfo(catalogue_).absolutePath() + QStringLiteral("/mainwindow_bench_opening.MDB");
        for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(copy + side);
        if (!QFile::copy(older, copy)) fail("cannot copy the older catalogue");
        auto bytes = [&copy] { return QFileInfo(copy).size() + QFileInfo(copy + QStringLiteral("-wal")).size(); };
        const qint64 before = bytes();
        // The catalogue open before, whose check may still run, is closed apart.
        window_->OpenDatabaseFile(empty_);
        settle();
        QElapsedTimer t;
        t.start();
        window_->OpenDatabaseFile(copy);
        if (!goDB || goDB->Name() != copy) fail("the older catalogue did not open");
        const double opened = double(t.nsecsElapsed()) / 1e9;
        // The stall while the check and the indexes run beside the window (the opening's own
        // is the opening step's).
        stalls_.start();
        if (goDB->Execute(QStringLiteral("Delete * From Category Where ID = -1"))) fail("the older catalogue took no write");
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const double stall = stalls_.stop();
        const qint64 grown = bytes() - before;
        window_->OpenDatabaseFile(empty_);
        std::printf("figure older_catalogue_open %.6f\n", opened);
        std::printf("figure older_catalogue_indexes_built %.6f\n", seconds);
        std::printf("figure older_catalogue_longest_stall %.6f\n", stall);
        std::printf("figure older_catalogue_growth_mb %.1f\n", double(grown) / 1e6);
        // Closed, its log copied into it.
        std::printf("figure older_catalogue_file_growth_mb %.1f\n", double(bytes() - before) / 1e6);
        std::fflush(stdout);
        for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(copy + side);
    }

private:
    struct Timing {
        double seconds, stall, typing;
    };
    // A step: `prepare` sets the window up, untimed (the reference reads what the window read
    // then, untimed as well, so that both find their caches alike); `act` is what the user
    // does, timed until the list in `watch` painted. Both get the run's number.
    struct Step {
        std::string name;
        PaintWatch* watch;
        std::function<void(int)> prepare;
        std::function<void(int)> act;
        std::function<vantile::ListView*()> grid;  // the list the step paints
        bool opens = false;                        // the step opens the catalogue
        std::function<void()> check;               // after the first run: did the step do its work?
        bool scans = false;                        // it narrows the file list: a plain table scan is a second reference
        // What the step's first run after an opening starts from, set up untimed after the
        // step's `prepare` (a tree node's view, the view the view before it leaves); none: the
        // list the opening showed.
        std::function<void()> firstFrom = nullptr;
    };
    // Steps taken one after the other in each run (the views each start from the one before).
    struct Group {
        std::vector<Step> steps;
        std::function<void()> after;  // after the group's runs: back to the plain file list
    };

    // Every step once, the window alone, so that no timed run is the first; the runs each
    // group of steps gets, from the times it took.
    std::vector<int> runAlone(const std::vector<Group>& groups)
    {
        std::vector<int> runs;
        for (const Group& g : groups) {
            double took = 0, shortest = kShortStep;
            for (const Step& step : g.steps) {
                step.prepare(0);
                const double seconds = timeStep(*step.watch, [&] { step.act(0); }).seconds;
                took += seconds;
                shortest = std::min(shortest, seconds);
                if (step.check) step.check();
            }
            if (g.after) g.after();
            runs.push_back(shortest < kTinyStep                         ? kRunsOfTinySteps
                           : took < kShortGroup || shortest < kShortStep ? kRunsOfShortGroups
                                                                         : runs_);
        }
        return runs;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    static double medianOf(const std::vector<Timing>& timings, double Timing::*part)
    {
        std::vector<double> v;
        for (const Timing& t : timings) v.push_back(t.*part);
        return median(v);
    }

    [[noreturn]] static void fail(const std::string& what)
    {
        std::fprintf(stderr, "%s\n", what.c_str());
        abandon();
    }

    // Runs one step and waits until the watched list painted after it; the stall and input
    // watches run on until the events the step left are handled.
    Timing timeStep(PaintWatch& watch, const std::function<void()>& step)
    {
        typing_.prepare();
        const int mark = watch.paints;
        typing_.start();
        stalls_.start();
        QElapsedTimer t;
        t.start();
        step();
        // A list painted during the step (while it waited for a read) ends it where it returns.
        if (watch.paints == mark) updates_.arm(&watch, &t);
        while (watch.paints == mark && t.elapsed() < 10000) QApplication::processEvents();
        // The list painted in the loop's turn: the step ends with that painting, unless the
        // window read on after it in the same turn (a list emptied before its read paints
        // first). What the loop handled after it otherwise (keys typed meanwhile, which the
        // reference does not get) is not the step's work.
        const auto [painted, readsThen] = updates_.disarm();
        const qint64 ended = painted >= 0 && readsThen == gQueriesRead ? painted : t.nsecsElapsed();
        const double seconds = double(ended) / 1e9;
        settle();
        const double stall = stalls_.stop();
        const double typing = typing_.stop();
        return {seconds, stall, typing};
    }

    [[noreturn]] static void failed(RawReference& raw, const QString& sql)
    {
        std::fprintf(stderr, "reference: %s\n%s\n", qPrintable(raw.lastError()), qPrintable(sql));
        abandon();
    }

    // The screen from `firstRow` (-1: the last screen) of a result, shown. A keyed result's rows
    // are read by key as the list's host reads them: a block of about two screens centred on
    // the rows shown, kept while the screens shown stay inside it.
    void paintScreen(RawReference& raw, const Query& query, const RawResult& result, const Surface& surface,
                     int firstRow)
    {
        if (!result.keyed) {
            paintRows(result.table, surface, firstRow, result.rows());
            return;
        }
        const int total = result.rows();
        if (firstRow < 0) firstRow = std::max(0, total - surface.rows);
        const int lastRow = std::min(firstRow + surface.rows, total) - 1;
        if (block_.result != &result || firstRow < block_.first || lastRow > block_.last) {
            const auto [first, last] = RowBlockAround(firstRow, lastRow, total, surface.size.height(), surface.rowHeight);
            block_.result = &result;
            block_.first = first;
            block_.last = last;
            if (!raw.rowsByKey(query.sql, query.parameters, result, first, last - first + 1, block_.rows))
                failed(raw, query.sql);
        }
        paintRows(block_.rows, surface, firstRow - block_.first, total);
    }

    // The reference of one run of a step: what the window read while it was set up (untimed),
    // then, timed, the catalogue opened when the step opens it, the step's queries read as
    // the window reads them (keys first where it does), and the first screen of the largest
    // result read by key and painted.
    // `on`: the reference's connection (the one kept open unless told).
    double referenceOnce(const std::vector<Query>& before, const std::vector<Query>& queries, const Surface& surface,
                         bool opens, std::vector<int>* rowCounts = nullptr, RawReference* on = nullptr)
    {
        RawReference* raw = on ? on : &raw_;
        for (const Query& q : before) {
            RawResult result;
            if (!raw->read(q.sql, q.parameters, kKeyedRowsDefault, result)) failed(*raw, q.sql);
        }
        QElapsedTimer t;
        t.start();
        std::unique_ptr<RawReference> opened;
        if (opens) {
            opened = std::make_unique<RawReference>();
            if (!opened->open(catalogue_, kProgramKey)) failed(*opened, catalogue_);
            raw = opened.get();
        }
        std::vector<RawResult> results(queries.size());
        block_ = {};  // a list read again keeps none of the rows it read before
        size_t largest = 0;
        for (size_t q = 0; q < queries.size(); ++q) {
            if (!raw->read(queries[q].sql, queries[q].parameters, kKeyedRowsDefault, results[q]))
                failed(*raw, queries[q].sql);
            if (results[q].rows() > results[largest].rows()) largest = q;
        }
        if (!results.empty()) paintScreen(*raw, queries[largest], results[largest], surface, 0);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (rowCounts)
            for (const RawResult& r : results) rowCounts->push_back(r.rows());
        return seconds;
    }

    // The former reference: every row of every query into plain arrays, the first screen of the
    // largest painted from them.
    double wholeReference(const std::vector<Query>& queries, const Surface& surface)
    {
        QElapsedTimer t;
        t.start();
        std::vector<RawTable> tables(queries.size());
        size_t largest = 0;
        for (size_t q = 0; q < queries.size(); ++q) {
            if (!raw_.run(queries[q].sql, queries[q].parameters, tables[q])) failed(raw_, queries[q].sql);
            if (tables[q].rows() > tables[largest].rows()) largest = q;
        }
        if (!tables.empty()) paintRows(tables[largest], surface, 0, tables[largest].rows());
        return double(t.nsecsElapsed()) / 1e9;
    }

    // `sql` as one scan of the file table: the table read without its indexes, and a path
    // search, which the window joins from the files its path table found, put into the WHERE
    // as a plain condition on the file's own path.
    static QString plainScan(QString sql)
    {
        static const QRegularExpression table(QStringLiteral("\\bMainFiles as F\\b"));
        static const QRegularExpression pathJoin(
            QStringLiteral(" Inner Join tv_pathfound\\('MainFiles','tPath','MainFiles_C3'\\) As PF on PF\\.ID=F\\.ID"
                           " And PF\\.Pattern=('(?:[^']|'')*')"));
        static const QRegularExpression where(QStringLiteral("\\)\\s+where\\s"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression order(QStringLiteral("\\s+ORDER BY\\s"), QRegularExpression::CaseInsensitiveOption);
        sql.replace(table, QStringLiteral("MainFiles as F NOT INDEXED"));
        const QRegularExpressionMatch join = pathJoin.match(sql);
        if (!join.hasMatch()) return sql;
        const QString condition = QStringLiteral("F.tPath like ") + join.captured(1);
        sql.remove(join.capturedStart(), join.capturedLength());
        if (const QRegularExpressionMatch w = where.match(sql, join.capturedStart()); w.hasMatch())
            return sql.insert(w.capturedEnd(), condition + QStringLiteral(" And "));
        const QRegularExpressionMatch o = order.match(sql, join.capturedStart());
        return sql.insert(o.hasMatch() ? o.capturedStart() : sql.size(), QStringLiteral(" where ") + condition);
    }

    // The plainest way to narrow the file list: one scan of the table, every row that passes
    // the step's conditions read whole and sorted by the engine, the first screen painted.
    double scanReference(const std::vector<Query>& queries, const Surface& surface)
    {
        QElapsedTimer t;
        t.start();
        std::vector<RawTable> tables(queries.size());
        size_t largest = 0;
        for (size_t q = 0; q < queries.size(); ++q) {
            const QString sql = plainScan(queries[q].sql);
            if (!raw_.run(sql, queries[q].parameters, tables[q])) failed(raw_, sql);
            if (tables[q].rows() > tables[largest].rows()) largest = q;
        }
        if (!tables.empty()) paintRows(tables[largest], surface, 0, tables[largest].rows());
        return double(t.nsecsElapsed()) / 1e9;
    }

    // The list's header and visible columns, each painted from the result's column of the same
    // name, and put on the screen with the number of rows read.
    void paintRows(const RawTable& table, const Surface& surface, int firstRow, int rows)
    {
        reference_.showRows(table, surface, firstRow, rows);
    }

    // The runs of a group: in each, every step of the window and at once its reference.
    void runGroup(const Group& g, int runs)
    {
        std::vector<std::vector<Timing>> timings(g.steps.size());
        std::vector<std::vector<double>> references(g.steps.size()), wholes(g.steps.size()), scans(g.steps.size());
        // What the window read in each step, and the list it showed, by the parity of the run
        // (a sort changes its direction every run): a reference that goes first takes them
        // from the window's run two before.
        struct Seen {
            std::vector<Query> queries;
            Surface surface;
            bool set = false;
        };
        std::vector<std::array<Seen, 2>> seen(g.steps.size());
        for (int i = 0; i < runs; ++i)
            for (size_t s = 0; s < g.steps.size(); ++s) {
                const Step& step = g.steps[s];
                Seen& last = seen[s][size_t(i % 2)];
                processors_.keep();
                gQueries.clear();
                step.prepare(i);
                settle();
                const std::vector<Query> before = gQueries;
                const bool referenceFirst = (i / 2) % 2 == 1;
                if (referenceFirst) {
                    references[s].push_back(referenceOnce(before, last.queries, last.surface, step.opens));
                    if (step.scans) scans[s].push_back(scanReference(last.queries, last.surface));
                    settle();  // what the reference left for the event loop is not the window's work
                }
                gQueries.clear();
                timings[s].push_back(timeStep(*step.watch, [&] { step.act(i); }));
                // Every run reads what the run two before read, or its figure is void: a
                // reference that went first did the work of that run, and a window that went
                // first set the work of the references after it. The first run of each kind
                // is compared with the runs two after it.
                if (last.set && gQueries != last.queries)
                    fail(step.name + ": the window read otherwise than in its run before the last");
                if (referenceFirst) continue;
                last = {gQueries, surfaceOf(step.grid()), true};
                std::vector<int> rowCounts;
                references[s].push_back(referenceOnce(before, last.queries, last.surface, step.opens, &rowCounts));
                if (step.scans) scans[s].push_back(scanReference(last.queries, last.surface));
                // The list's rows come from one of the queries: the reference read as many.
                const int shown = step.grid()->RowCount();
                if (i == 0 && std::find(rowCounts.begin(), rowCounts.end(), shown) == rowCounts.end())
                    fail(step.name + ": the window shows " + std::to_string(shown) + " rows, no query of the reference read as many");
                if (whole_) wholes[s].push_back(wholeReference(last.queries, last.surface));
            }
        if (g.after) g.after();
        for (size_t s = 0; s < g.steps.size(); ++s) {
            const char* name = g.steps[s].name.c_str();
            if (g.steps[s].scans)
                reportWithScan(name, medianOf(timings[s], &Timing::seconds), median(references[s]), median(scans[s]));
            else
                report(name, medianOf(timings[s], &Timing::seconds), median(references[s]));
            if (whole_) report(name, medianOf(timings[s], &Timing::seconds), median(wholes[s]), "whole_reference");
            std::printf("figure %s_longest_stall %.6f\n", name, medianOf(timings[s], &Timing::stall));
            std::printf("figure %s_typing_held %.6f\n", name, medianOf(timings[s], &Timing::typing));
        }
        std::fflush(stdout);
    }

    // Each step's first run as the user meets it: the step first after the program's start,
    // in a process of its own started as the program starts (the engine, its page caches,
    // the window system and the process's memory new, the catalogue's check starting beside
    // the window), on the program's window once it painted its list, what the step starts
    // from set up, the step timed (firstRunHere, in that process). The reference's first run
    // follows in the same process on a connection of its own opened afresh, which reads what
    // the window read since its start untimed. Medians of kFirstRuns such processes, of more
    // for a short step, whose first run moves with every moment of load:
    //   figure <step>_first_run <seconds>    figure <step>_first_run_reference <seconds>
    //   ratio <step>_first_run <window / reference>
    void firstRuns(const std::vector<Group>& groups, int files)
    {
        // Each process starts on the processors found to run alike just before: a probe
        // inside it would leave its window's thread on caches of the probe's loop, and its
        // reference, after it, on warm ones. A second or so from the probe to the step.
        const auto everyProcessor = qScopeGuard([this] { processors_.letGo(); });
        for (size_t g = 1; g < groups.size(); ++g)
            for (size_t s = 0; s < groups[g].steps.size(); ++s) {
                const Step& step = groups[g].steps[s];
                std::vector<double> window, reference;
                for (int run = 0, runs = kFirstRuns; run < runs; ++run) {
                    processors_.keepNow();
                    const QList<QByteArray> said =
                        ChildSaid({QString::fromLatin1(kFirstRunArgument), QString::number(files),
                                   QStringLiteral("%1.%2").arg(g).arg(s)},
                                  "first_run");
                    if (said.size() != 3) fail(step.name + ": its first run in a process of its own failed");
                    window.push_back(said[1].toDouble());
                    reference.push_back(said[2].toDouble());
                    if (run + 1 == kFirstRuns) {
                        const double took = median(window);
                        runs = took < kTinyStep    ? kFirstRunsOfTinySteps
                               : took < kShortStep ? kFirstRunsOfShortSteps
                                                   : kFirstRuns;
                    }
                }
                report((step.name + "_first_run").c_str(), median(window), median(reference));
            }
    }

    vantile::ListView* filesGrid() const { return window_->lstMainFiles()->grid(); }
    vantile::ListView* drillGrid() const { return window_->lstMain()->grid(); }

    static void nothing(int) {}

    std::vector<Group> plan()
    {
        std::vector<Group> groups;
        groups.push_back({{openStep()}, nullptr});
        groups.push_back({viewSteps(), [this] { window_->BuildView(kViewFiles); settle(); }});
        groups.push_back({searchSteps(), [this] { clearSearch(); }});
        groups.push_back({filterSteps(), [this] { chooseFilter(0); }});
        groups.push_back({sortSteps(), nullptr});
        // MAINWINDOW_BENCH_STEPS (a pattern) times only the groups with a step it finds, after
        // the opening, which every later step needs: a quicker run while working on one of them.
        const QRegularExpression only(qEnvironmentVariable("MAINWINDOW_BENCH_STEPS"));
        if (only.pattern().isEmpty() || !only.isValid()) return groups;
        std::vector<Group> chosen{groups.front()};
        for (size_t g = 1; g < groups.size(); ++g)
            if (std::any_of(groups[g].steps.begin(), groups[g].steps.end(),
                            [&only](const Step& s) { return only.match(QString::fromStdString(s.name)).hasMatch(); }))
                chosen.push_back(groups[g]);
        return chosen;
    }

    Step openStep()
    {
        Step s{"open_to_painted_list", &files_,
               [this](int) {
                   window_->OpenDatabaseFile(empty_);
                   settle();
               },
               [this](int) { window_->OpenDatabaseFile(catalogue_); },
               [this] { return filesGrid(); }, true, nullptr};
        s.check = [this] {
            if (window_->lstMainFiles()->ItemCount() == 0) fail("the catalogue opened with no files shown");
        };
        return s;
    }

    // The views in turn, each from the one before; the tree views with their first node
    // opened (a key down from the root the view selects).
    std::vector<Step> viewSteps()
    {
        std::vector<Step> steps;
        // A first run starts from the view shown before, as the runs do.
        int shownBefore = kViewFiles;
        const auto from = [this](int mode) -> std::function<void()> {
            if (mode == kViewFiles) return nullptr;
            return [this, mode] { window_->BuildView(mode); };
        };
        auto view = [&](const char* name, int mode) {
            const bool files = mode == kViewFiles || mode == kViewNewFiles;
            steps.push_back({name, files ? &files_ : &drill_, nothing, [this, mode](int) { window_->BuildView(mode); },
                             [this, files] { return files ? filesGrid() : drillGrid(); }, false, nullptr});
            steps.back().firstFrom = from(shownBefore);
            shownBefore = mode;
        };
        auto firstNode = [&](const char* name) {
            steps.push_back({name, &drill_, nothing, [this](int) { press(treeTarget(), Qt::Key_Down); },
                             [this] { return drillGrid(); }, false, [this, name] {
                                 const auto item = window_->treeMain()->SelectedItem();
                                 if (!item || item->Level != 2) fail(std::string(name) + ": no first node opened");
                             }});
            steps.back().firstFrom = from(shownBefore);
        };
        view("view_new_files", kViewNewFiles);
        view("view_categories", kViewCategories);
        firstNode("categories_first_node");
        view("view_history", kViewHistory);
        firstNode("history_first_node");
        view("view_files", kViewFiles);
        return steps;
    }

    // A search as the pause after typing starts it, by file name and by path; each run begins
    // from the whole list again (untimed).
    std::vector<Step> searchSteps()
    {
        std::vector<Step> steps;
        auto search = [&](const char* name, int box, const QString& text) {
            steps.push_back({name, &files_,
                             [this](int) { clearSearch(); },
                             [this, box, text](int) {
                                 window_->searchPane()->cboSearch(box)->setEditText(text);
                                 window_->moTimer_Timer();
                             },
                             [this] { return filesGrid(); }, false, [this, name] {
                                 std::printf("figure %s_rows %d\n", name, window_->lstMainFiles()->ItemCount());
                             }, true});
        };
        search("search_after_pause", 1, QStringLiteral("dash"));
        search("search_path_after_pause", 2, QStringLiteral("/Q/"));
        // One that finds a few hundred files, as a search for a folder does: a list that short
        // is kept whole, and its rows are read by the keys found, not by searching again.
        search("search_path_few_after_pause", 2, QStringLiteral("/Q/29"));
        return steps;
    }

    // Back to the whole list.
    void clearSearch()
    {
        for (int b = 1; b <= 2; ++b) window_->searchPane()->cboSearch(b)->setEditText(QString());
        window_->moTimer_Timer();
        settle();
    }

    // A row of the filter pane chosen, as a click on it chooses it.
    void chooseFilter(int row)
    {
        SidePane* pane = window_->lvFilter();
        pane->SetCurrentRow(row);
        pane->RowChosen.raise(pane->Key(row));
        settle();
    }

    // Every selection of the filter pane, the shipped ones and one the user stored, each from
    // the whole list.
    std::vector<Step> filterSteps()
    {
        // A stored selection: names holding "Raid" of more than 100,000 bytes.
        constexpr qint32 kStoredId = 99;
        if (FilterPtr stored = AddSelection(window_->filters(), QStringLiteral("Große Raids"), kStoredId)) {
            stored->Add(QStringLiteral("tFile"), QStringLiteral("( )"), QStringLiteral("Raid"), QString());
            stored->Add(QStringLiteral("lSize"), QStringLiteral(">"), QStringLiteral("100000"), QString());
            window_->lvFilter()->AddRow(stored->Name, kStoredId);
        }
        std::vector<Step> steps;
        SidePane* pane = window_->lvFilter();
        for (int row = 1; row < pane->RowCount(); ++row) {
            const FilterPtr* selection = window_->filters().item(QString::number(pane->Key(row)));
            if (!selection) continue;
            const qint32 key = pane->Key(row);
            std::string name = "filter_" + asciiName((*selection)->Name);
            steps.push_back({name, &files_, [this](int) { chooseFilter(0); },
                             [this, row](int) {
                                 SidePane* p = window_->lvFilter();
                                 p->SetCurrentRow(row);
                                 p->RowChosen.raise(p->Key(row));
                             },
                             [this] { return filesGrid(); }, false, [this, name, key] {
                                 if (window_->lvFilter()->Key(window_->lvFilter()->CurrentRow()) != key)
                                     fail(name + ": not chosen");
                                 std::printf("figure %s_rows %d\n", name.c_str(), window_->lstMainFiles()->ItemCount());
                             }, true});
        }
        if (steps.size() < 2) fail("the filter pane has no selections");
        return steps;
    }

    // A name for a figure: lower-case letters, digits and "_".
    static std::string asciiName(const QString& text)
    {
        std::string name;
        for (const QChar c : text.toLower()) {
            if (c == u'ä') name += "ae";
            else if (c == u'ö') name += "oe";
            else if (c == u'ü') name += "ue";
            else if (c == u'ß') name += "ss";
            else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) name += char(c.unicode());
            else if (!name.empty() && name.back() != '_') name += '_';
        }
        while (!name.empty() && name.back() == '_') name.pop_back();
        return name;
    }

    // Sorts by every column the file list shows, changing the direction each run; the file
    // name last, whose order the paging then goes through.
    std::vector<Step> sortSteps()
    {
        static const char* const names[] = {"type", "name", "size", "path", "model", "os", "basic", "video",
                                            "memo", "archive_path", "created", "count", "category", "started"};
        const QStringList keys = ViewColumnKeys();
        SimpleReport* list = window_->lstMainFiles();
        std::vector<Step> steps;
        std::optional<Step> byName;
        for (const auto& column : list->grid()->Columns()->Items()) {
            if (column->Width() <= 0) continue;
            const QString key = column->Key();
            const qsizetype at = keys.indexOf(key);
            const std::string name =
                "sort_by_" + (at >= 0 && at < qsizetype(std::size(names)) ? std::string(names[at]) : asciiName(key));
            Step step{name, &files_, nothing,
                      [this, key](int run) {
                          SimpleReport* l = window_->lstMainFiles();
                          const auto c = l->grid()->Columns()->Item(Variant(key));
                          l->Resort(int16_t(c->Index()), run % 2 == 1);
                      },
                      [this] { return filesGrid(); }, false, nullptr};
            if (key == gtFileCaption) byName = step;
            else steps.push_back(step);
        }
        if (!byName) fail("no column " + gtFileCaption.toStdString());
        steps.push_back(*byName);
        return steps;
    }

    // Keys go to the list's surface, as a user's would.
    static QWidget* focusTarget(QWidget* control)
    {
        for (QWidget* w : control->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::StrongFocus) return w;
        return control;
    }
    QWidget* keyTarget() const { return focusTarget(window_->lstMainFiles()->grid()); }
    QWidget* treeTarget() const { return focusTarget(window_->treeMain()); }

    static void press(QWidget* target, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }


    static double seconds(const std::function<void()>& body)
    {
        QElapsedTimer t;
        t.start();
        body();
        return double(t.nsecsElapsed()) / 1e9;
    }

    // Each run pages the window and moves it to the end, then does the same with its reference
    // (the sort's keys, each page's rows read by key and painted): each End follows its own
    // paging, as a user's End follows the pages before it. `once`: the window alone, one run.
    void paging(bool once)
    {
        SimpleReport* list = window_->lstMainFiles();
        QWidget* target = keyTarget();
        target->setFocus();
        list->setSelectedIndex(0);
        press(target, Qt::Key_Home);
        settle();
        const Surface surface = surfaceOf(list->grid());
        // The sort's query, as the list reads it now.
        gQueries.clear();
        list->Requery();
        settle();
        if (gQueries.size() != 1) fail("the sorted list read " + std::to_string(gQueries.size()) + " queries");
        const Query sortQuery = gQueries.front();
        RawResult sorted;
        if (!once && !raw_.read(sortQuery.sql, sortQuery.parameters, kKeyedRowsDefault, sorted)) failed(raw_, sortQuery.sql);
        // A page down moves by the rows that fit whole. A short list is paged to a page before
        // its end, so that End still moves: a key that changes nothing paints nothing.
        const int page = std::max(1, list->grid()->ScrollWnd()->ScrollAreaHeight() / surface.rowHeight);
        const int pageDowns = std::clamp((list->ItemCount() - 1) / page - 1, 0, kPageDowns);

        std::vector<Timing> pages, ends;
        std::vector<double> pagesReference, endsReference;
        for (int i = 0; i < (once ? 1 : kRunsOfShortGroups); ++i) {
            if (!once) processors_.keep();
            list->setSelectedIndex(0);
            press(target, Qt::Key_Home);
            settle();
            pages.push_back(timeStep(files_, [&] {
                for (int p = 0; p < pageDowns; ++p) {
                    const int mark = files_.paints;
                    press(target, Qt::Key_PageDown);
                    while (files_.paints == mark) QApplication::processEvents();
                }
            }));
            ends.push_back(timeStep(files_, [&] { press(target, Qt::Key_End); }));
            if (once) return;
            // The reference starts where the window's timed pages start: its first screen
            // shown, with the rows read for it.
            block_ = {};
            paintScreen(raw_, sortQuery, sorted, surface, 0);
            pagesReference.push_back(seconds([&] {
                for (int p = 1; p <= pageDowns; ++p) paintScreen(raw_, sortQuery, sorted, surface, p * page);
            }));
            endsReference.push_back(seconds([&] { paintScreen(raw_, sortQuery, sorted, surface, -1); }));
        }
        if (list->SelectedIndex() != list->ItemCount() - 1)
            fail("End selected row " + std::to_string(list->SelectedIndex()) + " of " + std::to_string(list->ItemCount()));
        report("page_down_100", medianOf(pages, &Timing::seconds), median(pagesReference));
        std::printf("figure page_down_100_longest_stall %.6f\n", medianOf(pages, &Timing::stall));
        std::printf("figure page_down_100_typing_held %.6f\n", medianOf(pages, &Timing::typing));
        report("end", medianOf(ends, &Timing::seconds), median(endsReference));
        std::printf("figure end_longest_stall %.6f\n", medianOf(ends, &Timing::stall));
        std::printf("figure end_typing_held %.6f\n", medianOf(ends, &Timing::typing));
    }

    QString catalogue_, empty_;
    RawReference& raw_;
    int runs_;
    bool whole_;
    std::unique_ptr<frmMain> window_;
    PaintWatch files_, drill_;
    UpdateEnds updates_;
    StallWatch stalls_;
    TypingWatch typing_;
    ReferenceWindow reference_;
    // Each run's window and reference on processors of one speed (evenprocessors.h).
    EvenProcessorKeeper processors_;
    // The rows the reference's list read last: a block of a keyed result.
    struct Block {
        const RawResult* result = nullptr;
        int first = 0, last = -1;
        RawTable rows;
    } block_;
};

// The catalogue as an older version wrote it: without the indexes of kAddedIndexes, its free
// pages given back. Built once and kept beside the catalogue.
QString olderCatalogue(const QString& catalogue)
{
    QString older = catalogue;
    older.replace(QStringLiteral(".MDB"), QStringLiteral("_older.MDB"));
    if (QFile::exists(older)) return older;
    const QString part = older + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(catalogue, part)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(catalogue));
        abandon();
    }
    DbError e;
    auto db = Database::Open(part, kProgramKey, &e);
    if (!db) check(e, "open the older copy");
    for (const char* sql : kAddedIndexes)
        check(db->Execute(QStringLiteral("DROP INDEX ") + AddedIndexName(sql)), "drop");
    check(db->Execute(QStringLiteral("VACUUM")), "vacuum");
    db->Close();
    if (!QFile::rename(part, older)) {
        std::fprintf(stderr, "cannot keep the older catalogue as %s\n", qPrintable(older));
        abandon();
    }
    return older;
}

// The engine's quick check of every page, which a catalogue passes before anything is written
// to it (the window runs it beside the list above the foreground limit): median of three, each
// on a new connection, the key derived before the clock starts.
void printCheckCost(const QString& catalogue)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        DbError e;
        auto db = Database::Open(catalogue, kProgramKey, &e);
        if (!db) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(catalogue), qPrintable(e.description));
            abandon();
        }
        QElapsedTimer clock;
        clock.start();
        const DbError fault = db->QuickCheck();
        times.push_back(double(clock.nsecsElapsed()) / 1e9);
        db->Close();
        if (fault) {
            std::fprintf(stderr, "quick check: %s\n", qPrintable(fault.description));
            abandon();
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("figure quick_check %.6f\n", times[1]);
}



// Whether the figures named `names` are to be taken: MAINWINDOW_BENCH_STEPS, when given, finds
// one of them.
bool chosen(const char* names)
{
    const QRegularExpression only(qEnvironmentVariable("MAINWINDOW_BENCH_STEPS"));
    return only.pattern().isEmpty() || !only.isValid() || only.match(QString::fromLatin1(names)).hasMatch();
}

// The catalogue of `files` files: beside the benchmark, or in the folder MAINWINDOW_BENCH_DATA names.
QString catalogueOf(int files)
{
    const QString folder = qEnvironmentVariableIsSet("MAINWINDOW_BENCH_DATA")
                               ? qEnvironmentVariable("MAINWINDOW_BENCH_DATA")
                               : QCoreApplication::applicationDirPath();
    return folder + QStringLiteral("/mainwindow_bench_%1.MDB").arg(files);
}

// A settings file in `folder` that names `catalogue`, as the program finds it after the user
// worked with that catalogue; false when it could not be written.
bool writeSettings(const QString& folder, const QString& catalogue)
{
    QFile ini(folder + QStringLiteral("/Tovarin.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write((QStringLiteral("[MAIN]\r\nDatabase=") + catalogue + QStringLiteral("\r\n")).toUtf8());
    return true;
}

// The program started in this process as its main starts it, on a settings file in `folder`
// that names `catalogue`, until its file list shows rows; the window, or none after a minute.
std::unique_ptr<frmMain> startProgram(const QString& folder, const QString& catalogue)
{
    qApp->setWindowIcon(ProgramIcon());
    if (!writeSettings(folder, catalogue)) return nullptr;
    AnswerMessagesOnStderr(tv::vbOK);
    SetFirstRunWizardHook([](const WizardHost&) {});
    std::unique_ptr<QWidget> started = Main([] { return std::make_unique<frmMain>(); }, folder);
    std::unique_ptr<frmMain> window(static_cast<frmMain*>(started.release()));
    const QDeadlineTimer bound(60000);
    while (window->lstMainFiles()->ItemCount() == 0 && !bound.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (window->lstMainFiles()->ItemCount() == 0) return nullptr;
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return window;
}

// A step's first run in this process, the program started here (firstRunHere): prints
// "first_run <window seconds> <reference seconds>".
int RunFirstRun(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString catalogue = catalogueOf(std::atoi(argv[2]));
    QTemporaryDir program;
    // What the program reads as it starts is what the reference reads before the step.
    WatchQueries();
    std::unique_ptr<frmMain> window = startProgram(program.path(), catalogue);
    if (!window) {
        std::fprintf(stderr, "the program did not show the catalogue's files\n");
        abandon();
    }
    RawReference raw;
    Bench bench(catalogue, QString(), raw, 1, std::move(window));
    const auto [seconds, reference] = bench.firstRunHere(QString::fromLatin1(argv[3]));
    std::printf("first_run %.6f %.6f\n", seconds, reference);
    std::fflush(stdout);
    // Nothing of the program's end is the step's: the catalogue was only read.
    _exit(0);
}

// The program as the benchmark sets it up (its folder in `program`), on the catalogue of
// `files` files, built if there is none yet; the empty catalogue whose opening makes each run
// a real opening, or none when the set-up failed.
QString setUpProgram(const QTemporaryDir& program, int files)
{
    const QString catalogue = catalogueOf(files);
    // The engine takes its page caches as the program's does when it starts on this catalogue
    // (a catalogue not yet built is about 600 bytes a file); the benchmark's own first file is
    // the empty catalogue made below.
    ReserveEngineCache(QFile::exists(catalogue) ? QFileInfo(catalogue).size() : qint64(files) * 600);
    InitProgramPaths(program.path());
    InitProgramValues();
    UseBackgroundReads();
    AnswerMessagesOnStderr(tv::vbOK);
    SetFirstRunWizardHook([](const WizardHost&) {});
    if (!QFile::exists(catalogue)) {
        QElapsedTimer build;
        build.start();
        // One started file in five has one start in the history: 20,000 rows at 100,000 files.
        if (const QString error = BuildBenchCatalogue(catalogue, files, kCategories); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return {};
        }
        std::printf("figure build_catalogue %.3f\n", double(build.nsecsElapsed()) / 1e9);
    }
    // A second, empty catalogue: opening it between the runs makes each run a real opening.
    const QString empty = CreateDBFile(program.filePath(QStringLiteral("Empty.MDB")));
    if (empty.isEmpty() || !writeSettings(program.path(), empty)) return {};
    return empty;
}

// The window alone in this process, every step once (Bench::windowAlonePeak): prints
// "peak <MB>".
int RunWindowPeak(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int files = std::atoi(argv[2]);
    QTemporaryDir program;
    const QString empty = setUpProgram(program, files);
    if (empty.isEmpty()) return 1;
    RawReference raw;  // never opened
    Bench bench(catalogueOf(files), empty, raw, 1);
    std::printf("peak %.1f\n", bench.windowAlonePeak());
    std::fflush(stdout);
    _exit(0);
}

// The program started in this process on a fresh copy of the older catalogue, as the user
// starts it on a catalogue an older version wrote: its first opening, with the categories
// view chosen as the first index is built when the third argument is "view", until a write
// got through, which waits for the check and every index. Prints "peak <MB>", the process's.
int RunOlderPeak(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString catalogue = catalogueOf(std::atoi(argv[2]));
    const QString older = QString(catalogue).replace(QStringLiteral(".MDB"), QStringLiteral("_older.MDB"));
    const QString copy = QFileInfo(catalogue).absolutePath() + QStringLiteral("/mainwindow_bench_opening.MDB");
    const auto removeCopy = [&copy] {
        for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(copy + side);
    };
    removeCopy();
    if (!QFile::copy(older, copy)) {
        std::fprintf(stderr, "cannot copy the older catalogue\n");
        abandon();
    }
    std::atomic<int> phase{-1};
    SetWriteAfterCheckHook([&phase](int step) { phase = step; });
    QTemporaryDir program;
    std::unique_ptr<frmMain> window = startProgram(program.path(), copy);
    if (!window || !goDB || goDB->Name() != copy) {
        std::fprintf(stderr, "the program did not show the older catalogue's files\n");
        abandon();
    }
    if (std::strcmp(argv[3], "view") == 0) {
        // A small catalogue gets its indexes before it opens: nothing to wait for.
        const QDeadlineTimer bound(600000);
        while (phase < 1 && goDB->Checking() && !bound.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        window->BuildView(kViewCategories);
    }
    if (goDB->Execute(QStringLiteral("Delete * From Category Where ID = -1"))) {
        std::fprintf(stderr, "the older catalogue took no write\n");
        abandon();
    }
    std::printf("peak %.1f\n", double(residentPeakBytes()) / (1024.0 * 1024.0));
    std::fflush(stdout);
    removeCopy();
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kFirstStartArgument) == 0) return RunFirstStart(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kDropPagesArgument) == 0) return RunDropPages(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], kFirstRunArgument) == 0) return RunFirstRun(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kWindowPeakArgument) == 0) return RunWindowPeak(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kOlderPeakArgument) == 0) return RunOlderPeak(argc, argv);
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (files < 1) {
        std::fprintf(stderr, "usage: mainwindow_bench [files]\n");
        return 2;
    }
    const QString catalogue = catalogueOf(files);
    QTemporaryDir program;
    const QString empty = setUpProgram(program, files);
    if (empty.isEmpty()) return 1;
    {
        RawReference raw;
        // Five runs at every size: a shared machine's moments of load move a median of three.
        Bench bench(catalogue, empty, raw, 5);
        bench.run(files);
        if (chosen("older_catalogue_indexes_built")) bench.olderOpening(olderCatalogue(catalogue));
    }
    CloseDB();
    // The memory of the window and of the program, each in a process that holds nothing else:
    // the reference's copy of the engine and its heap are no part of them.
    const QString count = QString::number(files);
    if (chosen("peak_resident_mb")) {
        const QList<QByteArray> peak = ChildSaid({QString::fromLatin1(kWindowPeakArgument), count}, "peak");
        std::printf("figure peak_resident_mb %.0f\n", peak.size() == 2 ? peak[1].toDouble() : -1.0);
    }
    for (const auto& [name, view] : {std::pair{"older_opening_peak_resident_mb", "none"},
                                     std::pair{"older_opening_view_peak_resident_mb", "view"}}) {
        if (!chosen(name)) continue;
        const QList<QByteArray> older =
            ChildSaid({QString::fromLatin1(kOlderPeakArgument), count, QString::fromLatin1(view)}, "peak");
        std::printf("figure %s %.0f\n", name, older.size() == 2 ? older[1].toDouble() : -1.0);
    }
    std::fflush(stdout);
    if (chosen("first_start_to_painted_list")) {
        const FirstStarts warm = TimeFirstStarts(catalogue, 5, false);
        std::printf("figure first_start_to_painted_list %.6f\n", warm.painted);
        std::printf("figure first_start_longest_stall %.6f\n", warm.longestStall);
    }
    if (chosen("first_start_cold_to_painted_list")) {
        const FirstStarts cold = TimeFirstStarts(catalogue, 5, true);
        std::printf("figure first_start_cold_to_painted_list %.6f\n", cold.painted);
        std::printf("figure first_start_cold_longest_stall %.6f\n", cold.longestStall);
    }
    if (chosen("quick_check")) printCheckCost(catalogue);
    return 0;
}
