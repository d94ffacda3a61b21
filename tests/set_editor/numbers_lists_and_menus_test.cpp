#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include "app/main_window.h"
#include "model/ad_object_text.h"
#include "model/misc.h"
#include "set_editor_fixture.h"
#include "support/locale_scope.h"
#include "support/typed_numbers.h"

namespace {

// Heights, the height step and widths read a point as a decimal mark as well
// as the locale's own, and show what they read.
TEST_F(SetEditor, NumberFieldsReadAPointAndTheLocalesMark) {
    for (const QLocale& locale : {QLocale("sv_SE"), QLocale::c()}) {
        LocaleScope scope(locale);
        for (const TypedNumber& t : kTypedNumbers) {
            SCOPED_TRACE(locale.name().toStdString() + " " + t.text);
            frmNewAd& w = createSet();
            const double value = t.readIn(locale);
            for (QLineEdit* field :
                 {w.txtAdSetMinimalHeight(), w.txtAdSetMaxHeight(), w.txtAdSetHeightStep()})
                field->setText(t.text);
            EXPECT_EQ(w.AdSet->minHeight, misc::toInt32(value));
            EXPECT_EQ(w.AdSet->maxHeight, misc::toInt32(value));
            EXPECT_EQ(w.AdSet->stepInterval, misc::toInt32(value));

            answerWidth(t.text);
            w.btnAddWidth()->click();
            EXPECT_EQ(w.AdSet->adWidths, value == 0 ? QList<double>{} : QList<double>{value});
            // The row's text, offered for a change, reads back as the same width.
            if (value != 0) {
                answerWidth(w.listColumnWidths()->topLevelItem(0)->text(0));
                selectRows(w.listColumnWidths(), {0});
                w.listColumnWidths_DoubleClick();
                EXPECT_EQ(w.AdSet->adWidths, QList<double>{value});
            }
            w.close();
        }
    }
}

TEST_F(SetEditor, ATextBoxWhoseDeleteFailsStaysInTheList) {
    zvAdObjectSet set;
    set.name = "Lagrad";
    set.nameMask = "<N>";
    set.path = folder("ut");
    set.createAd = true;
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setText("Kvar");
    set.appendTextObject(box);
    ASSERT_TRUE(set.saveNew());
    Db::sqlExecute("CREATE TRIGGER keep BEFORE DELETE ON ad_objects BEGIN "
                   "SELECT RAISE(ABORT, 'forced failure'); END");
    frmNewAd& w = openSet(set.getId());
    dialogs.answer(0);
    selectRows(w.listObjects(), {0});
    w.btnAddWidth12()->click();
    EXPECT_EQ(dialogs.messages().last(), "Ett fel inträffade när data skulle sparas.");
    EXPECT_EQ(rowTexts(w.listObjects()), QStringList{"Textobjekt (Kvar)"});
    EXPECT_EQ(w.AdSet->getAdObjectCount(), 1);
    EXPECT_EQ(count("ad_objects"), 1);
}

// Where the platform has no global menu bar, the editor has the program's bar
// above its content, with the same items.
TEST_F(SetEditor, FileCloseFromTheEditorsOwnMenuBarClosesOnlyTheEditor) {
    menuMain::giveWindowsBars();
    frmMain main;
    main.show();
    frmNewAd& w = createSet();
    auto* bar = w.findChild<QMenuBar*>();
    menuMain::giveWindowsBars(false);
#ifdef Q_OS_MACOS
    EXPECT_EQ(bar, nullptr);
#else
    ASSERT_NE(bar, nullptr);
    const int top = bar->height();
    EXPECT_GT(top, 0);
    EXPECT_EQ(w.size(), QSize(712, 603 + top));
    EXPECT_EQ(QRect(w.txtAdSetName()->mapTo(&w, QPoint(0, 0)), w.txtAdSetName()->size()),
              QRect(20, 77 + top, 208, 22));
    EXPECT_EQ(QRect(w.contOk1()->mapTo(&w, QPoint(0, 0)), w.contOk1()->size()),
              QRect(503, 557 + top, 206, 26));
    QStringList titles;
    for (QAction* title : bar->actions())
        titles << title->text();
    EXPECT_EQ(titles, (QStringList{"Arkiv", "Redigera", "Hjälp"}));
    QAction* close = menuMain::instance()->item("FileClose");
    EXPECT_TRUE(bar->actions().at(0)->menu()->actions().contains(close));

    // Chosen from the editor's own menu, also while the main window is the
    // active one.
    QApplication::setActiveWindow(&main);
    QMenu* file = bar->actions().at(0)->menu();
    emit file->aboutToShow();
    close->trigger();
    emit file->aboutToHide();
    EXPECT_EQ(frmNewAd::current(), nullptr);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join("|").toStdString();
#endif
}

} // namespace
