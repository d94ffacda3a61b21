/*
 * Tests the column-width list of the set editor and the width dialog under each locale in the
 * suite, with LocaleScope switching the default locale for the fixture. shown turns a
 * point-decimal text into the current locale's form, so one expected list works in both locales.
 * Widths are added and edited through the modal dialog, answered before the click that opens it. A
 * translation test checks which captions a catalogue replaces. WidthDialog tests drive the dialog
 * alone through whileShown.
 */
#include <QLocale>
#include <QTest>

#include "set_editor_fixture.h"
#include "support/locale_scope.h"
#include "support/translation_scope.h"

namespace {

// Widths typed and shown with the locale's decimal mark.
class Widths : public SetEditor, public ::testing::WithParamInterface<QLocale> {
protected:
    // The number as the list shows it: three decimals, the locale's mark.
    static QString shown(const char* pointText) {
        // Replaces every point, so "1250.000" becomes "1250,000" with a comma mark; no group
        // separator is ever added.
        return QString(pointText).replace('.', QLocale().decimalPoint());
    }
    QStringList shownAll(std::initializer_list<const char*> pointTexts) {
        QStringList texts;
        for (const char* text : pointTexts)
            texts << shown(text);
        return texts;
    }
    // The answer is registered before the click, so the dialog the click opens finds it.
    void addWidth(frmNewAd& w, const QString& text) {
        answerWidth(text);
        w.btnAddWidth()->click();
    }
    void doubleClickRow(frmNewAd& w, int row) {
        QTreeWidget* list = w.listColumnWidths();
        const QRect cell = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // GetParam() picks this instance's locale, which is set before the test body runs.
    LocaleScope locale{GetParam()};
};

// Adding sorts the list: 150, 90, 120 show as 90, 120, 150. An edited width stays in its row until
// the next add sorts again.
TEST_P(Widths, AddedWidthsAreSortedAndAnEditedOneKeepsItsPlace) {
    frmNewAd& w = createSet();
    for (const char* width : {"150", "90", "120"})
        addWidth(w, width);
    EXPECT_EQ(rowTexts(w.listColumnWidths()), shownAll({"90.000", "120.000", "150.000"}));

    // The dialog shows the row's own text; 60 replaces 150 in its place.
    QString offered;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmNewAdWidth*>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->txtAdwidth()->text();
        dialog->txtAdwidth()->setText("60");
        dialog->zvOkControl1()->btnUserChoice(1)->click();
    });
    // Row 2 holds 150, so the dialog is offered the row's text "150.000", or "150,000" with a
    // comma mark.
    selectRows(w.listColumnWidths(), {2});
    doubleClickRow(w, 2);
    EXPECT_EQ(offered, shown("150.000"));
    EXPECT_EQ(rowTexts(w.listColumnWidths()), shownAll({"90.000", "120.000", "60.000"}));

    addWidth(w, "100");
    // Adding 100 re-sorts the list, and the 60 from the edit moves to the top.
    EXPECT_EQ(rowTexts(w.listColumnWidths()), shownAll({"60.000", "90.000", "100.000", "120.000"}));
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{60, 90, 100, 120}));
}

// Input is read with the current locale's mark. 1250 is shown as "1250.000" or "1250,000", never
// with a thousands separator.
TEST_P(Widths, DecimalWidthsReadAndShowWithTheLocalesMarkWithoutGrouping) {
    frmNewAd& w = createSet();
    addWidth(w, shown("40.5"));
    addWidth(w, "1250");
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{40.5, 1250}));
    EXPECT_EQ(rowTexts(w.listColumnWidths()), shownAll({"40.500", "1250.000"}));
}

// A cancelled add, a zero, an empty text and a cancelled edit each leave the list as it was.
TEST_P(Widths, CancelAZeroOrAnEmptyTextChangeNothing) {
    frmNewAd& w = createSet();
    addWidth(w, "75");
    answerWidth("80", false);
    w.btnAddWidth()->click();
    addWidth(w, "0");
    addWidth(w, "");
    selectRows(w.listColumnWidths(), {0});
    answerWidth("99", false);
    doubleClickRow(w, 0);
    EXPECT_EQ(w.AdSet->adWidths, QList<double>{75});
}

TEST_P(Widths, ADoubleClickWithoutExactlyOneSelectedRowAsksNothing) {
    frmNewAd& w = createSet();
    addWidth(w, "75");
    addWidth(w, "95");
    // Tries no rows selected and two rows selected.
    for (const QList<int>& rows : {QList<int>{}, QList<int>{0, 1}}) {
        selectRows(w.listColumnWidths(), rows);
        bool asked = false;
        // The zero-delay timer fires inside any modal's event loop and rejects that modal. If no
        // modal opens, processEvents below fires it with none active, so asked stays false.
        QTimer::singleShot(0, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                modal->reject();
            }
        });
        w.listColumnWidths_DoubleClick();
        QCoreApplication::processEvents();
        EXPECT_FALSE(asked) << rows.size() << " rows";
    }
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{75, 95}));
}

TEST_P(Widths, RemoveTakesTheWidthsOfTheSelectedRows) {
    frmNewAd& w = createSet();
    // Duplicates are kept, and -5 sorts first.
    for (const char* width : {"100", "120", "100", "-5"})
        addWidth(w, width);
    // A width below zero is shown with its sign.
    ASSERT_EQ(rowTexts(w.listColumnWidths()),
              shownAll({"-5.000", "100.000", "100.000", "120.000"}));

    w.listColumnWidths()->clearSelection();
    // With nothing selected, Remove takes nothing.
    w.btnAddWidth2()->click();
    EXPECT_EQ(w.AdSet->adWidths.size(), 4);

    // Rows 0 and 2 hold -5 and one of the two 100s, leaving 100 and 120.
    selectRows(w.listColumnWidths(), {0, 2});
    w.btnAddWidth2()->click();
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{100, 120}));
    selectRows(w.listColumnWidths(), {0, 1});
    w.btnAddWidth2()->click();
    EXPECT_TRUE(w.AdSet->adWidths.isEmpty());
    EXPECT_EQ(w.listColumnWidths()->topLevelItemCount(), 0);
}

// Both widths show as "50.000", yet removing row 0 takes exactly 50.0001, so removal goes by row
// and not by the shown text.
TEST_P(Widths, TwoWidthsThatShowAlikeAreRemovedByTheirRow) {
    frmNewAd& w = createSet();
    w.AdSet->adWidths = {50.0001, 50.0002, 70};
    // updateWidths rebuilds the rows from adWidths after they were set directly.
    w.updateWidths();
    ASSERT_EQ(rowTexts(w.listColumnWidths()), shownAll({"50.000", "50.000", "70.000"}));
    selectRows(w.listColumnWidths(), {0});
    w.btnAddWidth2()->click();
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{50.0002, 70}));
}

// Each instance is named after its locale's name.
INSTANTIATE_TEST_SUITE_P(Locales, Widths, ::testing::Values(kPointLocale, kSwedishLocale),
                         [](const auto& instance) { return instance.param.name().toStdString(); });

// The width dialog's title and the test button's caption are fixed: a
// translation replaces the catalogue's texts around them, not these.
TEST_F(SetEditor, ATranslationLeavesTheFixedTextsAsTheyAre) {
    // Each line of the catalogue is a key, a tab and a text.
    TranslationScope translation("lang.kCAP_AD_WIDTHS\tAd widths:\n"
                                 "lang.kCAP_CANCEL\tCancel\n"
                                 "lang.kCAP_AD_WIDTH\tAd width\n"
                                 "lang.kCAP_TEST_VALUES\tTest values\n");
    frmNewAd& w = createSet();
    // The catalogue's caption replaces the label, but the test button keeps its fixed Swedish
    // caption.
    EXPECT_EQ(w.Label6()->text(), "Ad widths:");
    EXPECT_EQ(w.PushButton1()->text(), "Testvärden");
    QString title, cancel;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmNewAdWidth*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        cancel = dialog->zvOkControl1()->btnUserChoice(0)->text();
    });
    w.btnAddWidth()->click();
    // The dialog's title stays fixed, while its Cancel button takes the catalogue's text.
    EXPECT_EQ(title, "Annonsbredd");
    EXPECT_EQ(cancel, "Cancel");
}

// The width dialog on its own.
class WidthDialog : public ::testing::Test {
protected:
    // Runs body while the dialog is shown, then cancels it if body left it open.
    static void whileShown(frmNewAdWidth& dialog, const std::function<void()>& body) {
        // The dialog is the timer's context, so the call is dropped if the dialog is gone first.
        // It must be set up before the call that shows the dialog, and it cancels the dialog if
        // body left it open so that the call returns.
        QTimer::singleShot(0, &dialog, [&dialog, body] {
            body();
            if (dialog.isVisible()) dialog.zvOkControl1()->btnUserChoice(0)->click();
        });
    }
};

TEST_F(WidthDialog, DesignOfTheDialog) {
    frmNewAdWidth dialog;
    EXPECT_EQ(dialog.windowTitle(), "Annonsbredd");
    EXPECT_EQ(dialog.size(), QSize(242, 104));
    EXPECT_EQ(dialog.txtAdwidth()->geometry(), QRect(20, 14, 202, 22));
    EXPECT_EQ(dialog.txtAdwidth()->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(dialog.zvOkControl1()->geometry(), QRect(25, 52, 217, 32));
    whileShown(dialog, [&] {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.focusWidget(), dialog.txtAdwidth());
        EXPECT_EQ(dialog.zvOkControl1()->btnUserChoice(0)->text(), "Avbryt");
        EXPECT_EQ(dialog.zvOkControl1()->btnUserChoice(1)->text(), "OK");
    });
    // The dialog was cancelled by whileShown, so getWidth answers 0.
    EXPECT_EQ(dialog.getWidth(), 0.0);
}

// Under the Swedish locale, "40,5" reads as 40.5. OK on an empty field gives 0. Return acts as OK.
// Cancel and the close box both give 0 whatever the field holds.
TEST_F(WidthDialog, OkReadsTheLocalesNumberAndEverythingElseAnswersZero) {
    LocaleScope swedish(kSwedishLocale);
    struct Case {
        const char* name;
        QString text;
        std::function<void(frmNewAdWidth&)> close;
        double expected;
    };
    auto ok = [](frmNewAdWidth& d) { d.zvOkControl1()->btnUserChoice(1)->click(); };
    const Case cases[] = {
        {"OK", "40,5", ok, 40.5},
        {"OK on a negative width", "-12", ok, -12},
        {"OK on an empty field", "", ok, 0},
        {"Return presses OK", "75",
         [](frmNewAdWidth& d) { QTest::keyClick(d.txtAdwidth(), Qt::Key_Return); }, 75},
        {"Cancel", "40,5", [](frmNewAdWidth& d) { d.zvOkControl1()->btnUserChoice(0)->click(); },
         0},
        {"close box", "40,5", [](frmNewAdWidth& d) { d.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmNewAdWidth dialog;
        whileShown(dialog, [&] {
            dialog.txtAdwidth()->setText(c.text);
            c.close(dialog);
        });
        // editWidth first shows "120,000", which each case then overwrites with its own text
        // before closing.
        EXPECT_EQ(dialog.editWidth("120,000"), c.expected);
    }
}

// The text is shown exactly as given, point included, and Cancel answers 0.
TEST_F(WidthDialog, EditWidthShowsTheTextAndCancelAnswersZero) {
    frmNewAdWidth dialog;
    QString shownText;
    whileShown(dialog, [&] { shownText = dialog.txtAdwidth()->text(); });
    EXPECT_EQ(dialog.editWidth("90.500"), 0.0);
    EXPECT_EQ(shownText, "90.500");
}

} // namespace
