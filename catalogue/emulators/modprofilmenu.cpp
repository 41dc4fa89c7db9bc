/*
 * Rebuilds the profile menu items, the Start drop-down entries and the start pane rows from the
 * active profiles. It counts the active profiles, sizes the menu and the drop-down to that count
 * and empties the pane. It then walks the sorted profile keys, filling the same position in all
 * three with each active profile's caption and entry key.
 */
#include "modprofilmenu.h"

#include "controls/grid/listview.h"

#include <QMenu>

namespace tv {

namespace {

const QString kItemName = QStringLiteral("mnuProfil");

QList<QAction*> ProfilItems(QMenu* menu)
{
    QList<QAction*> items;
    for (QAction* action : menu->actions())
        if (action->objectName() == kItemName) items << action;
    // Without this, a menu that has lost its designed item would have no anchor for ResizeMenu to
    // insert behind.
    if (items.isEmpty()) {
        // The designed first item is missing: make it, so that the menu keeps its place.
        QAction* first = menu->addAction(QString());
        first->setObjectName(kItemName);
        items << first;
    }
    return items;
}

// Makes `items` hold n entries (the first is never removed); new ones follow the last.
void ResizeMenu(QMenu* menu, QList<QAction*>& items, int n)
{
    while (items.size() > std::max(n, 1)) delete items.takeLast();
    while (items.size() < n) {
        const int pos = int(menu->actions().indexOf(items.last()));
        // QList::value gives nullptr past the end, and insertAction then appends, so a run of
        // items at the menu's end still grows in order.
        QAction* before = menu->actions().value(pos + 1);
        auto* action = new QAction(menu);
        action->setObjectName(kItemName);
        menu->insertAction(before, action);
        items << action;
    }
    items.first()->setVisible(n > 0);
}

// Unlike the menu, every drop-down action is a profile entry, so surplus ones are deleted from the
// end.
void ResizeDropDown(QMenu* dropDown, int n)
{
    QList<QAction*> entries = dropDown->actions();
    while (entries.size() > n) delete entries.takeLast();
    while (entries.size() < n) entries << dropDown->addAction(QString());
}

} // namespace

void BuildProfilMenu(const ProfilMenuHost& host)
{
    int n = 0;
    for (const auto& entry : gcolProfils)
        if (entry.value->Aktiv) ++n;

    if (host.lvStart && host.lvStart->RowCount() != 0) host.lvStart->setRowCount(0);
    QList<QAction*> items;
    if (host.menu) {
        items = ProfilItems(host.menu);
        ResizeMenu(host.menu, items, n);
    }
    if (host.startDropDown) ResizeDropDown(host.startDropDown, n);
    const QList<QAction*> entries = host.startDropDown ? host.startDropDown->actions() : QList<QAction*>();

    QStringList keys;
    SortProfils(keys);
    int position = 0;
    // keys[0] is never used; the walk starts at index 1.
    for (int i = 1; i < keys.size(); ++i) {
        const ProfilPtr* profil = gcolProfils.item(keys[i]);
        if (!profil || !(*profil)->Aktiv) continue;
        const QString caption = GetProfilName(gcolEmulators, gcolProfils, keys[i]);
        const QString entryKey = kProfilEntryPrefix + keys[i];
        if (host.lvStart) {
            host.lvStart->InsertRows(1);
            host.lvStart->setData(QStringLiteral("Name"), position, caption);
            host.lvStart->setData(QStringLiteral("Key"), position, entryKey);
        }
        // Bounds guard: items is empty when there is no menu, and entries is empty when there is
        // no drop-down.
        if (position < items.size()) {
            items[position]->setText(MenuEntryText(caption));
            items[position]->setData(entryKey);
            items[position]->setProperty("Tag", entryKey);
        }
        if (position < entries.size()) {
            entries[position]->setText(MenuEntryText(caption));
            entries[position]->setData(entryKey);
            entries[position]->setProperty("Tag", QStringLiteral("no"));
        }
        ++position;
    }
    if (host.lvStart) host.lvStart->Refresh();
}

} // namespace tv
