// The main window's search: the boxes of the search pane narrow the view by file name and path
// once typing pauses.
#include "frmmain.h"
#include "searchorder.h"
#include "searchpane.h"
#include "searchtext.h"
#include "viewsql.h"

#include "catalogue/reports/reportview.h"
#include "catalogue/reports/simplereport.h"
#include "catalogue/tree/ctreeitem.h"
#include "catalogue/tree/usertree.h"
#include "platform/db/backgroundreads.h"
#include "platform/gui/systimer.h"

#include <QComboBox>
#include <QScopeGuard>

namespace tv {

void frmMain::BuildSearchPane()
{
    search_ = new SearchPane(fraMain_);
    search_->SearchRequested.connect([this] { moTimer_Timer(); });
    search_->StopRequested.connect([this] { cmdStopSearch_Click(); });
    // Text typed while a search reads makes its result obsolete: the read stops, and the
    // search for the newest text starts at once. Looked at once the keys that came together
    // are in: a letter taken back at once changes nothing.
    const auto stopObsolete = [this] {
        if (SearchReads && SearchDue(search_->Texts(), SearchTexts)) SearchReads->Stop();
    };
    for (int i = 0; i < SearchPane::kBoxes; ++i)
        connect(search_->cboSearch(i), &QComboBox::editTextChanged, this, [this, stopObsolete] {
            if (SearchReads) QMetaObject::invokeMethod(this, stopObsolete, Qt::QueuedConnection);
        });
}

void frmMain::moTimer_Timer()
{
    // One search per pause: the timer is started again only by the next change.
    search_->moTimer()->setEnabled(false);
    if (SearchReads) {
        // Asked while the search reads (Enter, a text chosen from a list): it starts anew
        // with the newest text once the read has stopped.
        if (SearchDue(search_->Texts(), SearchTexts)) SearchReads->Stop();
        return;
    }
    // Asked while another command reads (a view, a sort): after it.
    if (InBackgroundRead()) {
        search_->moTimer()->setEnabled(true);
        return;
    }
    if (!search_->SearchEnabled() || !SearchDue(search_->Texts(), SearchTexts)) return;
    // The search narrows the list the user sees: it keeps the order he gave it (taken before a
    // stopped search could leave another), where a view opened anew has its own first order.
    const KeptOrder filesOrder = OrderOf(lstMainFiles_), drillDownOrder = OrderOf(lstMain_->SimpleReport_());
    // A stopped search left the lists unread: the next one runs whatever the text is by then.
    for (;;) {
        StoppableReads reads;
        SearchReads = &reads;
        const auto over = qScopeGuard([this] { SearchReads = nullptr; });
        search_->AddHistory();
        if (ViewMode() == kViewCategories || ViewMode() == kViewHistory) {
            // The node chosen in the tree stays chosen, and the list follows it.
            const auto node = treeMain_->SelectedItem();
            lstMain_->setAutoRefresh(false);
            {
                const ScopedConnection offered = OfferOrder(lstMain_->FetchColumn, drillDownOrder);
                BuildView(0);
                if (!reads.Stopped() && node && node->Level != 1 && treeMain_->SelectItem(node->Key, node->Level))
                    treeMain_SelectionChange();
            }
            lstMain_->setAutoRefresh(true);
            // A downward order, or one the history's list does not open with, is read once more.
            if (!reads.Stopped()) RestoreOrder(lstMain_->SimpleReport_(), drillDownOrder);
        } else {
            {
                const ScopedConnection offered = OfferOrder(lstMainFiles_->FetchColumn, filesOrder);
                BuildView(0);
            }
            if (!reads.Stopped()) RestoreOrder(lstMainFiles_, filesOrder);
        }
        if (!reads.Stopped()) break;
    }
}

void frmMain::cmdStopSearch_Click()
{
    if (!search_->HasSearchText()) return;
    search_->ResetSearch();
    moTimer_Timer();
}

} // namespace tv
