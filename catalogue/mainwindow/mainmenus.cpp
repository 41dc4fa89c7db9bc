// The main window's menu bar, and the commands that are only a few steps.
#include "frmmain.h"
#include "homepage.h"
#include "viewsql.h"

#include "catalogue/core/frminputbox.h"
#include "catalogue/core/frmlogo.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modfiles.h"
#include "catalogue/core/modlang.h"
#include "catalogue/core/modmain.h"
#include "catalogue/emulators/modprofilmenu.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"
#include "catalogue/import/modcategory.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/reports/simplereport.h"
#include "catalogue/reports/vtlsimplecontainer.h"
#include "catalogue/reports/vtlsplit.h"
#include "catalogue/tree/usertree.h"
#include "platform/gui/menufocus.h"
#include "platform/gui/msgbox.h"
#include "platform/system/process.h"
#include "previewpane.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace tv {

QAction* frmMain::AddCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                             std::function<void()> command)
{
    // German texts here; the window translates them as a whole (ApplyLanguage).
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
    return action;
}

void frmMain::BuildMenus()
{
    auto text = [](const char* s) { return QString::fromUtf8(s); };
    const auto none = QKeySequence();
    ReturnFocusAfterMenuEscape(menuBar());

    QMenu* file = menuBar()->addMenu(text("&Datei"));
    AddCommand(file, "mnuNewDB", text("&Neue Datenbank"), QKeySequence(tr("Ctrl+N")), [this] { NewDB(); });
    AddCommand(file, "mnuOpenDB", text("&Datenbank öffnen"), QKeySequence(tr("Ctrl+O")), [this] { mnuOpenDB_Click(); });
    file->addSeparator();
    QAction* addFile = AddCommand(file, "mnuAddFile", text("Datei importieren"), QKeySequence(tr("Ctrl+I")),
                                  [this] { mnuAddFile_Click(); });
    QAction* addDir = AddCommand(file, "mnuAddDir", text("Ordner importieren"), QKeySequence(tr("Ctrl+A")),
                                 [this] { mnuAddDir_Click(); });
    file->addSeparator();
    AddCommand(file, "mnuExit", text("&Beenden"), none, [this] { close(); });
    catalogueCommands_ << addFile << addDir;
    writeCommands_ << addFile << addDir;

    QMenu* edit = menuBar()->addMenu(text("&Bearbeiten"));
    // The profile items are made by RefreshStartList; the designed one stays hidden while no
    // profile is active.
    mnuStart_ = edit->addMenu(text("&Starten"));
    mnuStart_->setObjectName(QStringLiteral("mnuStart"));
    mnuStart_->addAction(QString())->setObjectName(QStringLiteral("mnuProfil"));
    connect(mnuStart_, &QMenu::triggered, this, [this](QAction* item) { StartEntry(item->data().toString()); });
    // Start, details, delete and the file path follow the selection (UpdateActions).
    mnuDetails_ = AddCommand(edit, "mnuDetails", text("&Details"), QKeySequence(tr("Ctrl+D")), [this] { EditSelected(); });
    mnuDel_ = AddCommand(edit, "mnuDel", text("&Löschen"), QKeySequence(Qt::Key_Delete), [this] { mnuDel_Click(); });
    mnuNewCat_ = AddCommand(edit, "mnuNewCat", text("&Neue Kategorie"), QKeySequence(tr("Ctrl+R")), [this] { mnuNewCat_Click(); });
    edit->addSeparator();
    catalogueCommands_ << AddCommand(edit, "mnuFilter", text("&Filter"), QKeySequence(tr("Ctrl+F")),
                                     [this] { mnuFilter_Click(); });
    AddCommand(edit, "mnuFind", text("S&uchen"), none, [this] {
        if (FilesListShown()) lstMainFiles_->FindDialog(false, true);
        else lstMain_->FindDialog();
    });
    edit->addSeparator();
    mnuFilepath_ = AddCommand(edit, "mnuFilepath", text("Dateipfad"), QKeySequence(tr("Ctrl+E")),
                              [this] { mnuFilepath_Click(); });
    mnuEdit_ = edit;

    QMenu* view = menuBar()->addMenu(text("&Ansicht"));
    BuildLanguageMenu(view);
    mnuToggleToolbar_ = AddCommand(view, "mnuToggleToolbar", text("Toolbar"), none, [this] {
        tlbMain_->setVisible(mnuToggleToolbar_->isChecked());
        mSettings.ShowToolbar = mnuToggleToolbar_->isChecked();
    });
    mnuToggleToolbar_->setCheckable(true);
    mnuToggleToolbar_->setChecked(mSettings.ShowToolbar);
    view->addSeparator();
    AddCommand(view, "mnuEditHeader", text("&Spalten anordnen"), QKeySequence(tr("Ctrl+S")), [this] {
        if (gtDBPath.isEmpty()) return;
        if (FilesListShown()) lstMainFiles_->EditHeaders();
        else lstMain_->EditHeaders();
    });
    mnuPreview_ = AddCommand(view, "mnuPreview", text("Voransicht"), none, [this] { mnuPreview_Click(); });
    mnuPreview_->setCheckable(true);
    mnuPreview_->setChecked(mSettings.Preview);
    catalogueCommands_ << mnuPreview_;
    view->addSeparator();
    const char* captions[] = {nullptr, "Dateien", "Neue Dateien", "Kategorien", "Zuletzt gestartet"};
    for (int kind = kViewFiles; kind <= kViewHistory; ++kind) {
        // Usable without a catalogue too: nothing is built then, and the check marks stay.
        mnuView_[kind] = AddCommand(view, "mnuView", text(captions[kind]), none, [this, kind] {
            if (gtDBPath.isEmpty() || !goDB) mnuView_[kind]->setChecked(!mnuView_[kind]->isChecked());
            else BuildView(kind);
        });
        mnuView_[kind]->setCheckable(true);
    }

    QMenu* extras = menuBar()->addMenu(text("&Extras"));
    extras->setObjectName(QStringLiteral("mnuExtras"));
    for (const bool selection : {false, true}) {
        const char* name = selection ? "mnuCopySelection" : "mnuCopyAll";
        const QString caption = text(selection ? "Markierte Einträge kopieren -> Zwischenablage"
                                               : "Gesamte Liste kopieren -> Zwischenablage");
        catalogueCommands_ << AddCommand(extras, name, caption, none, [this, caption, selection] {
            ShowInfo(Translate(caption));
            if (FilesListShown()) lstMainFiles_->CopyToClipboard(selection);
            else lstMain_->CopyToClipboard(selection);
        });
    }
    extras->addSeparator();
    catalogueCommands_ << AddCommand(extras, "mnuCheckFiles", text("&Datenbank überprüfen"), none,
                                     [this] { mnuCheckFiles_Click(); });
    // Only a check mark: the shutdown reads it.
    mnuCompactDB_ = AddCommand(extras, "mnuCompactDB", text("Datenbank beim Beenden &komprimieren"), none, [] {});
    mnuCompactDB_->setCheckable(true);
    catalogueCommands_ << mnuCompactDB_;
    extras->addSeparator();
    AddCommand(extras, "mnuOption", text("&Optionen"), QKeySequence(tr("Ctrl+P")), [this] { mnuOption_Click(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
    AddCommand(help, "mnuHomepage", text("&Homepage"), none, [this] { mnuHomepage_Click(); });
    help->addSeparator();
    AddCommand(help, "mnuLogo", text("&Info"), none, [this] {
        frmLogo logo(this);
        logo.exec();
    });

    BuildToolbar();
    FillRecentMenus();
}

void frmMain::FillRecentMenu(const Collection<QString>& paths, QMenu* menu)
{
    QStringList sorted;
    for (int i = 1; i <= paths.count(); ++i) sorted << *paths.item(i);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    menu->clear();
    for (const QString& path : sorted) menu->addAction(MenuEntryText(path))->setData(path);
}

void frmMain::FillRecentMenus()
{
    FillRecentMenu(mSettings.RecentDatabases, recentDatabases_);
    FillRecentMenu(mSettings.RecentFolders, recentFiles_);
    FillRecentMenu(mSettings.RecentFolders, recentFolders_);
}

bool frmMain::FilesListShown() const { return !lstMainFiles_->isHidden(); }

bool frmMain::DeleteTempPath()
{
    const QString before = StatusText();
    ShowInfo(QStringLiteral("Delete temp path..."));
    for (;;) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = ShellFileOperation(gtTempPath + QStringLiteral("/*.*"), false);
        QApplication::restoreOverrideCursor();
        if (ok) {
            ShowInfo(before);
            return true;
        }
        if (MsgBox(Translate(QStringLiteral("Temp-Verzeichnis kann nicht gelöscht werden: ")) + gtTempPath,
                   vbCritical | vbRetryCancel, kAppTitle)
            != vbRetry)
            return false;
    }
}

void frmMain::mnuPreview_Click()
{
    const bool on = mnuPreview_->isChecked();
    container_->setVisible(on);
    ArrangeLists();
    preview_->Active = on && !FirstActivation;
    UpdatePreview();
}

void frmMain::UpdatePreview()
{
    if (!preview_->Active || !preview_->isVisible()) return;
    preview_->ShowPreview(SelectedFileID(), CurrentFileType());
}

void frmMain::mnuCheckFiles_Click()
{
    if (!DeleteTempPath()) return;
    goFileManager->DeleteTempCol();
    frmProcess job(this);
    job.imgMain = imgMain_;
    job.Action = frmProcess::actCheck;
    job.mFileManager = goFileManager.get();
    for (int i = 1; i <= mSettings.RecentFolders.count(); ++i) job.ActFolders << *mSettings.RecentFolders.item(i);
    job.exec();
    // The job's closing text shows at once, before the lists are read again; the re-read
    // names the row it selects in the status bar, which then gets the job's text back.
    ShowInfo(job.StatusMsg);
    if (job.Action != frmProcess::actChanged) return;
    RefreshAfterDelete(false);
    ShowInfo(job.StatusMsg);
}

void frmMain::mnuNewCat_Click()
{
    const QString name = InputText(Translate(QStringLiteral("Neue Kategorie:")), kAppTitle);
    if (name.isEmpty()) return;
    const bool isNew = !CategoryExists(name, QString(), false);
    const qint32 id = GetCategoryID(name);
    if (id <= 0) return;
    if (isNew) {
        lstMain_->setAutoRefresh(false);
        treeMain_->Requery();
    }
    treeMain_->SelectItem(QString::number(id), 2);
    if (isNew) lstMain_->setAutoRefresh(true);
}

namespace {

// While the desktop's opener works on a target (on a busy machine it looks for a program for
// seconds), the window stays usable and shows that it works: the status line says what is
// being opened and the pointer over the window is busy. Both go when the opener has ended, when
// another program's window came to the front, or after kLongestMs (an opener that waits for the
// program it started may never end); the status line then shows what it showed before, unless
// something else was written there meanwhile. A child of the window; it goes when it ends.
class OpeningSign : public QObject {
public:
    static constexpr int kLongestMs = 10000;

    OpeningSign(QWidget* window, const QString& text, std::function<QString()> status,
                std::function<void(const QString&)> show)
        : QObject(window), window_(window), text_(text), status_(std::move(status)), show_(std::move(show)),
          before_(status_())
    {
        show_(text_);
        window->setCursor(Qt::BusyCursor);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) End();
        });
        QTimer::singleShot(kLongestMs, this, [this] { End(); });
    }

    void End()
    {
        if (ended_) return;
        ended_ = true;
        window_->unsetCursor();
        if (status_() == text_) show_(before_);
        deleteLater();
    }

private:
    QWidget* window_;
    QString text_;
    std::function<QString()> status_;
    std::function<void(const QString&)> show_;
    QString before_;
    bool ended_ = false;
};

} // namespace

void frmMain::OpenOnDesktop(const QString& target, const QString& opening, const QString& failed,
                            const QString& noProgram)
{
    // Answered at once: the command returns while the opener works, and the window tells the
    // opener's verdict when it comes; the failure is said in the user's words with the target.
    const QPointer<OpeningSign> sign =
        new OpeningSign(this, opening + target, [this] { return StatusText(); }, [this](const QString& text) { ShowInfo(text); });
    const QPointer<frmMain> window(this);
    OpenOnDesktopAtOnce(target, [window, sign, target, failed, noProgram](int failure) {
        if (sign) sign->End();
        if (failure == 0) return;
        MsgBox(failed + target + QStringLiteral("\n\n") + OpenerFailureText(failure, noProgram), vbExclamation, kAppTitle,
               window);
    });
}

void frmMain::mnuFilepath_Click()
{
    const QString column = Translate(QStringLiteral("Dateipfad"));
    QString path;
    if (FilesListShown()) {
        path = lstMainFiles_->FieldValue(Variant(column)).text();
    } else if (!TreeActive()) {
        path = lstMain_->FieldValue(Variant(column)).text();
    }
    // The tree's nodes are categories and start days, never files: with the tree active
    // there is no path (a day's number is no file ID).
    if (path.isEmpty() || !FileExistsMsg(path)) return;
    // The desktop's file manager, opened on the file's folder; without one the user hears so.
    OpenOnDesktop(GetFolderPart(path), Translate(QStringLiteral("Ordner wird geöffnet: ")),
                  Translate(QStringLiteral("Der Ordner konnte nicht geöffnet werden: ")),
                  Translate(QStringLiteral("Der Desktop kennt kein Programm für Ordner.")));
}

void frmMain::mnuHomepage_Click()
{
    OpenOnDesktop(HomepageAddress(!gtLanguageFile.isEmpty()), Translate(QStringLiteral("Homepage wird geöffnet: ")),
                  Translate(QStringLiteral("Die Homepage konnte nicht geöffnet werden: ")),
                  Translate(QStringLiteral("Der Desktop kennt keinen Browser.")));
}

} // namespace tv
