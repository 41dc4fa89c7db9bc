/*
 * Shows the rows of a query text (the record source) in a virtual grid, with a progress bar below
 * it that takes room only while visible. setRecordSource or setDataBase runs OpenView: DataSetup
 * builds and opens the parameter query and counts its rows, then ColumnSetup builds one grid
 * column per field. The grid then asks for rows in blocks through onFetchData, which reads them
 * around the visible range and notes their bounds in firstCached_ and lastCached_. Requeries and
 * re-sorts keep the selected row through RememberSelectedKey and RestoreSelectedKey. With
 * OptimizeLoad the opening waits until the control is on screen, and the grid's events reach the
 * host as the control's own signals.
 */
#include "simplereport.h"

#include "frmcolumnheader.h"
#include "frmsearch.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/tree/modsqltree.h"
#include "platform/component/propertybag.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/database.h"
#include "platform/gui/imagelist.h"
#include "platform/gui/modfont.h"
#include "catalogue/core/modlang.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/systimer.h"
#include "platform/runtime/format.h"

#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>

namespace tv {

namespace {

// The hourglass pointer while the control works; back to normal whatever happens.
auto busyPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The caller must keep the guard in a named variable (as `auto busy`): a discarded temporary
    // would restore the cursor at the end of the same statement.
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

// In the default rounding mode std::nearbyint rounds halves to the even neighbour: 19.5 gives 20
// and 2.5 gives 2. RowBlockAround relies on this.
int32_t roundEven(double v) { return int32_t(std::nearbyint(v)); }

// The two sort arrows of the header, 8 x 8: image 1 points up, image 2 down.
std::shared_ptr<ImageList> makeSortArrows()
{
    auto list = std::make_shared<ImageList>();
    // The list keeps its images at their own size: scaled to the usual 16, they blur.
    list->ImageWidth = list->ImageHeight = 8;
    for (bool up : {true, false}) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Row y draws from x = 3 - y to 4 + y, so it is 2, 4, 6 and 8 pixels wide, which makes a
        // triangle. The up arrow puts its 2-pixel tip on row 2 and the down arrow puts it on row
        // 5.
        for (int y = 0; y < 4; ++y)
            for (int x = 3 - y; x <= 4 + y; ++x) image.setPixel(x, up ? 2 + y : 5 - y, qRgb(96, 96, 96));
        list->Add(image);
    }
    return list;
}

} // namespace

SimpleReport::SimpleReport(QWidget* parent) : QWidget(parent)
{
    grid_ = new vantile::ListView(this);
    grid_->InitProperties();
    // The grid gets only a row count (setRowCount). It asks for its rows through FetchData, which
    // onFetchData answers.
    grid_->DataMode = vantile::vtlVirtual;
    grid_->setToolTipMode(vantile::vtlCellTips);
    grid_->setBorderAppearance(0);
    grid_->setBorderType(15);
    grid_->setSnapMode(true);
    grid_->SmoothTracking = true;
    grid_->EmptyHeader = true;
    progressBar_ = new QProgressBar(this);
    progressBar_->hide();
    imglArrows_ = makeSortArrows();
    clock_.start();

    // connections_ holds every subscription. The destructor clears it first, so that no grid event
    // reaches these handlers while the members are torn down.
    connections_.emplace_back(grid_->FetchData.connect(
        [this](int32_t s, int32_t e, int32_t& pos, Variant& block) { onFetchData(s, e, pos, block); }));
    connections_.emplace_back(grid_->FetchContents.connect(
        [this](int32_t r, int32_t c, Variant& v, Variant& i) { onFetchContents(r, c, v, i); }));
    connections_.emplace_back(grid_->HeaderClick.connect([this](int32_t i, int16_t b) { onHeaderClick(i, b); }));
    connections_.emplace_back(grid_->SelectionChanged.connect([this] { onSelectionChanged(); }));
    connections_.emplace_back(grid_->KeyDown.connect([this](int16_t& k, int16_t& s) { onKeyDown(k, s); }));
    connections_.emplace_back(grid_->KeyPress.connect([this](int16_t& k) { onKeyPress(k); }));
    // One grid click is raised twice, as ItemClick without the column and as ItemClickEx with it;
    // the grid's last two arguments are dropped.
    connections_.emplace_back(grid_->ItemClick.connect([this](int32_t row, int32_t col, int16_t b, int16_t k, int32_t,
                                                              int32_t) {
        ItemClick.raise(row, b, k);
        ItemClickEx.raise(row, col, b, k);
    }));
    connections_.emplace_back(
        grid_->ItemDblClick.connect([this](int32_t row, int32_t) { ItemDblClick.raise(row, int16_t(1), int16_t(0)); }));
    connections_.emplace_back(grid_->CellTip.connect([this](int32_t r, int32_t c, QString& t) { CellTip.raise(r, c, t); }));
    // The grid's last out-parameter is not passed on to the host.
    connections_.emplace_back(grid_->FetchStyleEx.connect(
        [this](int32_t r, int32_t c, int32_t status, Variant& v, int32_t& fs, int32_t& tc, int32_t& bc, int32_t&) {
            FetchStyle.raise(r, c, status, v, fs, tc, bc);
        }));
    // The host starts its own drag when it wants one; the grid never runs its cell drag.
    connections_.emplace_back(grid_->CellDrag.connect(
        [this](int32_t, int32_t, int32_t row, int32_t, int32_t, int32_t, int32_t, int16_t shift, bool& cancel) {
            DragItem.raise(row, shift);
            cancel = true;
        }));
}

SimpleReport::~SimpleReport()
{
    // The order matters: the signals are cut first, then the find dialog goes, then CloseData
    // closes the recordset before its query, and the database is released last, so both close
    // while it is still held.
    connections_.clear();
    delete frmFind_;
    frmFind_ = nullptr;
    CloseData();
    db_.reset();
}

void SimpleReport::reportError(const char* procedure, const QString& description) const
{
    // The list's failures are the engine's, reading the catalogue; but for a read stopped
    // because newer input made it obsolete, whose list is read again at once.
    if (ReadsStopped()) return;
    // The message box's title names the procedure that failed.
    MsgBox(FailureText(QStringLiteral("Fehler beim Lesen der Datenbank: "), description), vbCritical,
           QStringLiteral("Q16-Report-Fehler: ") + QString::fromLatin1(procedure));
}

void SimpleReport::reportError(const char* procedure, const DbError& error) const
{
    // Damage is told by the catalogue's damage notice, which comes next or was given, and is
    // the one word about it.
    if (DamageToldElsewhere(error)) return;
    reportError(procedure, error.description);
}

// ---- persistence ---------------------------------------------------------------------------

void SimpleReport::InitProperties()
{
    setBorderStyle(1);
    setGridLines(false);
    maxColWidth_ = 300;
    currencyFormat_ = QStringLiteral("Currency");
    currencyFactor_ = 1.0;
    // -1 means "no column". filterActive, ColumnSetup and RestoreSelectedKey test for it before
    // they use the value as a field.
    filterColumn_ = Variant(int32_t(-1));
    imageColumn_ = Variant(int32_t(-1));
    keyColumn_ = Variant(int32_t(-1));
    translateIcons_ = false;
    invisibleColMode_ = 1;
    autoSizeMode_ = 1;
    lockUpdate_ = false;
    dblClickOnReturn_ = true;
    searchMode_ = 0;
    multiSelect_ = false;
    sortMode_ = 0;
    recordsetType_ = 1;
    showContextMenu_ = true;
    showThousands_ = false;
    hoverSelect_ = false;
    grid_->setSnapMode(true);
    enableHotKeys_ = true;
    grid_->setScrollbarStyle(3);
}

void SimpleReport::ReadProperties(const PropertyBag& bag)
{
    auto read = [&bag](const char* key, const Variant& def) { return bag.ReadProperty(QString::fromLatin1(key), def); };
    // A colour may come as a negative Long (a system colour) or as its unsigned value.
    setBackColor(uint32_t(int64_t(read("BackColor", Variant(double(0x80000005u))).toDouble())));
    setBorderStyle(read("BorderStyle", Variant(int16_t(1))).toInt());
    // Only a stored font object replaces the grid's font; without one the grid keeps its own.
    if (auto font = read("Font", Variant()).as<StdFont>()) setFont(font);
    setEnabled(read("Enabled", Variant(true)).toBool());
    setGridLines(read("GridLines", Variant(false)).toBool());
    maxColWidth_ = read("MaxColWidth", Variant(int16_t(300))).toInt();
    currencyFormat_ = read("CurrencyFormat", Variant(QStringLiteral("Currency"))).text();
    // A stored factor of 0 or below would divide every currency value by nothing: the same
    // rule as setting the property keeps 1.
    const double factor = read("CurrencyFaktor", Variant(1.0)).toDouble();
    currencyFactor_ = factor > 0 ? factor : 1.0;
    filterColumn_ = read("FilterColumn", Variant(int16_t(-1)));
    filterValue_ = read("FilterValue", Variant::null());
    imageColumn_ = read("ImageColumn", Variant(int16_t(-1)));
    translateIcons_ = read("TranslateIcons", Variant(false)).toBool();
    invisibleCols_ = read("InvisibleCols", Variant(int16_t(0))).toInt();
    invisibleColMode_ = read("InvisibleColMode", Variant(int32_t(0))).toLong();
    keyColumn_ = read("KeyColumn", Variant(int16_t(-1)));
    autoSizeMode_ = read("AutoSizeMode", Variant(int32_t(0))).toLong();
    lockUpdate_ = read("LockUpdate", Variant(false)).toBool();
    dblClickOnReturn_ = read("DblClickOnReturn", Variant(false)).toBool();
    searchMode_ = read("SearchMode", Variant(int32_t(0))).toLong();
    // MultiSelect and HoverSelect both set the grid's SelectionMode. When HoverSelect is turned on
    // it is applied after MultiSelect, so hover selection wins.
    setMultiSelect(read("MultiSelect", Variant(false)).toBool());
    setSortMode(read("SortMode", Variant(int32_t(0))).toLong());
    optimizeLoad_ = read("OptimizeLoad", Variant(false)).toBool();
    recordSource_ = read("RecordSource", Variant(QString())).text();
    // RecordsetType 1 opens a read-only dynaset; any other value opens a snapshot (see
    // openRecordset).
    recordsetType_ = read("RecordsetType", Variant(int32_t(0))).toLong();
    // Cell tips and fetched tips share one tip mode of the grid. FetchToolTips is applied after
    // ShowCellTips, so it wins when both are stored on.
    setShowCellTips(read("ShowCellTips", Variant(false)).toBool());
    setShowContextMenu(read("ShowContextMenu", Variant(false)).toBool());
    setEmptyRows(read("EmptyRows", Variant(true)).toBool());
    setFetchRowStyle(read("FetchRowStyle", Variant(false)).toBool());
    showThousands_ = read("ShowThousands", Variant(false)).toBool();
    setHoverSelect(read("HoverSelect", Variant(false)).toBool());
    caseSensitive_ = read("CaseSensitive", Variant(false)).toBool();
    setRowHeight(read("RowHeight", Variant(int16_t(16))).toInt());
    setSnapmode(read("SnapMode", Variant(true)).toBool());
    enableHotKeys_ = read("EnableHotKeys", Variant(true)).toBool();
    setScrollbarStyle(read("ScrollbarStyle", Variant(int32_t(3))).toLong());
    setFetchToolTips(read("FetchToolTips", Variant(false)).toBool());
    // The header gets the two sort arrows. Resort and ColumnSetup then set its icons.
    grid_->setHeaderIcons(imglArrows_);
}

void SimpleReport::WriteProperties(PropertyBag& bag) const
{
    auto write = [&bag](const char* key, const Variant& value, const Variant& def) {
        bag.WriteProperty(QString::fromLatin1(key), value, def);
    };
    // Written as a double of the unsigned colour, so values above the int32 range survive and
    // ReadProperties' cast takes them back.
    write("BackColor", Variant(double(BackColor())), Variant(double(0x80000005u)));
    write("BorderStyle", Variant(int16_t(BorderStyle())), Variant(int16_t(1)));
    write("Font", Variant(std::static_pointer_cast<Object>(Font())), Variant());
    write("Enabled", Variant(isEnabled()), Variant(true));
    write("GridLines", Variant(GridLines()), Variant(false));
    write("MaxColWidth", Variant(maxColWidth_), Variant(int16_t(300)));
    write("CurrencyFormat", Variant(currencyFormat_), Variant(QStringLiteral("Currency")));
    write("CurrencyFaktor", Variant(currencyFactor_), Variant(1.0));
    write("FilterColumn", filterColumn_, Variant(int16_t(-1)));
    write("FilterValue", filterValue_, Variant::null());
    write("ImageColumn", imageColumn_, Variant(int16_t(-1)));
    write("TranslateIcons", Variant(translateIcons_), Variant(false));
    write("InvisibleCols", Variant(invisibleCols_), Variant(int16_t(0)));
    write("InvisibleColMode", Variant(invisibleColMode_), Variant(int32_t(0)));
    write("KeyColumn", keyColumn_, Variant(int16_t(-1)));
    write("AutoSizeMode", Variant(autoSizeMode_), Variant(int32_t(0)));
    write("LockUpdate", Variant(lockUpdate_), Variant(false));
    write("DblClickOnReturn", Variant(dblClickOnReturn_), Variant(false));
    write("SearchMode", Variant(searchMode_), Variant(int32_t(0)));
    write("MultiSelect", Variant(multiSelect_), Variant(false));
    write("SortMode", Variant(sortMode_), Variant(int32_t(0)));
    write("OptimizeLoad", Variant(optimizeLoad_), Variant(false));
    write("RecordSource", Variant(recordSource_), Variant(QString()));
    write("RecordsetType", Variant(recordsetType_), Variant(int32_t(0)));
    write("ShowCellTips", Variant(ShowCellTips()), Variant(false));
    write("ShowContextMenu", Variant(showContextMenu_), Variant(false));
    write("EmptyRows", Variant(EmptyRows()), Variant(true));
    write("FetchRowStyle", Variant(FetchRowStyle()), Variant(false));
    write("ShowThousands", Variant(showThousands_), Variant(false));
    write("HoverSelect", Variant(hoverSelect_), Variant(false));
    write("CaseSensitive", Variant(caseSensitive_), Variant(false));
    write("RowHeight", Variant(int16_t(RowHeight())), Variant(int16_t(16)));
    write("SnapMode", Variant(Snapmode()), Variant(true));
    write("EnableHotKeys", Variant(enableHotKeys_), Variant(true));
    write("ScrollbarStyle", Variant(ScrollbarStyle()), Variant(int32_t(3)));
    write("FetchToolTips", Variant(FetchToolTips()), Variant(false));
}

// ---- display properties ----------------------------------------------------------------------

void SimpleReport::setBackColor(uint32_t color)
{
    grid_->setBackColor(color);
    grid_->Refresh();
    changed("BackColor");
}

void SimpleReport::setFont(std::shared_ptr<StdFont> font)
{
    grid_->setFont(std::move(font));
    changed("Font");
}

int32_t SimpleReport::BorderStyle() const { return grid_->ScrollWnd()->BorderStyle(); }

void SimpleReport::setBorderStyle(int32_t style)
{
    grid_->ScrollWnd()->setBorderStyle(style);
    changed("BorderStyle");
}

void SimpleReport::setGridLines(bool on)
{
    // Grid lines are a border appearance of the grid: -2 draws them and 0 draws none, the value
    // the constructor starts from.
    grid_->setBorderAppearance(on ? -2 : 0);
    changed("GridLines");
}

void SimpleReport::setSnapmode(bool on)
{
    grid_->setSnapMode(on);
    changed("SnapMode");
}

void SimpleReport::setEmptyRows(bool on)
{
    grid_->EmptyRows = on;
    changed("EmptyRows");
}

void SimpleReport::setRowHeight(int32_t px)
{
    grid_->setRowHeight(px);
    changed("RowHeight");
}

void SimpleReport::setFetchRowStyle(bool on)
{
    grid_->FetchRowStyle = on;
    changed("FetchRowStyle");
}

void SimpleReport::setScrollbarStyle(int32_t style)
{
    grid_->setScrollbarStyle(style);
    changed("ScrollbarStyle");
}

void SimpleReport::setShowCellTips(bool on)
{
    // Turning cell tips off clears the mode only while it is cell tips, so fetched tips set
    // through setFetchToolTips stay.
    if (on) grid_->setToolTipMode(vantile::vtlCellTips);
    else if (grid_->ToolTipMode() == vantile::vtlCellTips) grid_->setToolTipMode(vantile::vtlNoTips);
    changed("ShowCellTips");
}

void SimpleReport::setFetchToolTips(bool on)
{
    if (on) grid_->setToolTipMode(vantile::vtlFetchTips);
    else if (grid_->ToolTipMode() == vantile::vtlFetchTips) grid_->setToolTipMode(vantile::vtlNoTips);
    changed("FetchToolTips");
}

void SimpleReport::setAutoRefresh(bool on)
{
    const bool was = grid_->AutoRefresh();
    grid_->setAutoRefresh(on);
    // The grid repaints only when refreshing turns from off to on, and so shows what changed while
    // it was off.
    if (on && !was) grid_->Refresh();
}

// ---- stored values with effects ------------------------------------------------------------

void SimpleReport::setFilterColumn(const Variant& v)
{
    filterColumn_ = v;
    // A value belongs to its column, so a new column drops it. The list is not reread here; that
    // waits for the next value or opening.
    filterValue_ = Variant::null();
    changed("FilterColumn");
}

void SimpleReport::setFilterValue(const Variant& v)
{
    filterValue_ = v;
    changed("FilterValue");
    // A new value rebuilds the query: DataSetup binds it as a parameter only when it opens. The
    // rebuild runs only when a source and a filter column are set.
    if (!recordSource_.isEmpty() && filterColumn_.toLong() != -1) UpdateView(true, false);
}

void SimpleReport::setInvisibleCols(int16_t n)
{
    if (n == invisibleCols_) return;
    // The hidden columns take effect at the next ColumnSetup.
    invisibleCols_ = n;
    changed("InvisibleCols");
}

void SimpleReport::setInvisibleColMode(int32_t mode)
{
    if (mode == invisibleColMode_) return;
    invisibleColMode_ = mode;
    changed("InvisibleColMode");
}

void SimpleReport::setLockUpdate(bool on)
{
    lockUpdate_ = on;
    changed("LockUpdate");
    // Unlocking rereads the open rows (Requery does nothing without a recordset). While locked,
    // ColumnSetup leaves the columns as they are.
    if (!on) Requery();
}

void SimpleReport::setMultiSelect(bool on)
{
    multiSelect_ = on;
    grid_->SelectionMode = on ? vantile::vtlMultiSelect : vantile::vtlSingleSelect;
    changed("MultiSelect");
}

void SimpleReport::setHoverSelect(bool on)
{
    if (on == hoverSelect_) return;
    hoverSelect_ = on;
    // Turning hover off returns the grid to single selection, whatever MultiSelect holds.
    grid_->SelectionMode = on ? vantile::vtlHoverSelect : vantile::vtlSingleSelect;
    changed("HoverSelect");
}

void SimpleReport::setSortMode(int32_t mode)
{
    sortMode_ = mode;
    // Mode 0 starts sorted by column 0, and modes 1 and 2 start without a sort column. With mode 1
    // DataSetup also queries unsorted and header clicks do not sort; with mode 2 a header click
    // still sorts. Other modes keep the column.
    if (mode == 0) sortColumn_ = 0;
    else if (mode == 1 || mode == 2) sortColumn_ = -1;
    changed("SortMode");
}

void SimpleReport::setCurrencyFactor(double factor)
{
    // A factor of 0 or below is ignored and the previous one kept, since onFetchContents divides
    // by it.
    if (factor <= 0) return;
    currencyFactor_ = factor;
    changed("CurrencyFaktor");
}

// ---- layout of the parts ---------------------------------------------------------------------

void SimpleReport::layoutParts()
{
    // The bar sits below the grid at its hinted height. The grid gets the rest, never a negative
    // height.
    const int barHeight = progressBar_->isVisible() ? progressBar_->sizeHint().height() : 0;
    grid_->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
    if (barHeight) progressBar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

void SimpleReport::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutParts();
}

void SimpleReport::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the grid's tips appear, not the one the container gave the control.
    if (grid_->ToolTipMode() != vantile::vtlNoTips) setToolTip(QString());
    // Showing the control may run a load kept pending by OptimizeLoad.
    LoadPending(false);
}

void SimpleReport::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // A move can bring the control into its container's area, which IsOnScreen checks.
    if (isVisible()) LoadPending(false);
}

// ---- record source -------------------------------------------------------------------------

void SimpleReport::setDataBase(std::shared_ptr<Database> database)
{
    // A null database is ignored and the current one kept. Otherwise the current source is opened
    // again against the new database.
    if (!database) return;
    db_ = std::move(database);
    setRecordSource(recordSource_);
}

void SimpleReport::setRecordSet(const std::shared_ptr<Recordset>& recordset)
{
    // Only the recordset's name is used: the list opens its own query of that source.
    if (recordset) setRecordSource(recordset->Name());
}

void SimpleReport::setRecordSource(const QString& source)
{
    recordSource_ = source;
    changed("RecordSource");
    if (source.isEmpty()) {
        CloseData();
        clearGrid();
    } else {
        OpenView();
    }
    // With no block cached, FieldValue reads from the recordset until the grid fetches rows.
    firstCached_ = lastCached_ = -1;
}

void SimpleReport::Setup(const QString& recordSource, int16_t invisCols, int32_t invisColMode, const QString& layout,
                         const Variant& imageColumn, bool translateIcons, const Variant& keyColumn,
                         const Variant& filterColumn)
{
    // -1 for the hidden columns and -2 for the image column keep their current values. The other
    // values are stored directly, and the one opening happens in setRecordSource.
    if (invisCols != -1) setInvisibleCols(invisCols);
    if (imageColumn.toLong() != -2) setImageColumn(imageColumn);
    invisibleColMode_ = invisColMode;
    layout_ = layout;
    filterColumn_ = filterColumn;
    keyColumn_ = keyColumn;
    translateIcons_ = translateIcons;
    setRecordSource(recordSource);
}

void SimpleReport::clearGrid()
{
    grid_->setRowCount(0);
    grid_->Reset();
    if (grid_->AutoRefresh()) grid_->Refresh();
}

// A filter needs both a column and a value with text. An empty value lists everything.
bool SimpleReport::filterActive() const { return filterColumn_.toLong() != -1 && !filterValue_.text().isEmpty(); }

bool SimpleReport::OpenView()
{
    ascending_ = true;
    // Every opening starts ascending, on the column openingSortColumn gives.
    sortColumn_ = openingSortColumn();
    if (DataSetup() == -1) return false;
    // DataSetup leaves rs_ empty when it failed or when the load waits for the control to show.
    if (!rs_) {
        // Nothing open (a load kept pending): no columns or rows of an earlier source stay.
        clearGrid();
        return false;
    }
    return ColumnSetup();
}

int32_t SimpleReport::DataSetup()
{
    // Without a database or a source, whatever was open is closed and the list counts 0 rows.
    if (!db_ || recordSource_.isEmpty()) {
        if (rs_) rs_->Close();
        rs_.reset();
        return 0;
    }
    if (!IsOnScreen()) {
        // The load waits until the list shows; the rows of the previous source must not stay
        // meanwhile, or the pending load would never run.
        if (rs_) rs_->Close();
        rs_.reset();
        return 0;
    }
    // The filter column reaches the query only while a filter value is set.
    const int32_t filterColumn = filterActive() ? filterColumn_.toLong() : -1;
    // Sort mode 1 always queries unsorted, whatever column was clicked.
    const int32_t sortColumn = sortMode_ == 1 ? -1 : sortColumn_;
    const QString sql = MakeSQLParamQuery(recordSource_, filterColumn, sortColumn, ascending_);
    // Until it opens again the list counts nothing it could not read.
    readFailed_ = true;
    // The query definition is made once and kept. Its SQL is replaced only when the text differs,
    // for instance after a re-sort or a new filter state.
    if (!query_) {
        query_ = db_->CreateQueryDef(QString(), sql);
        if (!query_) {
            reportError("DataSetup", db_->LastError());
            return 0;
        }
    } else if (query_->SQL() != sql) {
        if (DbError e = query_->SetSQL(sql)) {
            reportError("DataSetup", e);
            return 0;
        }
    }
    // The value is bound to the parameter that the text from MakeSQLParamQuery names for a filter
    // column.
    if (filterColumn != -1) query_->Parameters(QStringLiteral("XXX")).Value = filterValue_;
    if (rs_) rs_->Close();
    rs_ = openRecordset(*query_);
    if (!rs_) {
        reportError("DataSetup", query_->LastError());
        return 0;
    }
    readFailed_ = false;
    // After MoveLast, RecordCount is read again. The grid takes that count as its row count.
    if (rs_->RecordCount() > 0) {
        rs_->MoveLast();
        return rs_->RecordCount();
    }
    return 0;
}

int16_t SimpleReport::openingSortColumn()
{
    // Modes 1 and 2 open without a sort column.
    if (sortMode_ == 1 || sortMode_ == 2) return -1;
    // The list's owner may name another column.
    int16_t column = invisibleColMode_ == 1 ? invisibleCols_ : 0;
    FetchColumn.raise(column);
    return column;
}

std::shared_ptr<Recordset> SimpleReport::openRecordset(QueryDef& query) const
{
    // A dynaset opened read-only for RecordsetType 1, a snapshot otherwise; both see changes.
    return recordsetType_ == 1 ? query.OpenRecordset(dbOpenDynaset, dbSeeChanges | dbReadOnly)
                               : query.OpenRecordset(dbOpenSnapshot, dbSeeChanges);
}

void SimpleReport::ReadAhead(const QString& source)
{
    // A filtered list binds its value at its opening; its first opening is left as it is.
    if (!db_ || source.isEmpty() || filterActive()) return;
    // The same SQL an unfiltered opening would build, ascending. The recordset and query are
    // closed at once and nothing is kept.
    const auto query = db_->CreateQueryDef(QString(), MakeSQLParamQuery(source, -1, openingSortColumn(), true));
    if (!query) return;
    if (const auto rs = openRecordset(*query)) rs->Close();
    query->Close();
}

void SimpleReport::dropRowsAfter(const char* where, const DbError& error)
{
    // The failure flag stops rowsUnreadable from reporting again. The empty cache and row count
    // make the grid ask for nothing until the list is opened or reread.
    readFailed_ = true;
    firstCached_ = lastCached_ = -1;
    grid_->setRowCount(0);
    grid_->Refresh();
    reportError(where, error);
}

void SimpleReport::CloseData()
{
    // The recordset is closed before the query it came from.
    if (rs_) rs_->Close();
    rs_.reset();
    if (query_) query_->Close();
    query_.reset();
}

void SimpleReport::Requery()
{
    // Nothing happens when nothing is open; otherwise the same query is reread and the selected
    // row's index is kept as a fallback.
    if (rs_) UpdateView(false, true);
}

void SimpleReport::UpdateView(bool rebuild, bool keepPosition)
{
    // The selected row is kept before its rows change, and sought again once the new row count is
    // set.
    RememberSelectedKey();
    int32_t count = 0;
    if (rebuild) {
        // A rebuild opens the query anew through DataSetup (new SQL, filter value or sort).
        // Otherwise the open recordset is only requeried.
        count = DataSetup();
    } else if (rs_) {
        if (DbError e = rs_->Requery()) {
            dropRowsAfter("UpdateView", e);
            return;
        }
        readFailed_ = false;
        if (rs_->RecordCount() >= 1) {
            rs_->MoveLast();
            count = rs_->RecordCount();
        }
    }
    // Rows may have moved, so the cached block no longer matches row numbers.
    firstCached_ = lastCached_ = -1;
    grid_->setRowCount(count);
    RestoreSelectedKey(keepPosition);
    grid_->Refresh();
}

int32_t SimpleReport::fieldOrdinal(const Variant& field) const
{
    if (!rs_) return -1;
    if (field.isNumber()) {
        // A number counts only within the fields: 5 with 3 fields gives -1. A name matches
        // case-insensitively.
        const int32_t i = field.toLong();
        return i >= 0 && i < rs_->FieldCount() ? i : -1;
    }
    for (int i = 0; i < rs_->FieldCount(); ++i)
        if (rs_->Fields(i).Name().compare(field.text(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void SimpleReport::RememberSelectedKey()
{
    keptKey_ = keptRow_ = keptIndex_ = Variant::null();
    if (!rs_) return;
    const int32_t selected = SelectedIndex();
    if (selected == -1) return;
    // When the recordset cannot go to the selected row, nothing is kept and the next restore
    // leaves the selection alone.
    if (rs_->SetAbsolutePosition(selected)) return;
    const int32_t key = fieldOrdinal(keyColumn_);
    if (keyColumn_.toLong() != -1 && key >= 0) {
        Field& f = rs_->Fields(key);
        // The key is kept as an SQL literal, ready for the FindFirst criterion RestoreSelectedKey
        // builds.
        keptKey_ = Variant(MakeSQLValue(f.Type(), f.Value()));
    } else {
        // Without a key column the whole row is kept: GetRows(1) gives a two-dimensional array of
        // fields by one row.
        keptRow_ = Variant(rs_->GetRows(1));
    }
    keptIndex_ = Variant(selected);
}

void SimpleReport::RestoreSelectedKey(bool keepPosition)
{
    // Whatever path this takes, the kept values are forgotten on leaving, so a later restore never
    // uses old ones.
    auto forget = qScopeGuard([this] { keptKey_ = keptRow_ = keptIndex_ = Variant::null(); });
    if (ItemCount() <= 0 || !rs_) return;
    QString criterion;
    const int32_t key = fieldOrdinal(keyColumn_);
    if (keyColumn_.toLong() != -1 && key >= 0) {
        // The name is bracketed: the lists' column names are captions, which may hold blanks.
        if (!keptKey_.isNull() && !keptKey_.text().isEmpty())
            criterion = QLatin1Char('[') + rs_->Fields(key).Name() + QStringLiteral("]=") + keptKey_.text();
    } else if (const VariantArray* row = keptRow_.array(); row && row->dims() == 2 && row->count(2) > 0) {
        for (int i = 0; i < rs_->FieldCount() && i <= row->ubound(1); ++i) {
            const Variant& v = row->at(i, row->lbound(2));
            if (v.isEmptyOrNull()) continue;
            const QString literal = MakeSQLValue(rs_->Fields(i).Type(), v);
            if (literal.isEmpty()) continue;
            criterion += (criterion.isEmpty() ? QStringLiteral("[") : QStringLiteral(" and [")) +
                         rs_->Fields(i).Name() + QStringLiteral("] =") + literal;
        }
    }
    if (criterion.isEmpty()) return;
    // Found: that row is selected. Not found with keepPosition: the old index, clamped to the last
    // row (index 40 with 30 rows selects 29). Otherwise the first row.
    rs_->FindFirst(criterion);
    if (!rs_->LastError() && !rs_->NoMatch()) {
        setSelectedIndex(rs_->AbsolutePosition());
    } else if (keepPosition && !keptIndex_.isNull()) {
        setSelectedIndex(std::min(keptIndex_.toLong(), ItemCount() - 1));
    } else {
        setSelectedIndex(0);
    }
}

void SimpleReport::Resort(int16_t column, bool ascending)
{
    // Columns outside the grid are ignored.
    if (column < 0 || column >= grid_->Columns()->Count()) return;
    if (sortColumn_ != -1)
        if (auto old = grid_->Columns()->Item(Variant(int32_t(sortColumn_)))) old->Header(0)->Icons = Variant::null();
    ascending_ = ascending;
    sortColumn_ = column;
    if (auto col = grid_->Columns()->Item(Variant(int32_t(column))))
        col->Header(0)->Icons = Variant(int32_t(ascending ? -2 : -1));
    // An empty list has nothing to sort, but keeps the order for the rows it shows next (a
    // search that found nothing, then the list without it), and its header shows it.
    if (grid_->RowCount() == 0) {
        grid_->Refresh();
        return;
    }
    // The reselection of the kept row would otherwise reach the host as a selection change;
    // onSelectionChanged swallows it.
    sortChange_ = true;
    UpdateView(true, false);
    // When the kept row stays where it was, the grid reports no change, and the flag must
    // not swallow the user's next one.
    sortChange_ = false;
}

Variant SimpleReport::FieldValue(const Variant& field, int32_t row)
{
    // A load kept pending is forced here: the caller wants a value now.
    if (!LoadPending(true)) return Variant::null();
    // Row -1 asks for the selected row. When nothing is selected, the value is null.
    if (row == -1) row = SelectedIndex();
    if (row == -1 || row >= rs_->RecordCount()) return Variant::null();
    const int32_t ordinal = fieldOrdinal(field);
    if (ordinal < 0) return Variant::null();
    // Rows outside the cached block are read from the recordset and rows inside from the grid's
    // block. With rows 100 to 159 cached, row 170 moves the recordset and row 120 reads the grid.
    if (row < firstCached_ || row > lastCached_) {
        if (rs_->SetAbsolutePosition(row)) return Variant::null();
        return rs_->Fields(ordinal).Value();
    }
    return grid_->Data(Variant(ordinal), row);
}

// ---- delayed first load ----------------------------------------------------------------------

bool SimpleReport::IsOnScreen() const
{
    // Without OptimizeLoad, or while a load is forced, the control counts as on screen. Otherwise
    // it must be visible and overlap its container's area, or have no container.
    if (!optimizeLoad_ || loadForced_) return true;
    if (!isVisible()) return false;
    const QWidget* container = parentWidget();
    return !container || container->rect().intersects(geometry());
}

bool SimpleReport::LoadPending(bool force)
{
    // The force holds only for this call's opening; IsOnScreen reads it.
    loadForced_ = force;
    if (optimizeLoad_ && !rs_ && IsOnScreen()) {
        auto busy = busyPointer();
        OpenView();
    }
    loadForced_ = false;
    // The result tells whether the list has an open recordset now.
    return rs_ != nullptr;
}

// ---- row cache -----------------------------------------------------------------------------

RowBlock RowBlockAround(int32_t startIndex, int32_t endIndex, int32_t rows, int32_t gridHeight, int32_t rowHeight)
{
    // Two grid heights of rows, centred on the visible range. Height 320 and row height 16 give n
    // = 40. Rows 100 to 119 give m = 110, first 110 - 20 = 90 and last 130. With 120 rows the
    // block shifts back by 10 to 80..119; rows 0 to 19 give -10..30, which moves to 0..40.
    const int32_t n = roundEven(2.0 * gridHeight / rowHeight);
    const int32_t m = roundEven((endIndex - startIndex + 1) / 2.0) + startIndex;
    int32_t first = m - roundEven((n - 1) / 2.0);
    int32_t last = roundEven((n - 1) / 2.0) + m;
    if (first >= 0 && last > rows - 1) first -= last - rows;
    if (first < 0) last += -first;
    return {std::max(first, 0), std::min(last, rows - 1)};
}

void SimpleReport::onFetchData(int32_t startIndex, int32_t endIndex, int32_t& cachePos, Variant& block)
{
    if (!rs_ || rs_->RecordCount() == 0) return;
    // When the grid's block already covers the asked range, nothing is read.
    if (const VariantArray* a = block.array();
        a && a->dims() == 2 && startIndex >= a->lbound(2) && endIndex <= a->ubound(2))
        return;
    const auto [first, last] =
        RowBlockAround(startIndex, endIndex, grid_->RowCount(), grid_->height(), std::max(1, grid_->RowHeight()));
    // When the recordset cannot reach the block's first row, the grid gets no block.
    if (rs_->SetAbsolutePosition(first)) return;
    const Variant rows(rs_->GetRows(last - first + 1));
    if (rs_->LastError()) {
        rowsUnreadable(rs_->LastError());
        return;
    }
    cachePos = first;
    block = rows;
    const VariantArray* got = block.array();
    // The array's second dimension counts the delivered rows. firstCached_ and lastCached_ cover
    // only those.
    const int32_t delivered = got && got->dims() == 2 ? got->count(2) : 0;
    firstCached_ = first;
    lastCached_ = first + delivered - 1;
    // A short block means the recordset holds fewer rows than the grid was told. Requery counts
    // them again.
    if (delivered != last - first + 1) Requery();
}

void SimpleReport::rowsUnreadable(const DbError& error)
{
    // One failure is reported once. readFailed_ is cleared only when the list opens or is reread
    // successfully.
    if (readFailed_) return;
    readFailed_ = true;
    // The grid is painting or placing its rows: they go once it is done.
    QTimer::singleShot(0, this, [this, error] {
        dropRowsAfter("FetchData", error);
        SelectionChange.raise();
    });
}

// ---- columns -------------------------------------------------------------------------------

std::shared_ptr<vantile::Columns> SimpleReport::Columns()
{
    // Asking for the columns forces a pending load. Without an open recordset there are no columns
    // to give.
    LoadPending(true);
    return rs_ ? grid_->Columns() : nullptr;
}

QString SimpleReport::Layout() const { return grid_->Columns()->Layout(); }

bool SimpleReport::ColumnSetup()
{
    // A locked list keeps its columns, and so does a list without data.
    if (!db_ || !rs_ || lockUpdate_) return false;
    const bool autoRefresh = grid_->AutoRefresh();
    grid_->setAutoRefresh(false);
    // Refreshing is restored on every exit, including the return for a duplicate column name.
    auto restore = qScopeGuard([&] { grid_->setAutoRefresh(autoRefresh); });
    grid_->Reset();

    const int32_t fields = rs_->FieldCount();
    int32_t hiddenFirst = 0, hiddenLast = -1, firstVisible = 0;
    // A nonzero mode hides the first columns, mode 0 the last. With 6 fields and 2 hidden: mode 1
    // hides 0 and 1 and the first visible is 2; mode 0 hides 4 and 5 and the first visible is 0.
    if (invisibleCols_ > 0 && invisibleColMode_ != 0) {
        hiddenLast = invisibleCols_ - 1;
        firstVisible = invisibleCols_;
    } else if (invisibleCols_ > 0) {
        hiddenFirst = fields - invisibleCols_;
        hiddenLast = fields - 1;
    }
    // With any sort mode but 0 the opening shows no sort arrow.
    if (sortMode_ != 0) sortColumn_ = -1;
    const bool withImage = imageColumn_.toLong() != -1;
    const bool currencyByFactor = currencyFactor_ != 1 && currencyFactor_ != 0;

    auto columns = grid_->Columns();
    for (int32_t i = 0; i < fields; ++i) {
        Field& field = rs_->Fields(i);
        int32_t alignment = 0;
        QString format;
        bool fetch = false;
        // Numbers, booleans and currency take alignment 2, dates and times 1, everything else 0.
        // Only text and memo fields get the "RPL" format.
        switch (field.Type()) {
        case dbNumeric: case dbDecimal: case dbDouble: case dbFloat: case dbSingle:
            alignment = 2;
            if (showThousands_) format = QStringLiteral("#,0.0#################");
            break;
        case dbInteger: case dbLong: case dbBigInt: case dbByte:
            alignment = 2;
            if (showThousands_) format = QStringLiteral("#,0");
            break;
        case dbBoolean:
            alignment = 2;
            format = QStringLiteral("Yes/No");
            break;
        case dbCurrency:
            alignment = 2;
            // With a factor, each currency cell is fetched so that onFetchContents divides and
            // formats it. Otherwise the grid formats with the currency format.
            if (currencyByFactor) fetch = true;
            else format = currencyFormat_;
            break;
        case dbDate: case dbTime:
            alignment = 1;
            break;
        case dbText: case dbMemo:
            format = QStringLiteral("RPL");
            break;
        default:
            break;
        }
        // The column that carries the images shows them plain, without alignment or format.
        if (withImage && i == firstVisible) {
            alignment = 0;
            format.clear();
        }
        auto column = columns->Add(field.Name(), kReportColumnWidth, 0, 0, 0, false, QString(), QString(), QString(), Variant());
        // A null column is reported as a duplicate name, and the setup ends with the columns added
        // so far.
        if (!column) {
            reportError("ColumnSetup", QStringLiteral("Doppelter Spaltenname: ") + field.Name());
            return false;
        }
        column->Style()->SetAlignment(alignment);
        column->Format = format;
        column->MinWidth = 26;
        column->Header(0)->Text = field.Name();
        column->Header(0)->Style()->SetAlignment(alignment);
        if (fetch) column->FetchContents = true;
        if (i >= hiddenFirst && i <= hiddenLast) column->SetHidden(2);
    }
    // The first visible column cannot be hidden by the user. With an image column it takes its
    // icons from that column's key, by number or by name.
    if (auto first = columns->Item(Variant(firstVisible))) {
        first->AllowHide = false;
        if (withImage) {
            if (auto image = columns->Item(imageColumn_.isNumber() ? Variant(imageColumn_.toLong()) : imageColumn_))
                first->Icons = Variant(image->Key());
            if (translateIcons_) first->FetchContents = true;
        }
    }
    if (sortColumn_ != -1)
        if (auto sorted = columns->Item(Variant(int32_t(sortColumn_)))) sorted->Header(0)->Icons = Variant(int32_t(-2));
    // The row count comes after the columns, so the grid fetches rows only for complete columns.
    grid_->setRowCount(rs_->RecordCount());

    // A layout holding '!' is in the grid's own format. Any other is the old list of orders and
    // widths. Either way the kept layout is then the grid's, so the next setup uses SetLayout.
    if (layout_.isEmpty()) {
        grid_->AutoSizeColumn(-1, autoSizeMode_);
    } else {
        if (layout_.contains(QLatin1Char('!'))) columns->SetLayout(layout_);
        else ApplyLegacyLayout(layout_);
        layout_ = columns->Layout();
    }
    ReinitFindDialog();
    return true;
}

void SimpleReport::ApplyLegacyLayout(const QString& text)
{
    // ';' separates the entries when the text has one, ',' otherwise. The entries are n, then n
    // column orders, then n widths.
    const QStringList entries = text.split(text.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(','));
    const int32_t n = Variant(entries.value(0)).toLong();
    auto columns = grid_->Columns();
    // Without hidden columns nothing is applied.
    if (invisibleCols_ < 1) return;
    // When the count does not match the columns, all are sized by their content instead.
    if (invisibleCols_ + n != columns->Count()) {
        grid_->AutoSizeColumn(-1, vantile::vtlUseContent);
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        // "2;1;0;80;120" over 3 columns with 1 hidden at the front sets column 1 to order 1 and
        // width 80, and column 2 to order 0 and width 120. With mode 0 the targets are columns 0
        // and 1.
        const int32_t target = invisibleColMode_ != 0 ? columns->Count() - n + k : k;
        auto column = columns->Item(Variant(target));
        if (!column) continue;
        const int32_t width = Variant(entries.value(n + 1 + k)).toLong();
        column->SetOrder(Variant(entries.value(k + 1)).toLong());
        // A width is never below the column's minimum. A stored 0 hides a column that is still
        // shown.
        column->SetWidth(std::max(column->MinWidth, width));
        if (width == 0 && column->Hidden() == 0) column->SetHidden(1);
    }
}

void SimpleReport::AutoSizeColumns(const Variant& column)
{
    int32_t index = -1;
    // A number sizes that column. A name sizes the column whose key matches it case-insensitively.
    // Anything else leaves -1, which sizes every column.
    if (column.isNumber()) index = column.toLong();
    else if (auto c = grid_->Columns()->Item(column); c && c->Key().compare(column.text(), Qt::CaseInsensitive) == 0)
        index = c->Index();
    // AutoSizeMode 1 sizes by content, any other by caption.
    grid_->AutoSizeColumn(index, autoSizeMode_ == 1 ? vantile::vtlUseContent : vantile::vtlUseCaption);
}

void SimpleReport::EditHeaders(const QString&)
{
    // The host hears of the request before the dialog opens. The dialog is modal and works on the
    // grid's columns.
    EditHeadersRequested.raise(this);
    frmColumnHeader dialog(grid_, window());
    dialog.exec();
}

void SimpleReport::onFetchContents(int32_t row, int32_t col, Variant& value, Variant& icons)
{
    // A cell with icons and TranslateIcons set has only its icon translated, and it returns before
    // the currency step.
    if (!icons.isNull() && translateIcons_) {
        int32_t icon = icons.toLong();
        TranslateIcon.raise(icon);
        icons = Variant(icon);
        return;
    }
    if (!value.isNull() && value.type() == VarType::Currency) {
        // Currency is divided by the factor and formatted: factor 100 turns 1234 into the format's
        // text of 12.34.
        value = Variant(Format(Variant(value.toDouble() / currencyFactor_), currencyFormat_));
        return;
    }
    // The host formats every other cell.
    FetchContents.raise(row, col, value, icons);
}

// ---- selection -----------------------------------------------------------------------------

int32_t SimpleReport::SelectedIndex()
{
    // -1 when the grid has no rows or nothing is open.
    if (grid_->RowCount() == 0 || !rs_) return -1;
    return grid_->CurrentRow();
}

void SimpleReport::setSelectedIndex(int32_t row)
{
    // Rows outside the grid are ignored.
    if (row >= 0 && row < grid_->RowCount()) grid_->SetBookmark(row, -1, 0);
}

Collection<cListItem> SimpleReport::SelectedItems() const
{
    Collection<cListItem> items;
    // The members must outlive the pointer into their array.
    const Variant members = SelectedItemsEx();
    if (const VariantArray* rows = members.array())
        for (int i = rows->lbound(); i <= rows->ubound(); ++i) {
            cListItem item;
            // Each member of the selection becomes one item holding its row number.
            item.Row = rows->at(i).toLong();
            items.add(std::move(item));
        }
    return items;
}

void SimpleReport::ClearSelection() { grid_->SelectionSet()->Add(grid_->CurrentRow(), -1, true); }

void SimpleReport::setItemSelected(int32_t row, bool selected)
{
    if (multiSelect_) {
        // In multi-select mode rows beyond the list are ignored. In single-select mode only
        // selecting has an effect; deselecting does nothing.
        if (row < -1 || row >= ItemCount()) return;
        if (selected) grid_->SelectionSet()->Add(row, -1, false);
        else grid_->SelectionSet()->Remove(row, -1);
    } else if (selected) {
        setSelectedIndex(row);
    }
}

PicturePtr SimpleReport::CreateDragImage(const Variant& column)
{
    auto c = grid_->Columns()->Item(column);
    // The image shows the selected row in that column; an unknown column gives none.
    return c ? grid_->CreateDragImage(c->Index(), SelectedIndex()) : nullptr;
}

void SimpleReport::onSelectionChanged()
{
    // The reselection after a re-sort is no change the host has to hear about.
    if (sortChange_) {
        sortChange_ = false;
        return;
    }
    SelectionChange.raise();
}

void SimpleReport::onHeaderClick(int32_t index, int16_t button)
{
    bool raise = true;
    // A left click sorts in sort modes 0 and 2: the same column flips its direction and a new
    // column starts ascending. An empty list is not re-sorted, and the host hears nothing of the
    // click.
    if (button == 1) {
        const bool allowed = sortMode_ == 0 || sortMode_ == 2;
        if (allowed) {
            raise = false;
            if (grid_->RowCount() > 0) {
                const bool ascending = index == sortColumn_ ? !ascending_ : true;
                auto busy = busyPointer();
                Resort(int16_t(index), ascending);
            }
        }
    } else if (showContextMenu_) {
        raise = false;
        BuildContextMenu(index);
    }
    if (raise) ColumnClick.raise(index, button, int16_t(0));
}

} // namespace tv
