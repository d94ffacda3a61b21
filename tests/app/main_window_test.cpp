/*
 * Tests the main window that lists ad sets: its layout, how rows are loaded from the database, and
 * the delete, duplicate, double-click and close paths. SetUp gives each test a new database. Each
 * test then stores sets, opens the window and drives its buttons, mouse or menu. It checks the
 * rows, the row counts in the database and the dialogs that were recorded. Where a question is
 * asked, its answer is queued with dialogs.answer before the action that raises it. TearDown
 * releases the editor first, so an editor opened by one test is not what frmNewAd::current returns
 * in the next.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/set_editor_link.h"
#include "app_fixture.h"
#include "model/lang.h"
#include "postprocessing/file_transporter.h"
#include "set_editor/frm_new_ad.h"

namespace {

class MainWindow : public AppFixture {
protected:
    void SetUp() override { makeDatabase(); }
    void TearDown() override {
        seteditor::releaseEditor();
        AppFixture::TearDown();
    }

    // A double-click where a user makes it: on the row's cell, or below the
    // rows for -1.
    void doubleClick(int row, Qt::KeyboardModifiers modifiers = {}) {
        // A row index at or above zero aims at the centre of that row's rect. -1 aims 20 px in and
        // 5 px above the viewport's bottom edge, which lies below the rows when there are only a
        // few.
        QTreeWidget* list = window->listAd();
        const QPoint at = row >= 0 ? list->visualItemRect(list->topLevelItem(row)).center()
                                   : QPoint(20, list->viewport()->height() - 5);
        // Modifiers go with the double-click, so a Shift double-click extends the selection first,
        // as a user's would.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, modifiers, at);
    }

    // Counts the boxes of one set by its ad_object_set_id. The result is read back under the
    // column name "count(*)" because the query gives it no alias.
    int objectsOf(int32_t setId) const {
        auto rows =
            Db::sqlSelect("SELECT count(*) FROM ad_objects WHERE ad_object_set_id = ?", {setId});
        return rows->field("count(*)")->integerValue();
    }
};

// The window must open empty and without any dialog, so a fresh database shows no rows and no
// error.
TEST_F(MainWindow, DesignTitleHeadingAndControls) {
    frmMain& w = openWindow();
    EXPECT_EQ(w.windowTitle(), "Uppsättningar");
    EXPECT_EQ(w.centralWidget()->size(), QSize(600, 401));
    EXPECT_EQ(w.listAd()->headerItem()->text(0), "Annons");
    EXPECT_EQ(w.listAd()->columnCount(), 1);
    EXPECT_EQ(w.listAd()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.listAd()->topLevelItemCount(), 0);

    struct Control {
        QString name;
        QRect geometry;
        QString caption;
        bool enabled;
    };
    // The expected geometry is that of each control in its parent. btnCancel is the only control
    // that starts disabled.
    const Control controls[] = {
        {"listAd", {20, 14, 560, 298}, {}, true},
        {"btnAdd", {557, 318, 23, 22}, "+", true},
        {"btnRun", {500, 361, 80, 20}, "Kör", true},
        {"btnDelete", {530, 318, 23, 22}, "-", true},
        {"btnDuplicate", {445, 318, 81, 22}, "Duplicera", true},
        {"btnCancel", {408, 361, 80, 20}, "Avbryt", false},
    };
    for (const Control& c : controls) {
        auto* widget = find<QWidget>(c.name);
        ASSERT_NE(widget, nullptr) << c.name.toStdString();
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name.toStdString();
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name.toStdString();
        // Only push buttons are checked for caption and default state, so listAd is checked for
        // geometry and enabled state alone.
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), c.caption);
            EXPECT_FALSE(button->isDefault());
        }
    }
    EXPECT_NE(w.findChild<threadRun*>("threadRun"), nullptr);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Rows follow the order of storage, not of name: "Zeta" stays first. The two "Alfa" rows are told
// apart only by their set ids.
TEST_F(MainWindow, RowsInDatabaseOrderWithTheirIds) {
    const int32_t first = storeSet("Zeta", "", "");
    const int32_t second = storeSet("Alfa", "", "");
    const int32_t third = storeSet("Alfa", "", "");
    frmMain& w = openWindow();
    EXPECT_EQ(rowTexts(), (QStringList{"Zeta", "Alfa", "Alfa"}));
    EXPECT_EQ(w.rowSetId(0), first);
    EXPECT_EQ(w.rowSetId(1), second);
    EXPECT_EQ(w.rowSetId(2), third);

    // A reload leaves no row selected; a failed one keeps the rows.
    select({1});
    w.getAdSets();
    EXPECT_TRUE(w.listAd()->selectedItems().isEmpty());
    // With the database closed, the reload fails. The window shows the fetch error and keeps the
    // three rows it had, rather than clearing the list.
    Db::closeDatabase();
    w.getAdSets();
    EXPECT_EQ(dialogs.messages(), QStringList{"Ett fel inträffade när data skulle hämtas."});
    EXPECT_EQ(rowTexts().size(), 3);
}

// With nothing selected, delete shows a plain message, not a question, and the one stored set
// stays.
TEST_F(MainWindow, DeleteWithoutSelectionOnlySaysSo) {
    storeSet("Ett", "", "");
    openWindow().btnDelete()->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_FALSE(dialogs.shown()[0].question);
    EXPECT_EQ(dialogs.shown()[0].message, "Du måste markera minst en uppsättning först.");
    EXPECT_EQ(count("ad_object_sets"), 1);
}

// The last storeSet argument matches the box counts checked below: B is stored with 1 and still
// has 1. Selecting rows 0 and 2 picks A and C. One "Ja" removes both sets, with all 5 of their
// boxes, and the list reloads with only B and no selection.
TEST_F(MainWindow, DeleteAsksOnceAndYesDeletesTheSelectedSetsWithTheirBoxes) {
    const int32_t a = storeSet("A", "", "", 100, 100, 2);
    const int32_t b = storeSet("B", "", "", 100, 100, 1);
    const int32_t c = storeSet("C", "", "", 100, 100, 3);
    openWindow();
    select({0, 2});
    dialogs.answer(0);
    window->btnDelete()->click();

    ASSERT_EQ(dialogs.shown().size(), 1);
    const auto& question = dialogs.shown()[0];
    EXPECT_TRUE(question.question);
    EXPECT_EQ(question.title, "");
    EXPECT_EQ(question.message, "Är du säker på att du vill ta bort uppsättningen?");
    EXPECT_EQ(question.action, "Ja");
    EXPECT_EQ(question.cancel, "Nej");
    EXPECT_EQ(question.alternate, "");

    EXPECT_EQ(rowTexts(), QStringList{"B"});
    EXPECT_EQ(window->rowSetId(0), b);
    EXPECT_EQ(objectsOf(a) + objectsOf(c), 0);
    EXPECT_EQ(objectsOf(b), 1);
    EXPECT_TRUE(window->listAd()->selectedItems().isEmpty());
}

TEST_F(MainWindow, DeleteAnsweredNoOrEscapeDeletesNothingAndKeepsTheSelection) {
    storeSet("A", "", "");
    storeSet("B", "", "");
    openWindow();
    // Answers 1 and 2 are both tried. Neither deletes anything, and the two rows stay selected for
    // the next round.
    for (int answer : {1, 2}) { // "Nej"; Escape and the close box answer like "Nej"
        select({0, 1});
        dialogs.answer(answer);
        window->btnDelete()->click();
        EXPECT_EQ(count("ad_object_sets"), 2);
        EXPECT_EQ(count("ad_objects"), 2);
        EXPECT_EQ(window->listAd()->selectedItems().size(), 2);
    }
}

TEST_F(MainWindow, DeleteSkipsASetThatCannotBeLoadedAndDeletesTheOthers) {
    const int32_t gone = storeSet("Borta", "", "");
    storeSet("Kvar", "", "");
    openWindow();
    // The row for "Borta" is still in the list, but its set no longer exists when delete tries to
    // load it.
    Db::sqlExecute("DELETE FROM ad_object_sets WHERE id = ?", {gone}); // behind the list's back
    select({0, 1});
    dialogs.answer(0);
    window->btnDelete()->click();
    // Only the set that cannot be loaded is reported. "Kvar" is still deleted, and the reloaded
    // list is empty.
    EXPECT_EQ(dialogs.messages().last(), "Det gick inte att öppna uppsättningen.");
    EXPECT_EQ(count("ad_object_sets"), 0);
    EXPECT_TRUE(rowTexts().isEmpty());
}

// A duplicate gets the name plus " kopia" and is appended as a new row. It carries both boxes and
// the max height of 120. The apostrophe in the name survives the copy.
TEST_F(MainWindow, DuplicateCopiesTheOneSelectedSetWithItsBoxes) {
    storeSet("Bob's", "", "", 100, 120, 2);
    openWindow();
    select({0});
    window->btnDuplicate()->click();
    EXPECT_EQ(rowTexts(), (QStringList{"Bob's", "Bob's kopia"}));
    const int32_t copy = window->rowSetId(1);
    EXPECT_EQ(objectsOf(copy), 2);
    zvAdObjectSet loaded(copy);
    EXPECT_EQ(loaded.maxHeight, 120);

    // Again from the copy: one more " kopia".
    select({1});
    window->btnDuplicate()->click();
    EXPECT_EQ(rowTexts().last(), "Bob's kopia kopia");
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Nothing for no row or for two rows.
    for (const QList<int>& rows : {QList<int>{}, QList<int>{0, 1}}) {
        select(rows);
        window->btnDuplicate()->click();
        EXPECT_EQ(count("ad_object_sets"), 3);
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindow, DuplicateStopsForASetThatCannotBeLoaded) {
    const int32_t gone = storeSet("Borta", "", "");
    openWindow();
    Db::sqlExecute("DELETE FROM ad_object_sets WHERE id = ?", {gone});
    select({0});
    window->btnDuplicate()->click();
    // A failed duplicate shows the load error and stops before any reload, which is why "Borta" is
    // still listed although its set is gone.
    EXPECT_EQ(dialogs.messages(), QStringList{"Det gick inte att öppna uppsättningen."});
    EXPECT_EQ(count("ad_object_sets"), 0);
    EXPECT_EQ(rowTexts(), QStringList{"Borta"}); // not read again
}

TEST_F(MainWindow, DoubleClickOnARowOpensTheEditorWithThatSet) {
    const int32_t first = storeSet("A", "", "");
    const int32_t second = storeSet("B", "", "");
    openWindow();
    doubleClick(0);
    // The editor is reached through frmNewAd::current. After loading, it must no longer be marked
    // as initializing.
    frmNewAd* editor = frmNewAd::current();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_TRUE(editor->AdSet);
    EXPECT_EQ(editor->AdSet->getId(), first);
    EXPECT_FALSE(editor->initializing);

    // The open editor now shows the set double-clicked next.
    doubleClick(1);
    // A second double-click does not open another editor. The same instance loads the set of the
    // new row.
    EXPECT_EQ(frmNewAd::current(), editor);
    ASSERT_TRUE(editor->AdSet);
    EXPECT_EQ(editor->AdSet->getId(), second);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindow, DoubleClickWithSeveralRowsOrNoneSelectedOpensNothing) {
    for (const char* name : {"A", "B", "C"})
        storeSet(name, "", "");
    openWindow();
    // A click on row 0 followed by a Shift double-click on row 2 selects all three rows. Because
    // more than one row is selected, no editor opens.
    QTest::mouseClick(window->listAd()->viewport(), Qt::LeftButton, {},
                      window->listAd()->visualItemRect(window->listAd()->topLevelItem(0)).center());
    doubleClick(2, Qt::ShiftModifier);
    EXPECT_EQ(window->listAd()->selectedItems().size(), 3);
    EXPECT_EQ(frmNewAd::current(), nullptr);

    select({});
    // A double-click below the rows, with nothing selected, opens nothing either.
    doubleClick(-1);
    EXPECT_EQ(frmNewAd::current(), nullptr);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindow, FileCloseAsksToQuitLikeTheCloseBox) {
    openWindow();
    // The window is made active because the FileClose menu item acts on the active window.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    int quits = 0;
    QObject::connect(window.get(), &frmMain::quitRequested, [&] { ++quits; });
    QAction* close = menuMain::instance()->item("FileClose");
    ASSERT_NE(close, nullptr);

    // Declining keeps the window shown, leaves killapp false and emits no quitRequested. Accepting
    // hides the window, sets killapp and emits quitRequested once. Each trigger asks the quit
    // question once.
    dialogs.answer(1); // "Avbryt"
    close->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->killapp);
    EXPECT_EQ(quits, 0);

    dialogs.answer(0); // "Ja"
    close->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->killapp);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"Vill du avsluta programmet?", "Vill du avsluta programmet?"}));
}

TEST_F(MainWindow, ClosingAsksToQuitOnceAndOnlyYesCloses) {
    openWindow();
    int quits = 0;
    // quitRequested carries an exit code, and closing from the window must send 0.
    QObject::connect(window.get(), &frmMain::quitRequested, [&](int code) {
        EXPECT_EQ(code, 0);
        ++quits;
    });
    dialogs.answer(1);
    // close returns false when the quit question is declined. FileClose_Action returns true once
    // it is accepted, and each attempt asks once.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->killapp);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].message, "Vill du avsluta programmet?");
    EXPECT_EQ(dialogs.shown()[0].action, "Ja");
    EXPECT_EQ(dialogs.shown()[0].cancel, "Avbryt");
    EXPECT_EQ(quits, 0);

    dialogs.answer(0);
    EXPECT_TRUE(window->FileClose_Action());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->killapp);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(dialogs.shown().size(), 2);
}

TEST_F(MainWindow, ClosingWhileAdsWaitForPostProcessingAsksThatInstead) {
    QTemporaryDir root;
    for (const char* folder : {"/ads", "/in", "/out"})
        QDir().mkpath(root.path() + folder);
    // Two files named A and B are placed in the transporter after each gets an .eps file in the
    // ads folder. Running the transporter leaves both counted as in flight.
    auto transporter = std::make_shared<zvFileTransporter>(2, false, root.path() + "/in",
                                                           root.path() + "/out", "pdf", 0, false);
    for (const char* name : {"/ads/A", "/ads/B"}) {
        QFile eps(root.path() + name + ".eps");
        ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
        transporter->appendFile(std::make_shared<zvFile>(root.path() + name));
    }
    transporter->run();
    openWindow();
    window->addTransporter(transporter);
    ASSERT_EQ(window->filesInFlight(), 2);

    dialogs.answer(1);
    EXPECT_FALSE(window->close());
    dialogs.answer(0);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(window->killapp);
    // With files waiting, both closes ask only the question that names the count, 2. The plain
    // quit question is never shown, and the accepted close still sets killapp.
    ASSERT_EQ(dialogs.shown().size(), 2); // one question each time, the plain one never
    EXPECT_EQ(dialogs.shown()[0].message,
              "2 annonser väntar fortfarande på efterbehandling. Vill du avsluta ändå?");
    EXPECT_EQ(dialogs.shown()[0].action, "Ja");
    EXPECT_EQ(dialogs.shown()[0].cancel, "Avbryt");
    EXPECT_EQ(dialogs.shown()[0].alternate, "");
    // Quitting leaves the files where they are, for the journal.
    EXPECT_EQ(transporter->filesInFlight(), 2);
}

TEST_F(MainWindow, ClosingForQuitAsksNothing) {
    openWindow();
    int quits = 0;
    QObject::connect(window.get(), &frmMain::quitRequested, [&] { ++quits; });
    // closeForQuit hides the window without a question and without emitting quitRequested.
    window->closeForQuit();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(quits, 0);
}

} // namespace
