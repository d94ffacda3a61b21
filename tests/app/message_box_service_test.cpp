#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QItemSelection>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "app/message_box_service.h"
#include "app/message_details.h"
#include "app/message_text.h"

namespace {

struct Seen {
    QStringList visibleCaptions;
    QString text;
    QString title;
};

// Closes the modal window and reports it, should it still be up. A dialog is
// ended as its buttons end it: a message box without an escape button ignores
// a close.
void closeLeftOpen(QWidget* modal, const char* why) {
    if (!modal || !modal->isVisible()) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
    ADD_FAILURE() << why;
}

// Acts on the box once it is shown, then lets the call return. A box that the
// act leaves up (an assertion in it failed before its button was pressed) is
// closed here, so that the test fails instead of waiting on the box for ever.
void whenShown(Seen& seen, std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [&seen, act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            closeLeftOpen(modal, "a window other than a message box was shown");
            FAIL() << "no message box was shown";
        }
        for (QAbstractButton* button : box->buttons())
            if (button->isVisibleTo(box)) seen.visibleCaptions << button->text();
        seen.text = box->text();
        seen.title = box->windowTitle();
        const QPointer<QMessageBox> shown = box;
        act(box);
        closeLeftOpen(shown, "the box was left open");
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

// Details as a list of entries, counting how often the box asks for one.
class ListedDetails : public dialogs::MessageDetails {
public:
    explicit ListedDetails(QStringList entries) : m_entries(std::move(entries)) {}
    qsizetype count() const override { return m_entries.size(); }
    QString entry(qsizetype index) const override {
        ++asked;
        return m_entries.at(index);
    }
    mutable int asked = 0;

private:
    QStringList m_entries;
};

// The message is laid out in the box, whole, beside the buttons.
void expectMessageInLayout(QMessageBox* box) {
    auto* text = box->findChild<QTextEdit*>("varnola_message_text");
    ASSERT_NE(text, nullptr);
    EXPECT_GE(box->layout()->indexOf(text), 0);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(box->rect().contains(text->geometry()));
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
}

void triggerAction(QWidget* widget, const QString& caption) {
    for (QAction* action : widget->actions())
        if (action->text() == caption) return action->trigger();
    ADD_FAILURE() << "no action " << caption.toStdString();
}

// A message with details: a button beside OK shows them below the message and
// hides them again, the message staying in its layout. Nothing of them is
// asked for before they are shown. Their lines can be selected and copied:
// all with Ctrl+A and Ctrl+C, or some with the context menu. Without details
// no such button.
TEST(MessageBoxService, DetailsAreShownOnRequestAndCanBeCopied) {
    MessageBoxService service;
    const ListedDetails details(
        {"Annonsen /a/Ad1.eps efterbehandlades inte. Orsak:\n"
         "Resultatet ligger kvar i utmappen: /ut/tmp-0-03151407-00001.pdf",
         "Annonsen /a/Ad2.eps efterbehandlades inte.",
         "Annonsen /a/Ad3.eps efterbehandlades inte. Orsak:\nEPS-filen låg där: /a/tmp.eps\n"
         "Resultatet ligger kvar i utmappen: /ut/tmp-0-03151407-00003.pdf"});
    const ListedDetails none({});
    for (const ListedDetails* given : {&details, &none}) {
        SCOPED_TRACE(given->count());
        Seen seen;
        QStringList copied;
        QStringList captions;
        bool hidden = false;
        whenShown(seen, [&](QMessageBox* box) {
            expectMessageInLayout(box);
            auto* toggle = box->findChild<QPushButton*>("varnola_details_button");
            ASSERT_EQ(toggle != nullptr, given->count() > 0);
            if (toggle) {
                EXPECT_EQ(details.asked, 0);
                captions << toggle->text();
                toggle->click();
                QCoreApplication::processEvents();
                captions << toggle->text();
                auto* view = box->findChild<MessageDetailsView*>("varnola_message_details");
                ASSERT_NE(view, nullptr);
                EXPECT_TRUE(view->isVisible());
                EXPECT_TRUE(box->rect().contains(view->geometry()));
                expectMessageInLayout(box);
                EXPECT_EQ(view->model()->rowCount(), 8);
                view->setFocus();
                QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
                copied << QApplication::clipboard()->text();
                // Two lines and the blank line between two ads, and another line.
                view->clearSelection();
                QItemSelection lines(view->model()->index(1, 0), view->model()->index(3, 0));
                lines.select(view->model()->index(7, 0), view->model()->index(7, 0));
                view->selectionModel()->select(lines, QItemSelectionModel::Select);
                triggerAction(view, "Kopiera");
                copied << QApplication::clipboard()->text();
                triggerAction(view, "Markera allt");
                copied << view->selectedText();
                toggle->click();
                QCoreApplication::processEvents();
                hidden = view->isHidden();
                captions << toggle->text();
                expectMessageInLayout(box);
            }
            box->button(QMessageBox::Ok)->click();
        });
        QApplication::clipboard()->clear();
        service.showMessage("", "40 annonser efterbehandlades inte.", *given);
        EXPECT_EQ(seen.text, "40 annonser efterbehandlades inte.");
        EXPECT_EQ(seen.visibleCaptions, QStringList{"OK"});
        if (given->count() == 0) continue;
        EXPECT_EQ(captions, (QStringList{"Visa detaljer…", "Dölj detaljer…", "Visa detaljer…"}));
        EXPECT_TRUE(hidden);
        EXPECT_EQ(copied, (QStringList{details.text(),
                                       "Resultatet ligger kvar i utmappen: "
                                       "/ut/tmp-0-03151407-00001.pdf\n\n"
                                       "Annonsen /a/Ad2.eps efterbehandlades inte.\n"
                                       "Resultatet ligger kvar i utmappen: "
                                       "/ut/tmp-0-03151407-00003.pdf",
                                       details.text()}));
    }
}

// The lines of the message text as the box lays them out, with the width each
// takes and the width it has.
struct ShownLines {
    QString text;
    QStringList lines;
    qreal widest = 0;
    int width = 0;
    QRect box;
    QRect screen;
};

ShownLines showAndRead(MessageBoxService& service, const QString& message) {
    ShownLines shown;
    Seen seen;
    whenShown(seen, [&](QMessageBox* box) {
        auto* text = box->findChild<QTextEdit*>("varnola_message_text");
        ASSERT_NE(text, nullptr);
        shown.text = text->toPlainText();
        shown.width = text->viewport()->width();
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                shown.lines << block.text().mid(line.textStart(), line.textLength());
                shown.widest = std::max(shown.widest, line.naturalTextWidth());
            }
        shown.box = box->frameGeometry();
        shown.screen = box->screen()->availableGeometry();
        box->buttons().first()->click();
    });
    service.showMessage("", message);
    EXPECT_EQ(seen.text, message);
    return shown;
}

// A refusal that quotes a name of 256 bytes: the name wraps inside the box, so
// that its end is seen, and the text shown is the message itself, character
// for character.
TEST(MessageBoxService, ALongNameWrapsInsideTheBoxAsItIs) {
    MessageBoxService service;
    const QString name = QString(252, 'a') + "\u00e5" + "z.eps";
    const QString message =
        "\"" + name + "\" är längre än 255 byte. Gör namnet eller sökvägen kortare.";
    const ShownLines shown = showAndRead(service, message);
    EXPECT_EQ(shown.text, message);
    EXPECT_EQ(shown.lines.join(""), message);
    EXPECT_LE(shown.widest, shown.width);
    EXPECT_GT(shown.lines.size(), 2);
    EXPECT_TRUE(shown.screen.contains(shown.box))
        << shown.box.width() << " in " << shown.screen.width();
}

// A path breaks only right after a separator between two names: never after
// its leading "/" (a line ending in "(/"), at a hyphen or inside a name; after
// a blank it may begin a line. A name too long for the box's usual line widens
// the box instead.
TEST(MessageBoxService, APathWrapsOnlyAfterItsSeparators) {
    MessageBoxService service;
    struct Case {
        const char* name;
        QString before, path, after;
        bool beginsALine = false; // the path begins a line
    };
    const QString deep = "/home/annonsör/.local/share/selvane/Varnola/kampanjer-hösten/"
                         "tidningar-och-bilagor/lördagsbilagan-kultur/Varnola.sqlite-journal";
    const Case cases[] = {
        {"in brackets after a long text",
         "Uppsättningarna kan läsas men inte sparas: databasfilens mapp är skrivskyddad (", deep,
         ")."},
        {"after a blank", "Låsfilen ", deep, " kunde inte skapas."},
        {"its first name too long for the rest of the line", "Databasfilens mapp är skrivskyddad (",
         "/Annonsavdelningens-gemensamma-arkiv-2024/Varnola", ")."},
        {"in quotes", "Dokumentmallen \"", deep + "/mall.qxt",
         "\" måste vara en fullständig sökväg till en fil som finns."},
        {"after a blank, its first name too long for the rest of the line",
         "Det gick inte att få kontakt med databasen (felmeddelande: ",
         "/Annonsavdelningens-gemensamma-arkiv-2024/Varnola/Varnola.sqlite-wal",
         " är en namngiven kanal (FIFO))", true},
        {"with a name longer than a line",
         "Målmappen finns inte: ", "/Volumes/Annonser/" + QString(70, 'k') + "/2024", ""},
        {"with blanks in its folders' names", "Låsfilen ",
         "/Users/anna/Gemensamma annonser/Kampanjerna hösten/Lördagsbilagan kultur/Varnola.lock",
         " kunde inte skapas, så Varnola kan inte hindra att ett annat Varnola arbetar med samma "
         "data."},
        {"with a folder's name of several words", "Låsfilen ",
         "/Users/anna/Dokument/Gemensamma annonser och bilder från hösten/Varnola.lock",
         " kunde inte skapas, så Varnola kan inte hindra att ett annat Varnola arbetar med samma "
         "data."},
        {"with a hyphen after a blank in a folder's name", "Låsfilen ",
         "/Users/anna/Mina annonser-och-bilder-för-kampanjerna-2024/tidningar-och-bilagor/"
         "Varnola.lock",
         " kunde inte skapas, så Varnola kan inte hindra att ett annat Varnola arbetar med samma "
         "data."},
        {"in quotes, with blanks in its last name", "Dokumentmallen \"",
         "/Users/anna/Mallar/Mall för annonser i lördagsbilagan och söndagsbilagan.qxt",
         "\" måste vara en fullständig sökväg till en fil som finns."},
        {"ending the message, with blanks in its last name", "Resultatet ligger kvar i utmappen: ",
         "/Volumes/Annonser/Utmapp/Resultat för kampanjen i lördagsbilagan och söndagsbilagan.pdf",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = c.before + c.path + c.after;
        const ShownLines shown = showAndRead(service, message);
        EXPECT_EQ(shown.text, message);
        EXPECT_EQ(shown.lines.join(""), message);
        EXPECT_GT(shown.lines.size(), 1);
        EXPECT_LE(shown.widest, shown.width);
        if (c.beginsALine) {
            const QString begin = c.path.first(20);
            EXPECT_TRUE(std::any_of(shown.lines.begin(), shown.lines.end(),
                                    [&](const QString& line) { return line.startsWith(begin); }))
                << shown.lines.join('|').toStdString();
        }
        qsizetype end = 0;
        for (const QString& line : shown.lines.first(shown.lines.size() - 1)) {
            end += line.size();
            const qsizetype inPath = end - c.before.size();
            if (inPath <= 0 || inPath >= c.path.size()) continue;
            EXPECT_EQ(c.path.at(inPath - 1), '/') << line.toStdString();
            EXPECT_GT(inPath, 1) << line.toStdString();
        }
    }
}

// How far a path runs, shown by a "|" wherever a line may begin.
TEST(MessageBoxLineBreaks, APathRunsOverTheBlanksInItsNames) {
    const std::pair<const char*, const char*> cases[] = {
        // Its folders' names are whole, however many words they have.
        {"Låsfilen /x/Mina egna annonser/Varnola.lock kunde inte skapas.",
         "Låsfilen |/x/|Mina egna annonser/|Varnola.lock |kunde |inte |skapas."},
        // Words after a sentence's punctuation are no part of it.
        {"Filen /x/a saknas, och/eller är skadad", "Filen |/x/|a |saknas, |och/|eller |är |skadad"},
        {"Filen /x/a, se Hjälp/Sökvägar", "Filen |/x/|a, |se |Hjälp/|Sökvägar"},
        // In the middle of a sentence its last name ends at the first blank.
        {"Låsfilen /x/Mina filer/Varnola lock kunde inte skapas.",
         "Låsfilen |/x/|Mina filer/|Varnola |lock |kunde |inte |skapas."},
        {"Sparad som /x/Mina filer/lista 1.json. Starta om Varnola",
         "Sparad |som |/x/|Mina filer/|lista |1.json. |Starta |om |Varnola"},
        // At the end of its paragraph the rest of it is its last name.
        {"Resultatet ligger kvar i utmappen: /x/Mina resultat/Annons 1.pdf",
         "Resultatet |ligger |kvar |i |utmappen: |/x/|Mina resultat/|Annons 1.pdf"},
        {"Sparad som /x/Mina filer/lista 1.json\nStarta om Varnola.",
         "Sparad |som |/x/|Mina filer/|lista 1.json\n|Starta |om |Varnola."},
        // Another path is no part of it.
        {"Kopiera /x/Mina filer/a till /y/b c", "Kopiera |/x/|Mina filer/|a |till |/y/|b c"},
        {"Jämför /x/Mina filer/a (/y/b c).", "Jämför |/x/|Mina filer/|a |(/y/|b c)."},
        // In brackets or quotes it runs to the closing one, if there is one.
        {"Se (/x/Mapp (kopia)/a b.eps).", "Se |(/x/|Mapp (kopia)/|a b.eps)."},
        {"Mallen \"/x/Mina mallar/a b.qxt saknas.", "Mallen |\"/x/|Mina mallar/|a |b.qxt |saknas."},
        // A lone "/" has no name to run on from.
        {"Bredd / höjd i mm", "Bredd |/ |höjd |i |mm"},
    };
    for (const auto& [text, expected] : cases) {
        const QString message = QString::fromUtf8(text);
        const QList<bool> breaks = messageLineBreaks(message);
        QString marked;
        for (qsizetype i = 0; i < message.size(); ++i) {
            if (breaks[i]) marked += '|';
            marked += message.at(i);
        }
        EXPECT_EQ(marked.toStdString(), expected);
    }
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
