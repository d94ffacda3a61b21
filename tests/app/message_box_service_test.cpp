#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/message_box_service.h"

namespace {

struct Seen {
    QStringList visibleCaptions;
    QString text;
    QString title;
};

// Acts on the box once it is shown, then lets the call return.
void whenShown(Seen& seen, std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [&seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->isVisibleTo(box)) seen.visibleCaptions << button->text();
        seen.text = box->text();
        seen.title = box->windowTitle();
        act(box);
    });
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == caption) return button;
    return nullptr;
}

TEST(MessageBoxService, QuestionShowsTheCaptionedButtonsAndAnswersByButton) {
    MessageBoxService service;
    struct Case {
        QString action, cancel, alternate, press;
        int32_t answer;
        QStringList visible;
    };
    const Case cases[] = {
        {"Ja", "Nej", "", "Ja", 0, {"Ja", "Nej"}},
        {"Ja", "Nej", "", "Nej", 1, {"Ja", "Nej"}},
        {"OK", "Nej", "Spara inte", "Spara inte", 2, {"OK", "Nej", "Spara inte"}},
        {"Ja", "", "", "Ja", 0, {"Ja"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.toStdString());
        Seen seen;
        whenShown(seen, [&](QMessageBox* box) { buttonNamed(box, c.press)->click(); });
        EXPECT_EQ(
            service.askQuestion("", "Vill du avsluta programmet?", c.action, c.cancel, c.alternate),
            c.answer);
        seen.visibleCaptions.sort();
        QStringList expected = c.visible;
        expected.sort();
        EXPECT_EQ(seen.visibleCaptions, expected);
        EXPECT_EQ(seen.text, "Vill du avsluta programmet?");
    }
}

TEST(MessageBoxService, EscapeAndTheCloseBoxAnswerCancelNeverTheAction) {
    MessageBoxService service;
    for (const QString& cancel : {QString("Avbryt"), QString()}) {
        Seen seen;
        whenShown(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(service.askQuestion("", "Fråga", "Ja", cancel, ""), 1);

        whenShown(seen, [](QMessageBox* box) { box->close(); });
        EXPECT_EQ(service.askQuestion("", "Fråga", "Ja", cancel, ""), 1);
    }
    // Return presses the action button.
    Seen seen;
    whenShown(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(service.askQuestion("", "Fråga", "Ja", "Nej", ""), 0);
}

TEST(MessageBoxService, MessageShowsOneButton) {
    MessageBoxService service;
    Seen seen;
    whenShown(seen, [](QMessageBox* box) { box->buttons().first()->click(); });
    service.showMessage("", "Du har inte angivit maxhöjd.");
    EXPECT_EQ(seen.visibleCaptions.size(), 1);
    EXPECT_EQ(seen.text, "Du har inte angivit maxhöjd.");
}

// A refusal that quotes a name of 256 bytes: the name wraps inside the box, so
// that its end is seen, and reads as it is once the breaks of no width are
// taken out.
TEST(MessageBoxService, ALongNameWrapsInsideTheBox) {
    MessageBoxService service;
    const QString name = QString(252, 'a') + "\u00e5" + "z.eps";
    const QString message =
        "\"" + name + "\" är längre än 255 byte. Gör namnet eller sökvägen kortare.";
    Seen seen;
    QRect box;
    QRect screen;
    int labelWidth = 0;
    QRect needed;
    whenShown(seen, [&](QMessageBox* shown) {
        auto* label = shown->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        labelWidth = label->width();
        needed = label->fontMetrics().boundingRect(QRect(0, 0, labelWidth, 100000),
                                                   Qt::TextWordWrap, label->text());
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        shown->buttons().first()->click();
    });
    service.showMessage("", message);
    EXPECT_EQ(QString(seen.text).remove(QChar(0x200B)), message);
    EXPECT_LE(needed.width(), labelWidth);
    EXPECT_GT(needed.height(), 2 * QFontMetrics(QApplication::font()).height());
    EXPECT_TRUE(screen.contains(box)) << box.width() << " in " << screen.width();
}

} // namespace
