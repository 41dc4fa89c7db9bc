// The main window's catalogue: opening one, binding the panes to it and building its views.
#include "frmmain.h"
#include "columnstate.h"
#include "previewpane.h"
#include "searchpane.h"
#include "sidepane.h"
#include "viewsql.h"

#include "catalogue/core/formlayout.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modfiles.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modlang.h"
#include "catalogue/core/modmain.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/reports/simplereport.h"
#include "catalogue/reports/vtlsimplecontainer.h"
#include "catalogue/reports/vtlsplit.h"
#include "catalogue/tree/ctreeitem.h"
#include "catalogue/tree/ctreelevels.h"
#include "catalogue/tree/usertree.h"
#include "controls/grid/column.h"
#include "controls/grid/columns.h"
#include "platform/db/backgroundreads.h"
#include "platform/gui/eventwait.h"
#include "controls/grid/listview.h"
#include "platform/gui/modfont.h"
#include "platform/gui/msgbox.h"

#include "listcolumns.h"

#include <QApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace tv {

namespace {

// New files up to this many are read on the window's thread: a switch to a thousand of them
// takes no longer there (a few milliseconds) than with their read handed over and waited for.
constexpr qint64 kFewNewFilesReadHere = 1000;

// Keeps the busy pointer up while the window works.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool frmMain::ActivateDatabase(const QString& path)
{
    // The opening reads the catalogue several times in a row (its key, its version, its
    // count, the list): together they hold the window quietly no longer than one read may.
    SharedPatience patience;
    bool opened = false;
    if (!path.isEmpty() && (path != gtDBPath || FirstActivation || !goDB)) {
        if (!FileExists(path)) {
            MsgBox(Translate(QStringLiteral("Die Datenbank liegt nicht im Pfad: ")) + path, vbCritical, kAppTitle);
            if (const int at = RecentPosition(mSettings.RecentDatabases, path)) {
                mSettings.RecentDatabases.remove(at);
                FillRecentMenus();
            }
        } else if (GetListLayout(), ConnectDB(path)) {
            BusyPointer busy;
            gtDBPath = path;
            SetCaption();
            treeMain_->setDataBase(goDB);
            lstMain_->setDataBase(goDB);
            if (ViewMode() == kViewFiles || ViewMode() == kViewNewFiles) lstMainFiles_->setAutoRefresh(false);
            lstMainFiles_->setRecordSource(QString());
            lstMainFiles_->setDataBase(goDB);
            // A first list of every file counts them as it reads: no count of its own before it.
            goFileManager->InitCountAtFirstView();
            BuildView(ViewMode());
            if (ViewMode() == kViewFiles || ViewMode() == kViewNewFiles) lstMainFiles_->setAutoRefresh(true);
            // A path already in the list keeps its place.
            if (RecentPosition(mSettings.RecentDatabases, path) == 0) {
                LimitRecentList(mSettings.RecentDatabases, path);
                FillRecentMenus();
            }
            preview_->ClearPreview();
            UpdatePreview();
            opened = true;
            // Once the window has shown the catalogue, before the user's first step.
            ReadNewFilesAheadWhenIdle(goDB, 0);
        }
    }
    EnableCatalogueCommands();
    return opened;
}

bool frmMain::CatalogueDamaged(const QString& path, const DbError& damage)
{
    EnableCatalogueCommands();
    ShowCounts();
    // The offer waits until no job window or read holds the catalogue: compaction closes it.
    if (QApplication::activeModalWidget() || InEventWait()) return false;
    if (!OfferToCompactDamaged(path, damage.description)) return true;
    // As at shutdown: no pane may read the catalogue while it is compacted.
    treeMain_->setDataBase(nullptr);
    lstMain_->setDataBase(nullptr);
    lstMainFiles_->setDataBase(nullptr);
    CloseDB();
    // In its job window, as from the menu: the copy of a large catalogue takes a while, and the
    // window says what it does meanwhile instead of standing still.
    RunProcess(frmProcess::actCompact, QString());
    ActivateDatabase(path);
    return true;
}

void frmMain::BuildView(int newViewMode, bool& showCategory, bool keepTree)
{
    if (gtDBPath.isEmpty() || !goDB) return;
    QElapsedTimer clock;
    clock.start();
    BusyPointer busy;
    InBuildView = true;
    const auto built = qScopeGuard([this] { InBuildView = false; });
    // After a language switch the layouts were kept already, under the new captions.
    if (PendingKeyRenames.isEmpty()) GetListLayout();
    // One of the two lists stands beside the preview.
    // A list that had the focus hands it to the list shown in its place: hidden, it would pass
    // it on to the preview beside it, where the arrow keys and Return do nothing.
    const auto showList = [this](QWidget* shown, QWidget* hidden) {
        const QWidget* focused = QApplication::focusWidget();
        const bool hadFocus = focused && (focused == hidden || hidden->isAncestorOf(focused));
        hidden->hide();
        shown->show();
        ArrangeLists();
        QWidget* list = shown == splitList_ ? static_cast<QWidget*>(lstMain_) : shown;
        if (hadFocus)
            if (QWidget* stop = FirstTabStop(this, list)) stop->setFocus(Qt::OtherFocusReason);
    };
    const bool drillDownShown = ViewMode() == kViewCategories || ViewMode() == kViewHistory;
    std::vector<ColumnState> saved =
        ReadColumnState((drillDownShown ? lstMain_->Columns() : lstMainFiles_->Columns()).get());
    RenameStateKeys(saved, PendingKeyRenames);

    if (HasCategoryColumn()) {
        showCategory = true;
    } else if (showCategory) {
        if (!MainListColumns.isEmpty()) MainListColumns += QStringLiteral("@@@");
        MainListColumns += QStringLiteral("tCategory");
    }
    if (newViewMode > 0) mSettings.ViewMode = newViewMode;
    const int mode = mSettings.ViewMode;
    for (int kind = kViewFiles; kind <= kViewHistory; ++kind) mnuView_[kind]->setChecked(kind == mode);
    QStringList& layouts = mSettings.ListLayouts;
    const int layoutIndex = GetLayoutIndex(mode);
    if (layouts.value(layoutIndex).isEmpty()) layouts[layoutIndex] = layouts.value(0);

    // The search the view is built with; a later search is due only when a box differs.
    SearchTexts = search_->Texts();
    search_->cmdStopSearch()->setEnabled(search_->HasSearchText());
    ViewRequest request = ViewRequestFor(mode, showCategory);
    if (request.Selection) WarnIgnoredConditions(*request.Selection);
    // Asked at every view until all are there: an older catalogue gains them beside the window
    // meanwhile.
    const bool complete = !viewIndexesComplete_.owner_before(goDB) && !goDB.owner_before(viewIndexesComplete_);
    if (!complete) {
        request.MissingIndexes = AbsentIndexes(*goDB, ViewIndexes());
        if (request.MissingIndexes.isEmpty()) viewIndexesComplete_ = goDB;
    }
    const ViewSql sql = BuildViewSql(request);

    if (mode == kViewCategories || mode == kViewHistory) {
        const bool autoRefresh = lstMain_->AutoRefresh();
        lstMain_->setAutoRefresh(false);
        const QStringList& levels = sql.ListLevels;
        if (mode == kViewHistory) {
            lstMain_->setSortMode(1);
            lstMain_->levels()->Setup(levels);
            lstMain_->setSortMode(2);
        } else {
            lstMain_->setSortMode(0);
            lstMain_->levels()->Setup(levels);
        }
        if (!keepTree) {
            ApplyColumnState(lstMain_->Columns().get(), saved, !showCategory);
            treeMain_->levels()->Setup(sql.TreeLevels);
            if (const auto root = treeMain_->TreeItems(0)) root->SetExpanded(true);
            treeMain_->Refresh();
        } else if (const auto item = treeMain_->SelectedItem(); item && item->Level >= 2) {
            lstMain_->Synchronize(item);
        }
        lstMain_->setAutoRefresh(autoRefresh);
        showList(splitList_, lstMainFiles_);
    } else {
        // The files new since the opening are mostly none or a few. Read here, on the window's
        // own connection, they show at once; handed to the reading thread, whose cache the last
        // long list filled with other pages, they cost several times their read.
        std::optional<ReadsWhereAsked> fewRows;
        if (mode == kViewNewFiles && goFileManager && goFileManager->NewFilesAtMost(kFewNewFilesReadHere))
            fewRows.emplace();
        lstMainFiles_->setAutoRefresh(false);
        lstMainFiles_->setRecordSource(QString());
        lstMainFiles_->setLayout(layouts.value(layoutIndex));
        lstMainFiles_->setRecordSource(sql.Files);
        SetupFileColumns(lstMainFiles_->Columns().get(), layouts.value(layoutIndex),
                         lstMainFiles_->grid()->Font()->toQFont());
        lstMainFiles_->setAutoRefresh(true);
        fewRows.reset();
        showList(lstMainFiles_, splitList_);
    }
    lvViews_->SetCurrentRow(mode - 1);
    // A search for newer text stopped the reads: it follows at once and tells what it found.
    if (ReadsStopped()) return;
    // The list was just read again, with what other programs added or deleted meanwhile: so
    // is the total beside it. A list of every file has just counted them.
    if (goFileManager) {
        if (mode == kViewFiles && sql.Where.isEmpty() && request.PathSearch.isEmpty() && !lstMainFiles_->ReadFailed())
            goFileManager->TakeListedCount(lstMainFiles_->ItemCount());
        else
            goFileManager->CountFilesIfChangedElsewhere();
    }
    ShowCounts();
    UpdateActions();
    ShowInfo(DurationText(lvViews_->Text(mode - 1), clock.elapsed() / 1000.0));
}

ViewRequest frmMain::ViewRequestFor(int mode, bool showCategory) const
{
    ViewRequest request;
    request.ViewMode = mode;
    request.ShowCategory = showCategory;
    if (goFileManager) {
        request.LastID = goFileManager->lStartFileID;
        request.NewestID = goFileManager->lMaxFilesID;
        request.FileCount = goFileManager->FileCount;
    }
    request.ViewCaption = mnuView_[mode]->text();
    const QStringList texts = search_->Texts();
    request.FileSearch = texts.value(1);
    request.PathSearch = texts.value(2);
    const FilterPtr* selection = mSettings.Filters.item(QString::number(CurrentFilterKey));
    if (CurrentFilterKey != 0 && selection) request.Selection = selection->get();
    return request;
}

void frmMain::ReadNewFilesAheadWhenIdle(const std::weak_ptr<Database>& catalogue, int delayMs)
{
    QTimer::singleShot(delayMs, this, [this, catalogue] {
        if (!goDB || catalogue.lock() != goDB) return;
        // Not inside the wait for another read, nor beside a job window that may write.
        if (InEventWait() || QApplication::activeModalWidget()) {
            ReadNewFilesAheadWhenIdle(catalogue, 200);
            return;
        }
        ReadNewFilesAhead();
    });
}

void frmMain::ReadNewFilesAhead()
{
    // Their list is read on the window's own connection while they are few (see BuildView):
    // opened once now, while the window waits for the user, its first switch finds the SQL
    // translated and the statements made. Only the texts are kept, never a row.
    if (!goDB || ViewMode() == kViewNewFiles || !goFileManager || !goFileManager->NewFilesAtMost(kFewNewFilesReadHere))
        return;
    const ViewSql sql = BuildViewSql(ViewRequestFor(kViewNewFiles, HasCategoryColumn()));
    const ReadsWhereAsked here;
    lstMainFiles_->ReadAhead(sql.Files);
}

void frmMain::GetListLayout()
{
    const bool drillDown = ViewMode() == kViewCategories || ViewMode() == kViewHistory;
    const auto columns = drillDown ? lstMain_->Columns() : lstMainFiles_->Columns();
    if (!columns || columns->Count() == 0) return;
    mSettings.ListLayouts[GetLayoutIndex(ViewMode())] = drillDown ? lstMain_->Layout() : lstMainFiles_->Layout();
    MainListColumns = VisibleColumnFields(columns.get());
}

} // namespace tv
