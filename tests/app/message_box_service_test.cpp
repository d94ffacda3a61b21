#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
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
// that its end is seen, and the text shown is the message itself, character
// for character.
TEST(MessageBoxService, ALongNameWrapsInsideTheBoxAsItIs) {
    MessageBoxService service;
    const QString name = QString(252, 'a') + "\u00e5" + "z.eps";
    const QString message =
        "\"" + name + "\" är längre än 255 byte. Gör namnet eller sökvägen kortare.";
    Seen seen;
    QRect box;
    QRect screen;
    QString shown;
    int textWidth = 0;
    qreal neededWidth = 0;
    int lines = 0;
    whenShown(seen, [&](QMessageBox* shownBox) {
        auto* text = shownBox->findChild<QTextEdit*>("varnola_message_text");
        ASSERT_NE(text, nullptr);
        shown = text->toPlainText();
        textWidth = text->viewport()->width();
        neededWidth = text->document()->idealWidth();
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            lines += block.layout()->lineCount();
        box = shownBox->frameGeometry();
        screen = shownBox->screen()->availableGeometry();
        shownBox->buttons().first()->click();
    });
    service.showMessage("", message);
    EXPECT_EQ(seen.text, message);
    EXPECT_EQ(shown, message);
    EXPECT_LE(neededWidth, textWidth);
    EXPECT_GT(lines, 2);
    EXPECT_TRUE(screen.contains(box)) << box.width() << " in " << screen.width();
}

// A path in a message is copied as it is, also where it wraps.
TEST(MessageBoxService, APathCopiedFromTheBoxIsThePath) {
    MessageBoxService service;
    const QString path =
        "/home/annonsör/.local/share/selvane/Varnola/" + QString(120, 'x') + "/Varnola.lock";
    const QString message = "Låsfilen " + path + " kunde inte skapas.";
    Seen seen;
    QString copied;
    whenShown(seen, [&](QMessageBox* shownBox) {
        auto* text = shownBox->findChild<QTextEdit*>("varnola_message_text");
        ASSERT_NE(text, nullptr);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
        shownBox->buttons().first()->click();
    });
    service.showMessage("", message);
    EXPECT_EQ(copied, message);
    EXPECT_EQ(copied.mid(9, path.size()), path);
}

} // namespace
