// The text field: its preview of font, size and style, tagged text, the font
// names, the text OK takes or refuses, and pasting into it.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <functional>

#include "editor_fixture.h"
#include "model/ad_object_text.h"
#include "object_editor/shortcut_popup.h"
#include "object_editor/styled_text_area.h"
#include "support/locale_scope.h"
#include "text_box_fields.h"

namespace {

QTextCharFormat formatAt(StyledTextArea* area, int position) {
    QTextCursor cursor(area->document());
    cursor.setPosition(position);
    return cursor.charFormat();
}

// Puts the data on the application's clipboard for one test and empties the
// clipboard after it.
class ClipboardHolding {
public:
    explicit ClipboardHolding(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }
    ~ClipboardHolding() { QGuiApplication::clipboard()->clear(); }
    ClipboardHolding(const ClipboardHolding&) = delete;
    ClipboardHolding& operator=(const ClipboardHolding&) = delete;
};

// The ways a user pastes into the field: the two keys and the context menu's
// Paste, which calls paste().
const struct {
    const char* way;
    std::function<void(StyledTextArea*)> paste;
} kPastes[] = {
    {"Ctrl+V", [](StyledTextArea* area) { QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert",
     [](StyledTextArea* area) { QTest::keyClick(area, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"menu", [](StyledTextArea* area) { area->paste(); }},
};

TEST_F(ObjectEditor, PreviewShowsFontSizeBoldAndItalicOnTheWholeText) {
    LocaleScope swedish{kSwedishLocale};
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setText("Hej du");
    box->setTextFont("Times"); // already the selected row
    box->setTextSize(18);
    box->setTextBold(true);
    whileShown([&] {
        StyledTextArea* area = window.txtText();
        EXPECT_TRUE(area->styled());
        EXPECT_EQ(formatAt(area, 4).fontFamilies().toStringList(), QStringList{"Times"});
        EXPECT_EQ(formatAt(area, 4).fontPointSize(), 18);
        EXPECT_EQ(formatAt(area, 4).fontWeight(), QFont::Bold);
        EXPECT_FALSE(formatAt(area, 4).fontItalic());

        window.txtTextSize()->setText("12,5");
        EXPECT_EQ(formatAt(area, 1).fontPointSize(), 12.5);
        EXPECT_EQ(area->textCursor().selectedText(), "Hej du");

        window.popFonts()->setFocus();
        QTest::keyClicks(window.popFonts(), "bo");
        EXPECT_EQ(window.popFonts()->currentText(), "Bodoni");
        EXPECT_EQ(formatAt(area, 6).fontFamilies().toStringList(), QStringList{"Bodoni"});
        pressOk();
    });
    window.updateObject(box);
    EXPECT_EQ(box->textFont(), "Bodoni");
    EXPECT_EQ(box->textSize(), 12.5);
}

TEST_F(ObjectEditor, EditingABoxStartsWithTheCursorAfterItsText) {
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setText("Rea idag");
    box->setTextSize(14);
    box->setTextBold(true);
    whileShown([&] {
        const QTextCursor cursor = window.txtText()->textCursor();
        EXPECT_FALSE(cursor.hasSelection());
        EXPECT_EQ(cursor.position(), 8);
        EXPECT_EQ(window.focusWidget(), window.txtText());
        QTest::keyClicks(window.txtText(), "!");
        pressOk();
    });
    window.updateObject(box);
    EXPECT_EQ(box->text(), "Rea idag!");
}

TEST_F(ObjectEditor, TaggedTextTurnsTheAreasStylingOff) {
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setText("<@Rubrik>Hej");
    box->setTaggedText(true);
    box->setTextFont("Bodoni");
    box->setTextSize(24);
    box->setTextItalic(true);
    whileShown([&] {
        StyledTextArea* area = window.txtText();
        EXPECT_TRUE(window.rbTextType(1)->isChecked());
        EXPECT_FALSE(area->styled());
        const QTextCharFormat shown = formatAt(area, 3);
        EXPECT_FALSE(shown.hasProperty(QTextFormat::FontFamilies));
        EXPECT_FALSE(shown.hasProperty(QTextFormat::FontPointSize));
        EXPECT_FALSE(shown.fontItalic());
        // The popup and the size field keep the box's values.
        EXPECT_EQ(window.popFonts()->currentText(), "Bodoni");
        EXPECT_EQ(QLocale().toDouble(window.txtTextSize()->text()),
                  24); // shown with the locale's mark

        // Plain text styles again, but only what changes next.
        window.rbTextType(0)->setChecked(true);
        EXPECT_TRUE(area->styled());
        EXPECT_FALSE(formatAt(area, 3).hasProperty(QTextFormat::FontFamilies));
        window.txtTextSize()->setText("9");
        EXPECT_EQ(formatAt(area, 3).fontPointSize(), 9);
        EXPECT_FALSE(formatAt(area, 3).fontItalic());
        pressCancel();
    });
    window.updateObject(box);
}

TEST_F(ObjectEditor, FontNamesMatchIgnoringCaseAndTabs) {
    const struct {
        const char* stored;
        bool pick;
        const char* written;
    } cases[] = {
        {"ARIAL BLACK", false, "arial black"},
        {"Helvetica\tNeue", false, "Helvetica Neue"},
        {"Futura", false, "Futura"}, // no such font: kept
        {"Futura", true, "Arial"},   // unless one is picked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        frmNewAdObject editor;
        auto box = std::make_shared<zvAdObjectTextData>();
        box->setTextFont(c.stored);
        QTimer::singleShot(0, &editor, [&] {
            if (c.pick) editor.popFonts()->setCurrentIndex(1);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        EXPECT_EQ(box->textFont(), c.written);
    }
}

TEST_F(ObjectEditor, EditedTextKeepsItsLineBreaksAndNoBreakSpaces) {
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setText(QString("a\rb") + QChar(0xA0) + "c");
    whileShown([&] {
        QTextCursor end(window.txtText()->document());
        end.movePosition(QTextCursor::End);
        end.insertText("!");
        pressOk();
    });
    window.updateObject(box);
    EXPECT_EQ(box->text(), QString("a\rb") + QChar(0xA0) + "c!");
}

// Plain text reaches the layout application in Mac Roman: OK refuses a text
// with a character outside it, names the first such character, keeps the
// window open and puts the focus into the text. Tagged text goes through a
// file and is taken as it is.
TEST_F(ObjectEditor, OkRefusesPlainTextThatMacRomanCannotCarry) {
    const QString decomposed = QString("Sma") + QChar(0x030A) + "land"; // "å" in two
    const struct {
        QString text;
        bool tagged;
        QString refused; // the character named; empty: taken
    } cases[] = {
        {"Łódź 😀", false, "Ł"},
        {"Ödeshög 😀", false, "😀"},
        {"Rea \u2013 50 % \u20ac \u201cnu\u201d \ufb01n", false, ""},
        {decomposed, false, ""},
        {"<@Rubrik>Łódź 😀", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.clear();
        frmNewAdObject editor;
        bool stillOpen = false;
        QWidget* focus = nullptr;
        QTimer::singleShot(0, &editor, [&] {
            editor.txtText()->setPlainText(c.text);
            editor.rbTextType(c.tagged ? 1 : 0)->setChecked(true);
            editor.txtX()->setFocus();
            editor.zvOkControl1()->btnUserChoice(1)->click();
            stillOpen = editor.isVisible();
            focus = editor.focusWidget();
            if (stillOpen) {
                editor.txtText()->setPlainText("Lodz");
                editor.zvOkControl1()->btnUserChoice(1)->click();
            }
        });
        auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(editor.getObject());
        ASSERT_NE(box, nullptr);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_FALSE(stillOpen);
            EXPECT_EQ(box->text(), c.text);
        } else {
            ASSERT_EQ(dialogs.messages(),
                      QStringList{"Tecknet \"" + c.refused + "\" i \"" + c.text +
                                  "\" kan inte skickas till sidredigeringsprogrammet. Byt ut det "
                                  "mot ett annat tecken."});
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(focus, editor.txtText());
            EXPECT_EQ(box->text(), "Lodz");
        }
    }
}

// A stored box whose text Mac Roman cannot carry is not changed by a refused
// OK; Cancel then leaves it as it was.
TEST_F(ObjectEditor, ARefusedOkLeavesAnEditedBoxAsItWas) {
    auto box = fullySetBox();
    box->setTaggedText(false);
    box->setText("Łódź");
    const QStringList before = fieldsOf(*box);
    whileShown([&] {
        window.txtX()->setText("99");
        pressOk();
        EXPECT_TRUE(window.isVisible());
        pressCancel();
    });
    window.updateObject(box);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(fieldsOf(*box), before);
}

// An X11 clipboard that no program owns (after a login, or once the program
// that copied has quit) offers data without a single format; so does this one.
// Pasting that changes nothing, and the box is still there to be saved.
TEST_F(ObjectEditor, PastingWithNothingOfferedLeavesTheTextAsItWas) {
    ClipboardHolding nothing{new QMimeData};
    for (const auto& c : kPastes) {
        SCOPED_TRACE(c.way);
        frmNewAdObject editor;
        auto box = std::make_shared<zvAdObjectTextData>();
        box->setText("Rea idag");
        QTimer::singleShot(0, &editor, [&] {
            c.paste(editor.txtText());
            EXPECT_EQ(editor.txtText()->toPlainText(), "Rea idag");
            EXPECT_EQ(editor.txtText()->textCursor().position(), 8);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        EXPECT_EQ(box->text(), "Rea idag");
    }
}

// Copied text goes in at the cursor as plain text: the styles of the program
// it came from stay behind.
TEST_F(ObjectEditor, PastedTextGoesInAtTheCursorWithoutItsStyles) {
    for (const auto& c : kPastes) {
        SCOPED_TRACE(c.way);
        auto* copied = new QMimeData;
        copied->setHtml("<b><i>50 %</i></b>");
        copied->setText("50 %");
        ClipboardHolding holding{copied};
        frmNewAdObject editor;
        auto box = std::make_shared<zvAdObjectTextData>();
        box->setText("Rea ");
        QTimer::singleShot(0, &editor, [&] {
            c.paste(editor.txtText());
            const QTextCharFormat pasted = formatAt(editor.txtText(), 6);
            EXPECT_NE(pasted.fontWeight(), QFont::Bold);
            EXPECT_FALSE(pasted.fontItalic());
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        EXPECT_EQ(box->text(), "Rea 50 %");
    }
}

} // namespace
