// A box in and out of the window: shown, written back by OK, left alone by
// every other way of closing; the kind buttons, and the kinds it edits.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <functional>

#include "app/menu_main.h"
#include "controls/data_popup.h"
#include "editor_fixture.h"
#include "model/ad_object.h"
#include "model/ad_object_text.h"
#include "object_editor/styled_text_area.h"
#include "support/locale_scope.h"
#include "text_box_fields.h"

namespace {

TEST_F(ObjectEditor, RoundTripKeepsEveryField) {
    for (const char* locale : {"en_US", "sv_SE"}) {
        SCOPED_TRACE(locale);
        LocaleScope scope{QLocale(locale)};
        frmNewAdObject editor;
        auto box = fullySetBox();
        QStringList expected = fieldsOf(*box);
        expected.replaceInStrings("font=helvetica neue", "font=Helvetica Neue");
        QTimer::singleShot(0, &editor, [&] { editor.zvOkControl1()->btnUserChoice(1)->click(); });
        editor.updateObject(box);
        EXPECT_EQ(fieldsOf(*box), expected);
        // The caller's box, changed in place without any question.
        EXPECT_EQ(editor.adObject, box);
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
}

TEST_F(ObjectEditor, PopulatingShowsTheBoxInTheLocalesForm) {
    LocaleScope swedish{kSwedishLocale};
    auto box = fullySetBox();
    box->setBackgroundColorC(12.25);
    whileShown([&] {
        EXPECT_EQ(window.txtBackgroundC()->text(), "12");
        EXPECT_EQ(window.txtBackgroundK()->text(), "-1");
        EXPECT_EQ(window.txtTextColorC()->text(), "-1");
        EXPECT_EQ(window.txtTextSize()->text(), "12,500");
        EXPECT_EQ(window.txtTextShade()->text(), "33,33");
        EXPECT_EQ(window.txtOutsetUnder()->text(), "4,00");
        EXPECT_EQ(window.txtBlockRight()->text(), "3,375");
        EXPECT_EQ(window.popHJustification()->currentText(), "Höger");
        EXPECT_EQ(window.popRunaround()->currentText(), "Objekt");
        EXPECT_EQ(window.PagePanel1()->currentIndex(), 0);
        EXPECT_EQ(window.focusWidget(), window.txtText());
        pressOk();
    });
    window.updateObject(box);
    EXPECT_EQ(box->backgroundColorC(), 12); // shown as a whole number, read back so
}

// Runs one way of closing. If the window is still visible afterwards, it records a failure and
// rejects the window, so the test goes on with the window closed.
void closeOrFail(frmNewAdObject& editor, const std::function<void(frmNewAdObject&)>& close) {
    close(editor);
    if (!editor.isVisible()) return;
    ADD_FAILURE() << "the window is still open";
    editor.reject();
}

// Each way is checked twice. First, an edited existing box must keep all its fields, and adObject
// must end up null. Second, a new object must give getObject a null result.
TEST_F(ObjectEditor, EveryOtherWayOfClosingLeavesTheBoxAlone) {
    const std::pair<const char*, std::function<void(frmNewAdObject&)>> ways[] = {
        {"Cancel", [](frmNewAdObject& w) { w.zvOkControl1()->btnUserChoice(0)->click(); }},
        {"close box", [](frmNewAdObject& w) { w.close(); }},
        {"File > Close", [](frmNewAdObject& w) { EXPECT_TRUE(w.FileClose_Action()); }},
        {"Ctrl+W",
         [](frmNewAdObject& w) {
             // Ctrl+W goes to the active window, so the window is activated and the test waits for
             // it before sending the key.
             w.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(w.txtY(), Qt::Key_W, Qt::ControlModifier);
         }},
        {"Escape, then Cancel",
         [](frmNewAdObject& w) {
             // Escape alone must leave the window open, so Cancel is still needed to close it.
             QTest::keyClick(w.txtX(), Qt::Key_Escape);
             EXPECT_TRUE(w.isVisible());
             w.zvOkControl1()->btnUserChoice(0)->click();
         }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        {
            frmNewAdObject editor;
            auto box = fullySetBox();
            box->insetsMulti = false;
            const QStringList before = fieldsOf(*box);
            // The init-capture copies the std::function into the lambda, because C++17 does not
            // let a lambda capture a structured binding by name.
            QTimer::singleShot(0, &editor, [&, close = close] {
                // These edits are made before closing, so the later comparison with before shows
                // that they were thrown away.
                editor.txtX()->setText("99");
                editor.chkBoxMargins()->setChecked(true);
                closeOrFail(editor, close);
            });
            editor.updateObject(box);
            EXPECT_EQ(fieldsOf(*box), before);
            EXPECT_EQ(editor.adObject, nullptr);
            EXPECT_FALSE(editor.isVisible());
        }
        {
            frmNewAdObject editor;
            QTimer::singleShot(0, &editor, [&, close = close] {
                editor.txtText()->setPlainText("Ny");
                closeOrFail(editor, close);
            });
            // A new object closed without OK gives no object at all.
            EXPECT_EQ(editor.getObject(), nullptr);
        }
    }
}

// Where the platform has no global menu bar, the window has the program's bar
// above its content: File > Close and its shortcut close this window as
// Cancel does, and the Edit items act on its focused field.
TEST_F(ObjectEditor, ItsOwnMenuBarActsOnThisWindow) {
    // Bars are turned on only while this window is built, so windows made afterwards get none.
    menuMain::giveWindowsBars();
    frmNewAdObject editor;
    menuMain::giveWindowsBars(false);
    auto* bar = editor.findChild<QMenuBar*>();
#ifdef Q_OS_MACOS
    // On macOS the global menu bar is used, so the window has no bar of its own.
    EXPECT_EQ(bar, nullptr);
#else
    ASSERT_NE(bar, nullptr);
    // Every design position and size shifts down by the bar's height, e.g. a 471-pixel-high design
    // becomes 471 + top.
    const int top = bar->height();
    EXPECT_GT(top, 0);
    auto box = fullySetBox();
    const QStringList before = fieldsOf(*box);
    QTimer::singleShot(0, &editor, [&] {
        EXPECT_EQ(editor.size(), QSize(895, 471 + top));
        EXPECT_EQ(inWindow(editor.txtText()), QRect(34, 74 + top, 412, 63));
        EXPECT_EQ(inWindow(editor.zvOkControl1()), QRect(678, 419 + top, 217, 32));
        QApplication::setActiveWindow(&editor);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        editor.txtX()->setFocus();
        // Select All acts on the focused field, here txtX, which holds "10" from the full box.
        menuMain::instance()->item("EditSelectAll")->trigger();
        EXPECT_EQ(editor.txtX()->selectedText(), "10");
        editor.txtX()->setText("99");
        // Ctrl+W in another field closes the window as Cancel does. The closing function does
        // nothing, so closeOrFail only checks that the window is closed.
        QTest::keyClick(editor.txtY(), Qt::Key_W, Qt::ControlModifier);
        closeOrFail(editor, [](frmNewAdObject&) {});
    });
    editor.updateObject(box);
    EXPECT_EQ(fieldsOf(*box), before);
    EXPECT_EQ(editor.adObject, nullptr);
#endif
    // Releases the menu singleton so it does not carry over into other tests.
    menuMain::release();
}

// OK on an untouched new window gives a text box whose fields are the defaults, except text colour
// K 100, no runaround and the Times font.
TEST_F(ObjectEditor, OkOnANewBoxWritesTheDesignValues) {
    whileShown([&] { pressOk(); });
    auto object = window.getObject();
    auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(object);
    ASSERT_NE(box, nullptr);
    zvAdObjectTextData expected;
    expected.setTextColorK(100);
    expected.runaroundType = "none runaround";
    expected.setTextFont("Times");
    EXPECT_EQ(fieldsOf(*box), fieldsOf(expected));
}

// A kind button asks first when the object has been changed. Answer 1 keeps the same object, and
// answer 0 lets the kind change, here to a rectangle.
TEST_F(ObjectEditor, KindButtonAsksBeforeDroppingAChangedObject) {
    auto first = window.adObject;
    first->setX("1");
    dialogs.answer(1);
    window.rbType(1)->setChecked(true);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().at(0).message,
              "Nuvarande inställningar kommer att försvinna om du byter typ. Vill du fortsätta?");
    EXPECT_EQ(dialogs.shown().at(0).action, "Ja");
    EXPECT_EQ(dialogs.shown().at(0).cancel, "Nej");
    EXPECT_EQ(window.adObject, first);

    dialogs.answer(0);
    window.rbType(2)->setChecked(true);
    EXPECT_NE(std::dynamic_pointer_cast<zvAdObjectRectangleData>(window.adObject), nullptr);
}

// Any object that is not a text box is refused: the window stays hidden, adObject is not taken
// over and no field is filled.
TEST_F(ObjectEditor, OnlyTextBoxesAreEdited) {
    auto picture = std::make_shared<zvAdObjectPictureData>();
    window.updateObject(picture); // returns at once, nothing shown
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(window.adObject, picture);
    EXPECT_TRUE(window.txtX()->text().isEmpty());
}

} // namespace
