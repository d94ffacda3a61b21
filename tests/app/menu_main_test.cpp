/*
 * Tests the application menu bar that menuMain::instance returns: its menus, items, shortcuts and
 * roles, and how a translation changes their texts. It also tests the order in which bound
 * handlers are found for an item, and what Edit items do when no handler is bound. TearDown
 * releases the instance, so each test builds a new bar. That is why a translation set up before
 * instance() is called shows in the texts.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/menu_main.h"
#include "support/translation_scope.h"

namespace {

class MenuBar : public ::testing::Test {
protected:
    void TearDown() override { menuMain::release(); }
};

TEST_F(MenuBar, MenusItemsNamesTextsAndShortcuts) {
    menuMain* bar = menuMain::instance();
    // instance returns the same bar on each call until it is released.
    EXPECT_EQ(menuMain::instance(), bar);

    QStringList titles;
    for (QAction* menu : bar->actions())
        titles << menu->objectName() + "=" + menu->text();
    EXPECT_EQ(titles, (QStringList{"FileMenu=Arkiv", "EditMenu=Redigera", "Help=Hjälp"}));

    struct Item {
        QString name, text, shortcut;
    };
    const QList<QList<Item>> menus{
        {{"FileQuit", "Avsluta", "Ctrl+Q"}, {"FileClose", "Stäng", "Ctrl+W"}},
        {{"EditCut", "Klipp ut", "Ctrl+X"},
         {"EditCopy", "Kopiera", "Ctrl+C"},
         {"EditPaste", "Klistra in", "Ctrl+V"},
         {"EditClear", "Ta bort", ""},
         {"UntitledMenu0", "-", ""},
         {"EditSelectAll", "Markera allt", "Ctrl+A"},
         {"UntitledSeparator", "-", ""},
         {"AppleAbout", "Om Varnola", ""}},
        {{"Hjälpvarnolahjälp", "Varnola hjälp", ""}},
    };
    // Separators are compared as "-". Each item must also be found by its object name through
    // item(), and item() returns null for a name it does not know.
    for (int m = 0; m < menus.size(); ++m) {
        const QList<QAction*> items = bar->actions().at(m)->menu()->actions();
        ASSERT_EQ(items.size(), menus[m].size());
        for (int i = 0; i < items.size(); ++i) {
            const Item& want = menus[m][i];
            QAction* item = items[i];
            EXPECT_EQ(item->objectName(), want.name);
            EXPECT_EQ(item->isSeparator() ? QString("-") : item->text(), want.text)
                << want.name.toStdString();
            EXPECT_EQ(item->shortcut(), QKeySequence(want.shortcut)) << want.name.toStdString();
            EXPECT_EQ(bar->item(want.name), item);
        }
    }
    EXPECT_EQ(bar->item("FileQuit")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(bar->item("AppleAbout")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(bar->item("Nothing"), nullptr);
}

// A translation replaces the catalogue's menu texts; the Help menu's two texts
// are fixed, whatever the translation holds for them.
TEST_F(MenuBar, ATranslationLeavesTheHelpMenusTextsAsTheyAre) {
    // Each line of the translation is a key, a tab and a text. The File menu and About item take
    // the translated texts, while the Help menu and its item keep their Swedish texts.
    TranslationScope translation("lang.kMENU_FILE\tFile\n"
                                 "lang.kMENU_ABOUT\tAbout Varnola\n"
                                 "lang.kMENU_HELP\tHelp\n"
                                 "lang.kMENU_HELP_VARNOLA\tVarnola Help\n");
    menuMain* bar = menuMain::instance();
    EXPECT_EQ(bar->actions().at(0)->text(), "File");
    EXPECT_EQ(bar->item("AppleAbout")->text(), "About Varnola");
    EXPECT_EQ(bar->actions().at(2)->text(), "Hjälp");
    EXPECT_EQ(bar->item("Hjälpvarnolahjälp")->text(), "Varnola hjälp");
}

TEST_F(MenuBar, TheActiveWindowsHandlerComesBeforeTheApplicationsAndGoesWithItsWindow) {
    menuMain* bar = menuMain::instance();
    QStringList handled;
    auto owner = std::make_unique<QObject>();
    // The application handler is tied to owner, and the window handler to the window object.
    bar->bindApplicationHandler("FileClose", owner.get(), [&] {
        handled << "app";
        return true;
    });
    auto window = std::make_unique<QWidget>();
    bar->bindHandler("FileClose", window.get(), [&] {
        handled << "window";
        return true;
    });
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // With the window active, a trigger runs only the window's handler. Once the window is
    // destroyed, dispatch falls back to the application handler and returns true. Once owner is
    // gone too, no handler is left and dispatch returns false. Each handler runs exactly once.
    bar->item("FileClose")->trigger();
    window.reset();
    EXPECT_TRUE(bar->dispatch("FileClose"));
    owner.reset();
    EXPECT_FALSE(bar->dispatch("FileClose"));
    EXPECT_EQ(handled, (QStringList{"window", "app"}));
}

TEST_F(MenuBar, EditItemsWithoutHandlerActOnTheFocusedWidget) {
    QWidget window;
    auto* field = new QLineEdit("annons", &window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    menuMain* bar = menuMain::instance();
    // With no handler bound, Select All and Clear act on the focused line edit: the first selects
    // its whole text, the second empties it.
    bar->item("EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "annons");
    bar->item("EditClear")->trigger();
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(bar->dispatch("AppleAbout")); // no handler, nothing to do
}

} // namespace
