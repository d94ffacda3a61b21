/*
 * Drives the ad-object editor window frmNewAdObject through the ObjectEditor fixture, using
 * GoogleTest checks and QTest input. Most tests schedule a zero-delay QTimer or pass a callback to
 * whileShown, and that callback types into the controls and then presses OK or Cancel. Meanwhile
 * updateObject or getObject holds the window open, and the test inspects the box once the call
 * returns. fieldsOf flattens a box into labelled strings, so a whole round trip compares as one
 * list. fullySetBox supplies a box with every field set. inWindow turns control positions into
 * window coordinates for comparison with the design's fixed rectangles.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <limits>

#include "app/menu_main.h"
#include "controls/data_popup.h"
#include "editor_fixture.h"
#include "model/ad_object_text.h"
#include "model/lang.h"
#include "object_editor/shortcut_popup.h"
#include "object_editor/styled_text_area.h"
#include "support/locale_scope.h"
#include "support/translation_scope.h"
#include "support/typed_numbers.h"

namespace {

// Every field of a text box, for comparing boxes field by field.
QStringList fieldsOf(const zvAdObjectTextData& box) {
    // Seventeen significant digits are enough to write any double so that it reads back exactly.
    // Two boxes whose numbers differ only in the last bit therefore still give different strings.
    // Example: 0.1 prints as 0.10000000000000001.
    auto number = [](double value) { return QString::number(value, 'g', 17); };
    // Each entry carries its field name, so a failed list comparison points straight at the field
    // that changed. Integers and flags go through QString::number, which writes a flag as 0 or 1.
    // Strings are appended raw, so line breaks and no-break spaces are compared as stored.
    return {
        "X=" + box.X(),
        "Y=" + box.Y(),
        "Width=" + box.Width(),
        "Height=" + box.Height(),
        "backgroundC=" + number(box.backgroundColorC()),
        "backgroundM=" + number(box.backgroundColorM()),
        "backgroundY=" + number(box.backgroundColorY()),
        "backgroundK=" + number(box.backgroundColorK()),
        "backgroundShade=" + number(box.backGroundColorShade),
        "frameC=" + number(box.frameColorC()),
        "frameM=" + number(box.frameColorM()),
        "frameY=" + number(box.frameColorY()),
        "frameK=" + number(box.frameColorK()),
        "frameShade=" + number(box.FrameColorShade),
        "frameWidth=" + number(box.frameWIdth()),
        "tagged=" + QString::number(box.taggedText()),
        "text=" + box.text(),
        "font=" + box.textFont(),
        "size=" + number(box.textSize()),
        "bold=" + QString::number(box.textBold()),
        "italic=" + QString::number(box.textItalic()),
        "textC=" + QString::number(box.textColorC()),
        "textM=" + QString::number(box.textColorM()),
        "textY=" + QString::number(box.textColorY()),
        "textK=" + QString::number(box.textColorK()),
        "textShade=" + number(box.textColorShade),
        "hjust=" + QString::number(box.horizontalJustification),
        "vjust=" + QString::number(box.verticalJustification),
        "leading=" + number(box.leading),
        "relative=" + QString::number(box.relativeLeading),
        "track=" + number(box.track),
        "runaround=" + box.runaroundType,
        "outsetLeft=" + number(box.outsetLeft),
        "outsetOver=" + number(box.outsetOver),
        "outsetRight=" + number(box.outsetRight),
        "outsetUnder=" + number(box.outsetUnder),
        "insetsMulti=" + QString::number(box.insetsMulti),
        "insetTop=" + number(box.insetTop),
        "insetLeft=" + number(box.insetLeft),
        "insetRight=" + number(box.insetRight),
        "insetBottom=" + number(box.insetBottom),
        "columns=" + QString::number(box.columnCount),
        "gutter=" + number(box.gutter),
        "textColorName=" + box.textColorName,
        "opacity=" + number(box.boxOpacity),
        "rotation=" + number(box.boxRotation),
        "corner=" + number(box.cornerRadius),
        "id=" + QString::number(box.getId()),
        "set=" + QString::number(box.getAdSetId()),
    };
}

// A box with every field set, each to a value the window shows without loss.
std::shared_ptr<zvAdObjectTextData> fullySetBox() {
    // The box holds non-default values of several kinds, so a round trip that dropped or reset a
    // field shows up in fieldsOf. These include a percent and a comma in the position strings, -1
    // colour parts, fractional shades and insets, separate insets and non-ASCII text.
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setX("10");
    box->setY("20%");
    box->setWidth("30,5");
    box->setHeight("40.25");
    box->setBackgroundColorC(10);
    box->setBackgroundColorM(20);
    box->setBackgroundColorY(30);
    box->setBackgroundColorK(-1);
    box->backGroundColorShade = 55.5;
    box->setFrameColorC(5);
    box->setFrameColorM(6);
    box->setFrameColorY(7);
    box->setFrameColorK(8);
    box->FrameColorShade = 12.34;
    box->setFrameWIdth(0.75);
    // The text mixes a lone \r, a \r\n pair, a no-break space (U+00A0), a trailing \n and letters
    // outside ASCII. A round trip through the text area has to give all of them back unchanged.
    box->setText(QString("Första\rrad\r\nandra") + QChar(0xA0) + "sista\n");
    // The font name is stored in lower case while the popup lists "Helvetica Neue". OK writes the
    // popup's spelling back, which is why RoundTripKeepsEveryField rewrites that one expected
    // entry.
    box->setTextFont("helvetica neue");
    box->setTextSize(12.5);
    box->setTextBold(true);
    box->setTextItalic(true);
    box->setTextColorC(-1);
    box->setTextColorM(20);
    box->setTextColorY(30);
    box->setTextColorK(40);
    box->textColorShade = 33.33;
    box->horizontalJustification = 3;
    box->verticalJustification = 2;
    box->leading = 14.125;
    box->relativeLeading = true;
    box->track = -10.5;
    box->runaroundType = "item runaround";
    box->outsetLeft = 1.25;
    box->outsetOver = 2.5;
    box->outsetRight = 3.75;
    box->outsetUnder = 4;
    box->insetsMulti = true;
    box->insetTop = 1.125;
    box->insetLeft = 2.25;
    box->insetRight = 3.375;
    box->insetBottom = 4.5;
    box->columnCount = 2;
    box->gutter = 3.5;
    box->textColorName = "Röd";
    box->boxOpacity = 80;
    box->boxRotation = 15;
    box->cornerRadius = 2;
    box->setId(7);
    box->setAdSetId(3);
    return box;
}

// Maps the control's top-left corner into its top-level window, so controls nested in group boxes,
// tabs or stacked pages compare against window-wide design coordinates. A negative x, as expected
// for chkTextBold, puts the control left of the window's edge.
QRect inWindow(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// Collects the item texts in row order, so a comparison checks both the contents of a popup and
// their order.
QStringList rows(const QComboBox* popup) {
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

// QTextCursor::charFormat gives the format of the character just before the cursor. In "Hej du",
// position 4 therefore reads the space at index 3, and position 6 reads the final "u".
QTextCharFormat formatAt(StyledTextArea* area, int position) {
    QTextCursor cursor(area->document());
    cursor.setPosition(position);
    return cursor.charFormat();
}

// Checks a freshly opened window against the fixed numbers of its design: size, control
// rectangles, default field texts, popup rows, tab titles and help tags.
TEST_F(ObjectEditor, FreshWindowShowsItsDesign) {
    window.show();
    EXPECT_EQ(window.windowTitle(), "Create ad object");
    EXPECT_EQ(window.size(), QSize(895, 471));

    // The rectangles are in window coordinates, as inWindow gives them. txtOutsetOver and
    // txtBlockTop share one rectangle, which works because they sit on different pages of
    // TabPanel1. chkTextBold starts at x -60, and Label16 at y 582, below the 471-pixel-high
    // window, so both lie outside its visible area.
    const std::pair<QWidget*, QRect> places[] = {
        {window.GroupBox3(), {19, 15, 446, 307}},
        {window.txtText(), {34, 74, 412, 63}},
        {window.rbTextType(1), {93, 42, 114, 20}},
        {window.popFonts(), {93, 149, 353, 20}},
        {window.txtTextShade(), {392, 280, 53, 22}},
        {window.TabPanel1(), {481, 15, 394, 159}},
        {window.txtOutsetOver(), {563, 102, 68, 22}},
        {window.txtBlockTop(), {563, 102, 68, 22}},
        {window.txtBlockleft(), {728, 135, 68, 22}},
        {window.txtBackgroundShade(), {802, 230, 56, 22}},
        {window.txtFrameWIdth(), {519, 334, 58, 22}},
        {window.txtHeight(), {392, 370, 54, 22}},
        {window.zvOkControl1(), {678, 419, 217, 32}},
        {window.chkTextBold(), {-60, 137, 47, 20}},
        {window.Label16(), {284, 582, 238, 20}},
    };
    // SCOPED_TRACE adds the control's object name to any failure reported inside the loop.
    for (const auto& [control, rect] : places) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(inWindow(control), rect);
    }

    EXPECT_TRUE(window.rbTextType(0)->isChecked());
    EXPECT_FALSE(window.rbTextType(1)->isChecked());
    EXPECT_TRUE(window.txtText()->toPlainText().isEmpty());
    // These fields start at "0" and right-aligned. The text K part is checked separately, since it
    // starts at 100.
    for (QLineEdit* zero : {window.txtTextColorC(), window.txtTextColorM(), window.txtTextColorY(),
                            window.txtTextShade(), window.txtBackgroundC(), window.txtFrameK(),
                            window.txtFrameWIdth(), window.txtFrameShade()}) {
        EXPECT_EQ(zero->text(), "0") << zero->objectName().toStdString();
        EXPECT_TRUE(zero->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(window.txtTextColorK()->text(), "100");
    EXPECT_TRUE(window.txtTextSize()->text().isEmpty());
    EXPECT_TRUE(window.txtBlockTop()->text().isEmpty());
    EXPECT_FALSE(window.chkRelativeLeading()->isChecked());

    // A new window opens on the first tab in single-inset mode. In that mode only the top inset is
    // editable; the other three sides follow it.
    EXPECT_EQ(window.TabPanel1()->currentIndex(), 0);
    EXPECT_EQ(window.TabPanel1()->tabText(0), "Infällning");
    EXPECT_EQ(window.TabPanel1()->tabText(1), "Blockmargnal");
    EXPECT_FALSE(window.chkBoxMargins()->isChecked());
    EXPECT_TRUE(window.txtBlockTop()->isEnabled());
    for (QLineEdit* inset : {window.txtBlockRight(), window.txtBlockDown(), window.txtBlockleft()})
        EXPECT_FALSE(inset->isEnabled());

    EXPECT_EQ(rows(window.popFonts()),
              QStringList({"Times", "Arial", "Helvetica Neue", "arial black", "Bodoni"}));
    EXPECT_EQ(rows(window.popVJustification()), QStringList({"Topp", "Centrerad", "Botten"}));
    EXPECT_EQ(rows(window.popHJustification()),
              QStringList({"Vänster", "Centrerad", "Vänsterjusterad", "Höger", "Tvingad"}));
    EXPECT_EQ(rows(window.popRunaround()), QStringList({"Ingen", "Objekt"}));
    // The casts give the initializer list a single element type, since the font and justification
    // popups are reached through accessors of their own type, while popRunaround answers a
    // QComboBox directly.
    for (QComboBox* popup :
         {static_cast<QComboBox*>(window.popFonts()),
          static_cast<QComboBox*>(window.popVJustification()),
          static_cast<QComboBox*>(window.popHJustification()), window.popRunaround()})
        EXPECT_EQ(popup->currentIndex(), 0) << popup->objectName().toStdString();

    EXPECT_EQ(window.GroupBox3()->title(), "Text");
    EXPECT_EQ(window.rbTextType(0)->text(), "Text");
    EXPECT_EQ(window.chkRelativeLeading()->toolTip(), window.txtLeading()->toolTip());
    EXPECT_TRUE(window.popVJustification()->toolTip().isEmpty());
    EXPECT_EQ(window.txtText()->toolTip(), "Texten i objektet.");

    // The kind buttons are out of reach; the open step made a new text box.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(window.rbType(i)->isVisible());
        EXPECT_EQ(window.rbType(i)->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(window.rbType(0)->isChecked());
    // The window holds a text box at this point, without any object having been passed in.
    EXPECT_NE(std::dynamic_pointer_cast<zvAdObjectTextData>(window.adObject), nullptr);
    EXPECT_FALSE(window.PushButton1()->isVisible());
}

// Each control is held by the window: its accessor answers the control that
// carries its name.
TEST_F(ObjectEditor, EveryAccessorAnswersTheControlOfItsName) {
// FRM_NEW_AD_OBJECT_CONTROLS calls the given macro once per (Type, name) pair. Each accessor must
// therefore answer non-null and be the very widget that findChild finds under that object name. An
// accessor returning another control, or a control with the wrong object name, fails here.
#define EXPECT_CONTROL(Type, name)                                                                 \
    EXPECT_NE(window.name(), nullptr) << #name;                                                    \
    EXPECT_EQ(window.name(), window.findChild<Type*>(#name)) << #name;
    FRM_NEW_AD_OBJECT_CONTROLS(EXPECT_CONTROL)
#undef EXPECT_CONTROL
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.rbType(i), window.findChild<QRadioButton*>(QString("rbType%1").arg(i)));
    // The indexed accessors cover rbType 0 to 2 and rbTextType 0 and 1, each named with its index
    // appended. An index outside those ranges must answer nullptr instead of touching another
    // control.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window.rbTextType(i),
                  window.findChild<QRadioButton*>(QString("rbTextType%1").arg(i)));
    EXPECT_EQ(window.rbType(3), nullptr);
    EXPECT_EQ(window.rbTextType(-1), nullptr);
}

// Checks that tab order through the text group and the OK control follows the design's order.
TEST_F(ObjectEditor, FocusRunsByTheDesignsPlaces) {
    window.show();
    const QStringList textGroup = {"rbTextType0",
                                   "rbTextType1",
                                   "txtText",
                                   "popFonts",
                                   "popVJustification",
                                   "popHJustification",
                                   "txtTextSize",
                                   "txtLeading",
                                   "chkRelativeLeading",
                                   "txtTrack",
                                   "txtTextColorC",
                                   "txtTextColorM",
                                   "txtTextColorY",
                                   "txtTextColorK",
                                   "txtTextShade",
                                   "txtX",
                                   "txtY",
                                   "txtWidth",
                                   "txtHeight",
                                   "TabPanel1",
                                   "txtOutsetOver",
                                   "txtOutsetRight",
                                   "txtOutsetUnder",
                                   "txtOutsetleft",
                                   "popRunaround",
                                   "txtBlockRight",
                                   "txtBlockDown",
                                   "chkBoxMargins",
                                   "txtBlockTop",
                                   "txtBlockleft",
                                   "txtBackgroundC",
                                   "txtBackgroundM",
                                   "txtBackgroundY",
                                   "txtBackgroundK",
                                   "txtBackgroundShade",
                                   "txtFrameWIdth",
                                   "txtFrameC",
                                   "txtFrameM",
                                   "txtFrameY",
                                   "txtFrameK",
                                   "txtFrameShade",
                                   "btnUserChoice0",
                                   "btnUserChoice1"};
    // The loop walks Qt's circular focus chain once, starting and ending at rbTextType0. It keeps
    // only the named controls and only their first appearance, so inner widgets such as tab bars
    // and combo-box editors, and controls outside the list, do not disturb the comparison.
    QStringList chain;
    QWidget* widget = window.rbTextType(0);
    do {
        if (textGroup.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != window.rbTextType(0));
    EXPECT_EQ(chain, textGroup);
}

// After resizing from 895x471 to 1000x700, anchored controls move with the edges they are tied to.
// For example, zvOkControl1 goes from y 419 to 648 (419 + 229) while keeping x 678, and PagePanel1
// stretches to the full 1000-pixel width.
TEST_F(ObjectEditor, AnchorsFollowTheWindowsEdges) {
    window.show();
    window.resize(1000, 700);
    EXPECT_EQ(inWindow(window.PagePanel1()), QRect(-1, 15, 1000, 632));
    EXPECT_EQ(inWindow(window.zvOkControl1()), QRect(678, 648, 217, 32));
    EXPECT_EQ(inWindow(window.txtFrameShade()), QRect(803, 370, 57, 22));
    EXPECT_EQ(inWindow(window.Label1()), QRect(534, 582, 54, 20));
}

// The round trip runs under a point-decimal and a comma-decimal locale. Showing each number in the
// locale's form and reading it back with OK must give the same double, seventeen digits deep.
TEST_F(ObjectEditor, RoundTripKeepsEveryField) {
    for (const char* locale : {"en_US", "sv_SE"}) {
        SCOPED_TRACE(locale);
        LocaleScope scope{QLocale(locale)};
        frmNewAdObject editor;
        auto box = fullySetBox();
        QStringList expected = fieldsOf(*box);
        expected.replaceInStrings("font=helvetica neue", "font=Helvetica Neue");
        // The zero-delay timer fires from the event loop that runs while updateObject holds the
        // window open, so OK is clicked with the box already shown.
        QTimer::singleShot(0, &editor, [&] { editor.zvOkControl1()->btnUserChoice(1)->click(); });
        editor.updateObject(box);
        EXPECT_EQ(fieldsOf(*box), expected);
        // The caller's box, changed in place without any question.
        EXPECT_EQ(editor.adObject, box);
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
}

TEST_F(ObjectEditor, PopulatingShowsTheBoxInTheLocalesForm) {
    // Under the Swedish locale each field has its own number format. Background colour parts show
    // as whole numbers, text size and block insets with three decimals, shades with two decimals
    // and outsets with two. The justification code 3 selects row 3 and "item runaround" selects
    // the second runaround row.
    LocaleScope swedish{kSwedishLocale};
    auto box = fullySetBox();
    // 12.25 does not fit the whole-number display, so the field shows 12. OK then writes 12, which
    // is checked after the window closes.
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

// Runs one closing step. If the window is still visible afterwards, it records a failure and
// rejects the window, so that the blocking updateObject or getObject call returns instead of
// hanging the test.
void closeOrFail(frmNewAdObject& editor, const std::function<void(frmNewAdObject&)>& close) {
    close(editor);
    if (!editor.isVisible()) return;
    ADD_FAILURE() << "the window is still open";
    editor.reject();
}

// Every way of leaving the window other than OK must leave the passed box untouched and clear
// adObject. Escape on its own must not close the window; only the Cancel that follows it does.
TEST_F(ObjectEditor, EveryOtherWayOfClosingLeavesTheBoxAlone) {
    const std::pair<const char*, std::function<void(frmNewAdObject&)>> ways[] = {
        {"Cancel", [](frmNewAdObject& w) { w.zvOkControl1()->btnUserChoice(0)->click(); }},
        {"close box", [](frmNewAdObject& w) { w.close(); }},
        {"File > Close", [](frmNewAdObject& w) { EXPECT_TRUE(w.FileClose_Action()); }},
        {"Ctrl+W",
         [](frmNewAdObject& w) {
             // The Ctrl+W shortcut only reaches an active window, so the window is activated and
             // waited for before the key is sent.
             w.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(w.txtY(), Qt::Key_W, Qt::ControlModifier);
         }},
        {"Escape, then Cancel",
         [](frmNewAdObject& w) {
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
            // Single-inset mode is set first, so that ticking chkBoxMargins in the callback is a
            // real change that would show in fieldsOf if it were written.
            box->insetsMulti = false;
            const QStringList before = fieldsOf(*box);
            // The init-capture gives the callback its own copy of the closing step from the loop's
            // binding. The callback edits X and the inset mode before closing, so any write to the
            // box would be caught.
            QTimer::singleShot(0, &editor, [&, close = close] {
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
            // The second round opens the window without a box. After the text is typed and the
            // window closed without OK, getObject must answer nullptr.
            frmNewAdObject editor;
            QTimer::singleShot(0, &editor, [&, close = close] {
                editor.txtText()->setPlainText("Ny");
                closeOrFail(editor, close);
            });
            EXPECT_EQ(editor.getObject(), nullptr);
        }
    }
}

// Where the platform has no global menu bar, the window has the program's bar
// above its content: File > Close and its shortcut close this window as
// Cancel does, and the Edit items act on its focused field.
TEST_F(ObjectEditor, ItsOwnMenuBarActsOnThisWindow) {
    // Per-window menu bars are switched on only while this editor is built and then off again, so
    // only this window gets a bar. menuMain::release at the end undoes the program-wide menu state
    // for later tests.
    menuMain::giveWindowsBars();
    frmNewAdObject editor;
    menuMain::giveWindowsBars(false);
    auto* bar = editor.findChild<QMenuBar*>();
#ifdef Q_OS_MACOS
    EXPECT_EQ(bar, nullptr);
#else
    ASSERT_NE(bar, nullptr);
    // The bar sits above the content, so the window grows by its height and every control moves
    // down by the same amount. Example: with a 20-pixel bar, txtText sits at y 94 and the window
    // is 491 high.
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
        // Select All comes from the program's menu, yet it must act on the focused txtX, selecting
        // the "10" that fullySetBox stored.
        menuMain::instance()->item("EditSelectAll")->trigger();
        EXPECT_EQ(editor.txtX()->selectedText(), "10");
        editor.txtX()->setText("99");
        // Ctrl+W must close the window as Cancel would, so the 99 typed into X never reaches the
        // box. closeOrFail with an empty step then only checks that the window is already gone.
        QTest::keyClick(editor.txtY(), Qt::Key_W, Qt::ControlModifier);
        closeOrFail(editor, [](frmNewAdObject&) {});
    });
    editor.updateObject(box);
    EXPECT_EQ(fieldsOf(*box), before);
    EXPECT_EQ(editor.adObject, nullptr);
#endif
    menuMain::release();
}

// A new box accepted without edits equals a default-constructed model box except for three values
// the design sets: text K at 100, the first runaround row and the first font row. Every other
// field keeps the model's default.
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

// Every number field reads a point as a decimal mark as well as the locale's
// own; where the point is the locale's mark, a comma ends the number.
TEST_F(ObjectEditor, EveryNumberFieldReadsAPointAndTheLocalesMark) {
    using Read = std::function<double(const zvAdObjectTextData&)>;
    // Names one number field. It holds the accessor for its line edit, a reader for the stored
    // value, and a flag for fields stored as 32-bit integers, whose expected value is rounded with
    // misc::toInt32.
    struct Field {
        QLineEdit* (frmNewAdObject::*control)() const;
        Read read;
        bool integer;
    };
    const Field fields[] = {
        {&frmNewAdObject::txtTextSize, [](const auto& b) { return b.textSize(); }, false},
        {&frmNewAdObject::txtLeading, [](const auto& b) { return b.leading; }, false},
        {&frmNewAdObject::txtTrack, [](const auto& b) { return b.track; }, false},
        {&frmNewAdObject::txtTextColorC, [](const auto& b) { return double(b.textColorC()); },
         true},
        {&frmNewAdObject::txtTextColorK, [](const auto& b) { return double(b.textColorK()); },
         true},
        {&frmNewAdObject::txtTextShade, [](const auto& b) { return b.textColorShade; }, false},
        {&frmNewAdObject::txtOutsetleft, [](const auto& b) { return b.outsetLeft; }, false},
        {&frmNewAdObject::txtOutsetUnder, [](const auto& b) { return b.outsetUnder; }, false},
        {&frmNewAdObject::txtBlockTop, [](const auto& b) { return b.insetTop; }, false},
        {&frmNewAdObject::txtBlockleft, [](const auto& b) { return b.insetLeft; }, false},
        {&frmNewAdObject::txtBackgroundM, [](const auto& b) { return b.backgroundColorM(); },
         false},
        {&frmNewAdObject::txtBackgroundShade, [](const auto& b) { return b.backGroundColorShade; },
         false},
        {&frmNewAdObject::txtFrameWIdth, [](const auto& b) { return b.frameWIdth(); }, false},
        {&frmNewAdObject::txtFrameY, [](const auto& b) { return b.frameColorY(); }, false},
        {&frmNewAdObject::txtFrameShade, [](const auto& b) { return b.FrameColorShade; }, false},
    };
    // The fields are tested under Swedish, with a comma mark, and under the C locale, with a point
    // mark. Each typed text from kTypedNumbers gives its expected value per locale through readIn.
    for (const QLocale& locale : {kSwedishLocale, QLocale::c()}) {
        LocaleScope scope(locale);
        for (const TypedNumber& t : kTypedNumbers) {
            SCOPED_TRACE(locale.name().toStdString() + " " + t.text);
            frmNewAdObject editor;
            QTimer::singleShot(0, &editor, [&] {
                editor.chkBoxMargins()->setChecked(true); // the insets apart
                for (const Field& field : fields)
                    (editor.*field.control)()->setText(t.text);
                editor.zvOkControl1()->btnUserChoice(1)->click();
            });
            // getObject opens the window for a new box and returns once the timer's OK click has
            // closed it.
            auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(editor.getObject());
            ASSERT_NE(box, nullptr);
            const double value = t.readIn(locale);
            for (const Field& field : fields)
                EXPECT_DOUBLE_EQ(field.read(*box), field.integer ? misc::toInt32(value) : value)
                    << (editor.*field.control)()->objectName().toStdString();
        }
    }
}

// Checks how OK stores typed numbers that do not fit the field's type. Integer colour parts round
// (12.7 gives 13), saturate at the 32-bit maximum (1e20) and store 0 for "nan". Background colour
// parts keep fractions and -1. Text size stores 0 for an infinite value and for 1e400, which
// overflows a double.
TEST_F(ObjectEditor, NumbersOutsideTheirRangeOrWithoutAValue) {
    struct Case {
        QLineEdit* (frmNewAdObject::*field)() const;
        const char* typed;
        std::function<double(const zvAdObjectTextData&)> read;
        double expected;
    };
    auto size = [](const zvAdObjectTextData& b) { return b.textSize(); };
    auto textC = [](const zvAdObjectTextData& b) { return double(b.textColorC()); };
    auto backgroundM = [](const zvAdObjectTextData& b) { return b.backgroundColorM(); };
    // 2147483647 converts to a double exactly, so EXPECT_DOUBLE_EQ compares it without rounding.
    const double intMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {&frmNewAdObject::txtTextColorC, "12.7", textC, 13},
        {&frmNewAdObject::txtTextColorC, "1e20", textC, intMax},
        {&frmNewAdObject::txtTextColorC, "nan", textC, 0},
        {&frmNewAdObject::txtBackgroundM, "12.25", backgroundM, 12.25},
        {&frmNewAdObject::txtBackgroundM, "-1", backgroundM, -1},
        {&frmNewAdObject::txtTextSize, "inf", size, 0},
        {&frmNewAdObject::txtTextSize, "1e400", size, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmNewAdObject editor;
        QTimer::singleShot(0, &editor, [&] {
            (editor.*c.field)()->setText(c.typed);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(editor.getObject());
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(c.read(*box), c.expected);
    }
}

// Stored runaround texts select their row regardless of case, and "object" also selects the second
// row. OK writes the row's own text back, normalising the stored spelling; an unmatched text
// leaves the first row selected and comes back as "none runaround".
TEST_F(ObjectEditor, RunaroundTextsMapToRowsAndBack) {
    const struct {
        const char* stored;
        int row;
        const char* written;
    } cases[] = {
        {"none runaround", 0, "none runaround"},
        {"object", 1, "item runaround"},
        {"ITEM RUNAROUND", 1, "item runaround"},
        {"bounding box", 0, "none runaround"}, // unknown: the popup stays on its row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        frmNewAdObject editor;
        auto box = std::make_shared<zvAdObjectTextData>();
        box->runaroundType = c.stored;
        QTimer::singleShot(0, &editor, [&] {
            EXPECT_EQ(editor.popRunaround()->currentIndex(), c.row);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        EXPECT_EQ(box->runaroundType, c.written);
    }
}

TEST_F(ObjectEditor, JustificationCodesSelectTheirRowsWhenThereIsOne) {
    // Codes 0 to 4 have rows and come back unchanged, and -1 also comes back as -1. The codes 7
    // and -5 have no row and come back as 0.
    const struct { int32_t stored, written; } cases[] = {{4, 4}, {-1, -1}, {7, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        frmNewAdObject editor;
        auto box = std::make_shared<zvAdObjectTextData>();
        box->horizontalJustification = c.stored;
        QTimer::singleShot(0, &editor, [&] { editor.zvOkControl1()->btnUserChoice(1)->click(); });
        editor.updateObject(box);
        EXPECT_EQ(box->horizontalJustification, c.written);
    }
}

// Checks how the block insets follow the top inset while chkBoxMargins is off, and how they
// separate once it is ticked.
TEST_F(ObjectEditor, TopInsetIsMirroredWhileTheSidesAreNotSeparate) {
    QLineEdit* others[] = {window.txtBlockRight(), window.txtBlockDown(), window.txtBlockleft()};
    window.txtBlockTop()->setText("2");
    for (QLineEdit* side : others)
        EXPECT_EQ(side->text(), "2");

    // Once the box is ticked, the sides are enabled and independent: changing the top to 5 leaves
    // the right side at the mirrored 2.
    window.chkBoxMargins()->setChecked(true);
    for (QLineEdit* side : others)
        EXPECT_TRUE(side->isEnabled());
    window.txtBlockTop()->setText("5");
    window.txtBlockleft()->setText("7");
    EXPECT_EQ(window.txtBlockRight()->text(), "2");

    // One inset again: the sides take the top inset, and so does the box.
    window.chkBoxMargins()->setChecked(false);
    for (QLineEdit* side : others) {
        EXPECT_FALSE(side->isEnabled());
        EXPECT_EQ(side->text(), "5");
    }
}

// Stored insets shown under the point locale. With insetsMulti off, every side field shows the top
// inset (1.125) and is disabled, and OK writes that value into all four sides. With it on, each
// side shows and keeps its own value, such as the left at 2.250.
TEST_F(ObjectEditor, StoredInsetsShowAsTheirSettingSays) {
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate);
        LocaleScope point{kPointLocale};
        frmNewAdObject editor;
        auto box = fullySetBox();
        box->insetsMulti = separate;
        QTimer::singleShot(0, &editor, [&] {
            EXPECT_EQ(editor.txtBlockleft()->text(), separate ? "2.250" : "1.125");
            EXPECT_EQ(editor.txtBlockleft()->isEnabled(), separate);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        EXPECT_EQ(box->insetLeft, separate ? 2.25 : 1.125);
        EXPECT_EQ(box->insetBottom, separate ? 4.5 : 1.125);
    }
}

// Checks that the text area previews the font, size, bold and italic settings on the whole text,
// and that later edits restyle it.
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

        // Typing "12,5" into the size field under the Swedish locale restyles the whole text to
        // 12.5 points at once, and leaves the whole text selected.
        window.txtTextSize()->setText("12,5");
        EXPECT_EQ(formatAt(area, 1).fontPointSize(), 12.5);
        EXPECT_EQ(area->textCursor().selectedText(), "Hej du");

        window.popFonts()->setFocus();
        // Typing "bo" into the font popup selects the Bodoni row through the combo box's keyboard
        // search. The area must restyle to that family, and OK must store it.
        QTest::keyClicks(window.popFonts(), "bo");
        EXPECT_EQ(window.popFonts()->currentText(), "Bodoni");
        EXPECT_EQ(formatAt(area, 6).fontFamilies().toStringList(), QStringList{"Bodoni"});
        pressOk();
    });
    window.updateObject(box);
    EXPECT_EQ(box->textFont(), "Bodoni");
    EXPECT_EQ(box->textSize(), 12.5);
}

// A box opened for editing puts the focus in the text with the cursor at its end, position 8 for
// the 8 characters of "Rea idag" and no selection. Typed text is therefore appended.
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

// Whether the field shows the text whole: the text, the cursor after it and the
// two pixels a line edit keeps free on either side, inside the area that its
// style gives the text.
bool showsWhole(const QLineEdit* field, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    // The frame width goes into the style option, so that the style's contents rectangle leaves
    // out the frame.
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    // Subtracting the text margins shrinks the style's contents rectangle to the area where text
    // is actually drawn.
    const QRect area = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field) -
                       field->textMargins();
    // Example: a text 40 pixels wide needs a contents width of at least 45, that is 40 plus 1 for
    // the cursor plus 2 on each side.
    return QFontMetrics(field->font()).horizontalAdvance(text) + 1 + 2 * 2 <= area.width();
}

// The number fields show the widest values the layout applications take, and
// the fields of one row share one font.
class NumberFields : public ObjectEditor {
protected:
    using Field = QLineEdit* (frmNewAdObject::*)() const;
    // A set of fields together with the values each of them must show whole.
    struct Widest {
        std::vector<Field> fields;
        QStringList values; // with a point for the decimal mark
    };
    // Size, leading and tracking, the one row whose fields would be too narrow
    // in the design.
    static std::vector<Widest> sizeRowWidest() {
        return {
            {{&frmNewAdObject::txtTextSize, &frmNewAdObject::txtLeading, &frmNewAdObject::txtTrack},
             {"1296.000", "-500.000"}},
            {{&frmNewAdObject::txtTrack}, {"-1000.000", "10000.000"}},
        };
    }
    // Adds the block insets, frame width and outsets, shades and integer colour parts to the
    // size-row groups.
    static std::vector<Widest> everyFieldWidest() {
        std::vector<Widest> groups = sizeRowWidest();
        groups.push_back({{&frmNewAdObject::txtBlockTop, &frmNewAdObject::txtBlockRight,
                           &frmNewAdObject::txtBlockDown, &frmNewAdObject::txtBlockleft},
                          {"1296.000", "-500.000"}});
        groups.push_back({{&frmNewAdObject::txtFrameWIdth, &frmNewAdObject::txtOutsetOver,
                           &frmNewAdObject::txtOutsetRight, &frmNewAdObject::txtOutsetUnder,
                           &frmNewAdObject::txtOutsetleft},
                          {"1000.00", "-500.00"}});
        groups.push_back({{&frmNewAdObject::txtTextShade, &frmNewAdObject::txtBackgroundShade,
                           &frmNewAdObject::txtFrameShade},
                          {"100.00"}});
        groups.push_back({{&frmNewAdObject::txtTextColorC, &frmNewAdObject::txtTextColorK,
                           &frmNewAdObject::txtBackgroundY, &frmNewAdObject::txtFrameK},
                          {"100", "-1"}});
        return groups;
    }
    // Every value is put into every field of its group and must show whole. value is a copy, so
    // swapping in the locale's decimal mark leaves the group's pointed text intact for the next
    // field.
    static void expectValuesWhole(frmNewAdObject& editor, const std::vector<Widest>& groups) {
        for (const Widest& group : groups)
            for (Field field : group.fields)
                for (QString value : group.values) {
                    QLineEdit* control = (editor.*field)();
                    control->setText(value.replace('.', QLocale().decimalPoint()));
                    EXPECT_TRUE(showsWhole(control, control->text()))
                        << control->objectName().toStdString() << " " << value.toStdString();
                }
    }
    static std::vector<QLineEdit*> sizeRow(frmNewAdObject& editor) {
        return {editor.txtTextSize(), editor.txtLeading(), editor.txtTrack()};
    }
};

// Under both locales every number field must show its widest values whole, and the size row must
// keep the window's font.
TEST_F(NumberFields, ShowTheWidestValuesWholeInTheWindowsFont) {
    for (const QLocale& locale : {kSwedishLocale, QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        LocaleScope scope(locale);
        frmNewAdObject editor;
        editor.show();
        expectValuesWhole(editor, everyFieldWidest());
        // Beside their labels in the font of the window.
        for (QLineEdit* field : sizeRow(editor))
            EXPECT_EQ(field->font(), editor.Label15()->font()) << field->objectName().toStdString();
    }
    // Within the text group, the labels and fields of the row apart.
    frmNewAdObject editor;
    editor.show();
    // The seven controls of the size row are listed from left to right. Each must end before the
    // next begins, and tracking must end more than 4 pixels inside GroupBox3's right edge.
    const QList<QWidget*> row{editor.Label15(),    editor.txtTextSize(),        editor.Label27(),
                              editor.txtLeading(), editor.chkRelativeLeading(), editor.Label26(),
                              editor.txtTrack()};
    for (qsizetype i = 0; i + 1 < row.size(); ++i)
        EXPECT_LT(inWindow(row[i]).right(), inWindow(row[i + 1]).left())
            << row[i]->objectName().toStdString();
    EXPECT_LT(inWindow(editor.txtTrack()).right(), inWindow(editor.GroupBox3()).right() - 4);
    // Each label and the checkbox must be at least as wide as its size hint, so that its text is
    // not clipped.
    for (QLabel* label : {editor.Label15(), editor.Label27(), editor.Label26()})
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    EXPECT_LE(editor.chkRelativeLeading()->sizeHint().width(),
              editor.chkRelativeLeading()->width());

    // The horizontal-justification popup keeps its design rectangle, and its size hint must fit
    // the 113-pixel design width.
    EXPECT_EQ(inWindow(editor.popHJustification()), QRect(333, 190, 113, 20));
    editor.popHJustification()->setCurrentIndex(2);
    EXPECT_EQ(editor.popHJustification()->currentText(), "Vänsterjusterad");
    EXPECT_LE(editor.popHJustification()->sizeHint().width(), 113);
}

// Where the platform's font is too wide for a row, its fields take one smaller
// font together and still show their values whole.
TEST_F(NumberFields, ARowTooNarrowForTheFontShrinksTogether) {
    // The application font is enlarged by a factor of 1.6 before the editor is built, so the
    // editor starts with it. The checks inside are EXPECTs, not ASSERTs, so the font is always
    // restored at the end.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(before.pointSizeF() * 1.6);
    QApplication::setFont(large);
    {
        LocaleScope swedish{kSwedishLocale};
        frmNewAdObject editor;
        editor.show();
        expectValuesWhole(editor, sizeRowWidest());
        // The size row must drop to a font smaller than the enlarged one, and all three of its
        // fields must share that font.
        const QFont rowFont = editor.txtTextSize()->font();
        EXPECT_LT(rowFont.pointSizeF(), large.pointSizeF());
        for (QLineEdit* field : sizeRow(editor))
            EXPECT_EQ(field->font(), rowFont) << field->objectName().toStdString();
    }
    QApplication::setFont(before);
}

// Checks that controls without a help tag show none on hover, while controls and panels that have
// one show it.
TEST_F(ObjectEditor, ControlsWithoutAHelpTagShowNone) {
    window.show();
    // The help tag that hovering shows; a tag shown before stands for none.
    auto hover = [](QWidget* control) {
        const QPoint at = control->mapToGlobal(QPoint(2, 2));
        const QString before = QStringLiteral("(före)");
        QToolTip::showText(at, before, control);
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), at);
        QApplication::sendEvent(control, &event);
        const QString shown = QToolTip::text() == before ? QString() : QToolTip::text();
        QToolTip::hideText();
        return shown;
    };
    // The second tab is brought forward so that its controls are the ones on show while they are
    // hovered.
    window.TabPanel1()->setCurrentIndex(1);
    EXPECT_EQ(hover(window.chkBoxMargins()), "");
    EXPECT_EQ(hover(window.Label35()), "");
    EXPECT_EQ(hover(window.txtBlockTop()), lang::kTAG_INSET_TOP());
    window.TabPanel1()->setCurrentIndex(0);
    EXPECT_EQ(hover(window.Label28()), "");
    EXPECT_EQ(hover(window.popVJustification()), "");
    // The panel's own help tag over the panel itself.
    EXPECT_EQ(hover(window.TabPanel1()->widget(0)), lang::kTAG_INSET_N_WRAP());
}

// A tagged box switches the area's styling off. The area's text carries no font family or point
// size, and no italic, even though the box stores Bodoni, 24 points and italic.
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
        // The test ends with Cancel, so the box passed in is not written.
        pressCancel();
    });
    window.updateObject(box);
}

// Stored font names select a popup row regardless of case, with a tab matching a space, and OK
// writes the row's spelling. A name with no row is written back unchanged, unless a row is picked
// in the popup.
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

// The lone \r and the U+00A0 must come back exactly as stored after a character is appended at the
// document's end.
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
    // The refused cases name the first character that cannot be carried. "Ł" is reported ahead of
    // the later emoji, and in "Ödeshög 😀" the "Ö" passes, so the emoji is named. The third case,
    // built from escaped code points, is taken whole, as are the decomposed text and the tagged
    // text.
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
        // dialogs records every message the fixture shows, so it is cleared before each case.
        dialogs.clear();
        frmNewAdObject editor;
        bool stillOpen = false;
        QWidget* focus = nullptr;
        QTimer::singleShot(0, &editor, [&] {
            editor.txtText()->setPlainText(c.text);
            editor.rbTextType(c.tagged ? 1 : 0)->setChecked(true);
            editor.txtX()->setFocus();
            editor.zvOkControl1()->btnUserChoice(1)->click();
            // Whether the window stayed open, and where the focus went, are recorded right after
            // the first OK, before the retry changes either.
            stillOpen = editor.isVisible();
            focus = editor.focusWidget();
            // The retry puts carriable text in and presses OK again, so that getObject returns a
            // box instead of waiting on an open window.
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
            // The message quotes both the refused character and the whole text, and exactly one
            // message must be shown.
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

// The texts of the design are fixed; a translation replaces the catalogue's
// texts around them, not these.
TEST_F(ObjectEditor, ATranslationLeavesTheDesignsOwnTextsAsTheyAre) {
    TranslationScope translation("lang.kCAP_TRACKING\tTracking:\n"
                                 "lang.kCAP_RELATIVE_LEADING\tRelative\n"
                                 "lang.kCAP_BOLD\tBold\n"
                                 "lang.kCAP_ITALIC\tItalic\n"
                                 "lang.kCAP_TEST_VALUES\tTest values\n"
                                 "lang.kTAG_LEADING_UNIT\tType pt or %\n");
    frmNewAdObject editor;
    EXPECT_EQ(editor.Label26()->text(), "Tracking:");
    EXPECT_EQ(editor.chkRelativeLeading()->text(), "Rel.");
    EXPECT_EQ(editor.chkTextBold()->text(), "Fet");
    EXPECT_EQ(editor.chkTextItalic()->text(), "Kursiv");
    EXPECT_EQ(editor.PushButton1()->text(), "Testvärden");
    EXPECT_EQ(editor.Label16()->text(), "Skriv pt eller % (av höjd) efter värdet");
    EXPECT_EQ(editor.Label1()->text(), "Text:");
    EXPECT_EQ(editor.rbType(0)->text(), "Textfält");
    EXPECT_EQ(editor.Label13()->text(), "K:");
}

// Checks that switching to another kind of object asks first when the current object has been
// changed.
TEST_F(ObjectEditor, KindButtonAsksBeforeDroppingAChangedObject) {
    auto first = window.adObject;
    first->setX("1");
    // With the fixture answering 1, the question is declined and adObject stays the same object.
    // With 0, the switch goes through, and rbType(2) replaces adObject with a rectangle object.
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

// A picture object is not edited: updateObject returns without showing the window, keeps adObject
// as it was and fills no fields.
TEST_F(ObjectEditor, OnlyTextBoxesAreEdited) {
    auto picture = std::make_shared<zvAdObjectPictureData>();
    window.updateObject(picture); // returns at once, nothing shown
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(window.adObject, picture);
    EXPECT_TRUE(window.txtX()->text().isEmpty());
}

} // namespace
