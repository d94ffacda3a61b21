#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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

} // namespace
