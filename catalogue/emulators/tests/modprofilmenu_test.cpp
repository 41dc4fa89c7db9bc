/*
 * Tests that BuildProfilMenu lists the active emulator profiles in three places (a menu, a toolbar
 * drop-down and a two-column list view) and rebuilds them in place. The fixture gives two
 * emulators and four profiles, one inactive. The menu holds a designed item named "mnuProfil"
 * between "Before" and a separator, and the profiles must appear at that spot. Each test calls
 * BuildProfilMenu with the fixture's host and then reads back the menu texts, the drop-down
 * actions and the list view's columns.
 */
#include "catalogue/emulators/modprofilmenu.h"
#include "controls/grid/listview.h"
#include "savedglobals.h"
#include "tests/menu_text.h"

#include <QKeySequence>
#include <QMenu>
#include <gtest/gtest.h>

namespace tv {
namespace {

class ProfileMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AddProfil's second argument picks the emulator and its last gives the profile key, so
        // "Load program" of Atari++ carries key 1 and data "Profil1".
        AddEmulator(1, 1, "Altirra", "a", gcolEmulators, true);
        AddEmulator(2, 2, "Atari++", "b", gcolEmulators, true);
        AddProfil(gcolProfils, "2", "Load program", "", true, 1);
        AddProfil(gcolProfils, "1", "Run program", "", true, 2);
        AddProfil(gcolProfils, "1", "Hidden", "", false, 3);
        AddProfil(gcolProfils, "1", "Boot", "", true, 4);

        menu.addAction("Before");
        menu.addAction("designed")->setObjectName("mnuProfil");
        menu.addSeparator();
        menu.addAction("After");
        for (const char* key : {"Name", "Key"}) pane.Columns()->Add(QString::fromLatin1(key));
        host = {&menu, &dropDown, &pane};
    }
    // Separators read as "-" and invisible items as "(hidden)", so a test sees both where the
    // separator sits and whether the designed item was hidden.
    QStringList MenuTexts() const
    {
        QStringList out;
        for (QAction* a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->isVisible() ? a->text() : QStringLiteral("(hidden)"));
        return out;
    }
    QStringList Column(const char* key) const
    {
        QStringList out;
        for (int r = 0; r < pane.RowCount(); ++r) out << pane.Data(QString::fromLatin1(key), r).toString();
        return out;
    }

    test::SavedEmulatorGlobals saved;
    QMenu menu, dropDown;
    vantile::ListView pane;
    ProfilMenuHost host;
};

TEST_F(ProfileMenu, ActiveProfilesInCaptionOrderInAllThreePlaces)
{
    BuildProfilMenu(host);
    const QStringList captions{"Altirra - Boot", "Altirra - Run program", "Atari++ - Load program"};
    // Sorting by the whole caption puts both Altirra entries before Atari++, whatever their keys;
    // the inactive "Hidden" is left out.
    EXPECT_EQ(MenuTexts(), (QStringList{"Before"} + captions + QStringList{"-", "After"}));
    EXPECT_EQ(menu.actions()[2]->data().toString(), QStringLiteral("Profil2"));
    EXPECT_EQ(menu.actions()[2]->property("Tag").toString(), QStringLiteral("Profil2"));
    ASSERT_EQ(dropDown.actions().size(), 3);
    EXPECT_EQ(dropDown.actions()[0]->text(), captions[0]);
    EXPECT_EQ(dropDown.actions()[2]->data().toString(), QStringLiteral("Profil1"));
    // Drop-down entries carry the same "Profil<key>" data as the menu, but their Tag is "no" where
    // the menu's repeats the data.
    EXPECT_EQ(dropDown.actions()[2]->property("Tag").toString(), QStringLiteral("no"));
    EXPECT_EQ(Column("Name"), captions);
    EXPECT_EQ(Column("Key"), (QStringList{"Profil4", "Profil2", "Profil1"}));
    EXPECT_EQ(ProfilKeyOfEntry(dropDown.actions()[1]->data().toString()), QStringLiteral("2"));
}

TEST_F(ProfileMenu, RebuildShrinksGrowsAndEmpties)
{
    BuildProfilMenu(host);
    (*gcolProfils.item(QStringLiteral("2")))->Aktiv = false;
    BuildProfilMenu(host);
    EXPECT_EQ(MenuTexts(), (QStringList{"Before", "Altirra - Boot", "Atari++ - Load program", "-", "After"}));
    EXPECT_EQ(dropDown.actions().size(), 2);
    EXPECT_EQ(Column("Key"), (QStringList{"Profil4", "Profil1"}));

    (*gcolProfils.item(QStringLiteral("3")))->Aktiv = true;
    (*gcolProfils.item(QStringLiteral("2")))->Aktiv = true;
    BuildProfilMenu(host);
    // Seven items: Before, four profiles, the separator and After. "Altirra - Hidden" sorts
    // between Boot and Run program.
    EXPECT_EQ(MenuTexts().size(), 7);
    EXPECT_EQ(MenuTexts()[2], QStringLiteral("Altirra - Hidden"));
    EXPECT_EQ(pane.RowCount(), 4);

    // No active profile: the designed item stays, hidden; nothing else is offered.
    for (auto& entry : gcolProfils) entry.value->Aktiv = false;
    BuildProfilMenu(host);
    EXPECT_EQ(MenuTexts(), (QStringList{"Before", "(hidden)", "-", "After"}));
    EXPECT_TRUE(dropDown.actions().isEmpty());
    EXPECT_EQ(pane.RowCount(), 0);

    // With a null drop-down and pane only the menu is rebuilt, and it still holds its four fixed
    // items.
    BuildProfilMenu({&menu, nullptr, nullptr});   // parts left out are skipped
    EXPECT_EQ(MenuTexts().size(), 4);
}

// A profile's name is shown as it is typed, "&" included: in the menu and the toolbar's
// drop-down, as in the start pane. A menu shows "&&" as one "&" and takes a single "&" for the
// mark of the access key behind it, which it underlines instead of showing.
TEST_F(ProfileMenu, AnAmpersandInANameShowsAsTyped)
{
    for (auto& entry : gcolProfils) entry.value->Aktiv = false;
    AddProfil(gcolProfils, "1", "Run &PlayX", "", true, 5);
    BuildProfilMenu(host);
    const QString caption = QStringLiteral("Altirra - Run &PlayX");
    QAction* item = menu.actions()[1];
    ASSERT_EQ(dropDown.actions().size(), 1);
    for (QAction* entry : {item, dropDown.actions().first()}) {
        EXPECT_EQ(test::ShownMenuText(entry->text()), caption) << entry->text().toStdString();
        // An empty mnemonic shows that the "&" did not become an access-key mark in either place.
        EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty());
        EXPECT_EQ(entry->data().toString(), QStringLiteral("Profil5"));
    }
    EXPECT_EQ(Column("Name"), QStringList{caption});
}

} // namespace
} // namespace tv
