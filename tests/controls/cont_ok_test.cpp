/*
 * Tests contOk, a bar of two buttons found by object name: btnUserChoice1 is OK and btnUserChoice0
 * is Cancel. The tests check the captions set on show from the window's open() answer and the
 * bar's layout. They also check the OkClick and CancelClick signals, disabling OK, and how Return,
 * keypad Enter and Escape behave in a QDialog and in a plain QWidget.
 */
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "controls/cont_ok.h"

namespace {

// A bar whose window answers its open event.
class AnsweringBar : public contOk {
public:
    // The fixed answer lets each case choose what open() returns when the window is shown.
    AnsweringBar(const QString& answer, QWidget* parent) : contOk(parent), m_answer(answer) {}

protected:
    QString open() override { return m_answer; }

private:
    QString m_answer;
};

// findChild searches the whole window, so the lookups work even though the tests hold no pointer
// to the bar.
QPushButton* okButton(QWidget& window) {
    return window.findChild<QPushButton*>("btnUserChoice1");
}
QPushButton* cancelButton(QWidget& window) {
    return window.findChild<QPushButton*>("btnUserChoice0");
}

// Buttons stay hidden and uncaptioned until the window is shown. An empty answer gives the
// catalogue captions, and a single word sets OK and blanks Cancel. Colon-separated parts set OK
// then Cancel, and any third part is dropped. Both buttons are shown even when blank, and OK is
// always the default.
TEST(contOk, CaptionsComeFromTheOpenAnswerOrTheCatalogue) {
    struct Case {
        QString answer, ok, cancel;
    };
    const Case cases[] = {
        {"", "OK", "Avbryt"},
        {"Spara", "Spara", ""},
        {":", "", ""},
        {"A:B:C", "A", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        QWidget window;
        // The bar is parented to the window, which deletes it at the end of each iteration.
        new AnsweringBar(c.answer, &window);
        EXPECT_TRUE(okButton(window)->text().isEmpty());
        EXPECT_FALSE(okButton(window)->isVisibleTo(&window));

        window.show();
        EXPECT_EQ(okButton(window)->text(), c.ok);
        EXPECT_EQ(cancelButton(window)->text(), c.cancel);
        EXPECT_TRUE(okButton(window)->isVisible());
        EXPECT_TRUE(cancelButton(window)->isVisible());
        EXPECT_TRUE(okButton(window)->isDefault());
        EXPECT_FALSE(cancelButton(window)->isDefault());
    }
}

// At the default 206x26, the 83x20 buttons sit 12 px apart (91 to 103), 20 px from the right and 6
// px from the bottom. Growing to 217x32 shifts both buttons by +11 and +6, the same amount the bar
// grew, so those margins hold. No third button exists.
TEST(contOk, ButtonsKeepTheirDistanceFromTheRightAndBottom) {
    QWidget window;
    window.resize(400, 200);
    auto* bar = new contOk(&window);
    EXPECT_EQ(bar->size(), QSize(206, 26));
    EXPECT_EQ(bar->btnUserChoice(0)->geometry(), QRect(8, 0, 83, 20));
    EXPECT_EQ(bar->btnUserChoice(1)->geometry(), QRect(103, 0, 83, 20));
    EXPECT_EQ(bar->btnUserChoice(2), nullptr);

    bar->resize(217, 32);
    window.show();
    EXPECT_EQ(bar->btnUserChoice(0)->geometry(), QRect(19, 6, 83, 20));
    EXPECT_EQ(bar->btnUserChoice(1)->geometry(), QRect(114, 6, 83, 20));
}

TEST(contOk, PressesRaiseTheirEventsAndADisabledOkNone) {
    QWidget window;
    auto* bar = new contOk(&window);
    QSignalSpy oks(bar, &contOk::OkClick);
    QSignalSpy cancels(bar, &contOk::CancelClick);
    window.show();

    QTest::mouseClick(okButton(window), Qt::LeftButton);
    QTest::mouseClick(cancelButton(window), Qt::LeftButton);
    EXPECT_EQ(oks.count(), 1);
    EXPECT_EQ(cancels.count(), 1);

    // Disabling OK leaves Cancel usable.
    bar->disableOk();
    EXPECT_TRUE(cancelButton(window)->isEnabled());
    QTest::mouseClick(okButton(window), Qt::LeftButton);
    // Return on Cancel normally presses OK, as the next test shows; here the disabled OK ignores
    // that route too.
    QTest::keyClick(cancelButton(window), Qt::Key_Return);
    EXPECT_EQ(oks.count(), 1);
    bar->enableOk();
    QTest::mouseClick(okButton(window), Qt::LeftButton);
    EXPECT_EQ(oks.count(), 2);
}

// Dialogs and plain windows alike: Return presses OK wherever the focus is,
// Cancel included, and Escape closes nothing.
TEST(contOk, ReturnPressesOkAndEscapeClosesNothing) {
    // The same checks run for a dialog and for a plain widget.
    for (const bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "dialog" : "window");
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto* field = new QLineEdit(window.get());
        auto* bar = new contOk(window.get());
        bar->move(0, 40);
        QSignalSpy oks(bar, &contOk::OkClick);
        QSignalSpy cancels(bar, &contOk::CancelClick);
        window->show();

        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(cancelButton(*window), Qt::Key_Return);
        QTest::keyClick(cancelButton(*window), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(okButton(*window), Qt::Key_Return);
        // Four presses: Return in the field, Return and keypad Enter on Cancel, and Return on OK.
        // Every one of them raises OkClick.
        EXPECT_EQ(oks.count(), 4);

        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(cancelButton(*window), Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible()); // a dialog's reject() would have hidden it
        EXPECT_EQ(cancels.count(), 0);

        // With OK no longer default, Return from the field raises nothing until setOkDefault
        // restores it.
        bar->setOkNotDefault();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(oks.count(), 4);
        bar->setOkDefault();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(oks.count(), 5);
        EXPECT_EQ(cancels.count(), 0);
    }
}

} // namespace
