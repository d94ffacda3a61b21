// The window's design: where each control lies, the focus order, the anchors,
// the help tags and the texts that a translation leaves as they are.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolTip>

#include "controls/data_popup.h"
#include "editor_fixture.h"
#include "model/ad_object_text.h"
#include "model/lang.h"
#include "object_editor/shortcut_popup.h"
#include "object_editor/styled_text_area.h"
#include "support/translation_scope.h"

namespace {

// The popup's item texts from top to bottom.
QStringList rows(const QComboBox* popup) {
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

TEST_F(ObjectEditor, FreshWindowShowsItsDesign) {
    // Shown so that geometry and visibility are settled.
    window.show();
    EXPECT_EQ(window.windowTitle(), "Create ad object");
    EXPECT_EQ(window.size(), QSize(895, 471));

    // These are rectangles in window coordinates at the design size of 895 by 471. txtOutsetOver
    // and txtBlockTop share one rectangle because they sit on different pages of TabPanel1.
    // chkTextBold at x -60 and Label16 at y 582 lie outside the window.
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
    for (const auto& [control, rect] : places) {
        SCOPED_TRACE(control->objectName().toStdString());
        // inWindow maps the control's origin into its window, so nesting in group boxes and tab
        // pages does not matter.
        EXPECT_EQ(inWindow(control), rect);
    }

    // A fresh window starts on the first text-type button with an empty text.
    EXPECT_TRUE(window.rbTextType(0)->isChecked());
    EXPECT_FALSE(window.rbTextType(1)->isChecked());
    EXPECT_TRUE(window.txtText()->toPlainText().isEmpty());
    // These fields start at 0 and are right-aligned; K alone starts at 100.
    for (QLineEdit* zero : {window.txtTextColorC(), window.txtTextColorM(), window.txtTextColorY(),
                            window.txtTextShade(), window.txtBackgroundC(), window.txtFrameK(),
                            window.txtFrameWIdth(), window.txtFrameShade()}) {
        EXPECT_EQ(zero->text(), "0") << zero->objectName().toStdString();
        EXPECT_TRUE(zero->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(window.txtTextColorK()->text(), "100");
    // The size field and the top inset start empty, not at zero.
    EXPECT_TRUE(window.txtTextSize()->text().isEmpty());
    EXPECT_TRUE(window.txtBlockTop()->text().isEmpty());
    EXPECT_FALSE(window.chkRelativeLeading()->isChecked());

    EXPECT_EQ(window.TabPanel1()->currentIndex(), 0);
    EXPECT_EQ(window.TabPanel1()->tabText(0), "Infällning");
    EXPECT_EQ(window.TabPanel1()->tabText(1), "Blockmargnal");
    // While chkBoxMargins is off, only the top inset can be edited; the other three follow it.
    EXPECT_FALSE(window.chkBoxMargins()->isChecked());
    EXPECT_TRUE(window.txtBlockTop()->isEnabled());
    for (QLineEdit* inset : {window.txtBlockRight(), window.txtBlockDown(), window.txtBlockleft()})
        EXPECT_FALSE(inset->isEnabled());

    // Fonts appear in the fixture's unsorted order, so the popup does not sort them.
    EXPECT_EQ(rows(window.popFonts()),
              QStringList({"Times", "Arial", "Helvetica Neue", "arial black", "Bodoni"}));
    EXPECT_EQ(rows(window.popVJustification()), QStringList({"Topp", "Centrerad", "Botten"}));
    EXPECT_EQ(rows(window.popHJustification()),
              QStringList({"Vänster", "Centrerad", "Vänsterjusterad", "Höger", "Tvingad"}));
    EXPECT_EQ(rows(window.popRunaround()), QStringList({"Ingen", "Objekt"}));
    // Every popup starts on its first row.
    for (QComboBox* popup :
         {static_cast<QComboBox*>(window.popFonts()),
          static_cast<QComboBox*>(window.popVJustification()),
          static_cast<QComboBox*>(window.popHJustification()), window.popRunaround()})
        EXPECT_EQ(popup->currentIndex(), 0) << popup->objectName().toStdString();

    EXPECT_EQ(window.GroupBox3()->title(), "Text");
    EXPECT_EQ(window.rbTextType(0)->text(), "Text");
    // The relative-leading box carries the same help tag as the leading field.
    EXPECT_EQ(window.chkRelativeLeading()->toolTip(), window.txtLeading()->toolTip());
    EXPECT_TRUE(window.popVJustification()->toolTip().isEmpty());
    EXPECT_EQ(window.txtText()->toolTip(), "Texten i objektet.");

    // The kind buttons are out of reach; the open step made a new text box.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(window.rbType(i)->isVisible());
        EXPECT_EQ(window.rbType(i)->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(window.rbType(0)->isChecked());
    EXPECT_NE(std::dynamic_pointer_cast<zvAdObjectTextData>(window.adObject), nullptr);
    // The test-values button is hidden as well.
    EXPECT_FALSE(window.PushButton1()->isVisible());
}

// Each control is held by the window: its accessor answers the control that
// carries its name.
TEST_F(ObjectEditor, EveryAccessorAnswersTheControlOfItsName) {
// For each control in FRM_NEW_AD_OBJECT_CONTROLS, the accessor must answer a non-null control that
// is the child found by its type and name.
#define EXPECT_CONTROL(Type, name)                                                                 \
    EXPECT_NE(window.name(), nullptr) << #name;                                                    \
    EXPECT_EQ(window.name(), window.findChild<Type*>(#name)) << #name;
    FRM_NEW_AD_OBJECT_CONTROLS(EXPECT_CONTROL)
#undef EXPECT_CONTROL
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.rbType(i), window.findChild<QRadioButton*>(QString("rbType%1").arg(i)));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window.rbTextType(i),
                  window.findChild<QRadioButton*>(QString("rbTextType%1").arg(i)));
    // An index past the buttons answers null rather than some other control.
    EXPECT_EQ(window.rbType(3), nullptr);
    EXPECT_EQ(window.rbTextType(-1), nullptr);
}

TEST_F(ObjectEditor, FocusRunsByTheDesignsPlaces) {
    window.show();
    // The expected tab order of the text group; TabPanel1 sits between the size fields and the
    // outset fields.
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
    // Walks the focus ring once, from rbTextType0 back to itself, keeping each listed name the
    // first time it is met. Widgets outside the list and repeat visits therefore do not affect the
    // comparison.
    QStringList chain;
    QWidget* widget = window.rbTextType(0);
    do {
        if (textGroup.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != window.rbTextType(0));
    EXPECT_EQ(chain, textGroup);
}

TEST_F(ObjectEditor, AnchorsFollowTheWindowsEdges) {
    window.show();
    // Grows the window by 105 in width and 229 in height.
    window.resize(1000, 700);
    // PagePanel1 stretches to the full width of 1000.
    EXPECT_EQ(inWindow(window.PagePanel1()), QRect(-1, 15, 1000, 632));
    // The OK control moves down by the 229 added (419 to 648) and keeps its x, so it is anchored
    // to the bottom only.
    EXPECT_EQ(inWindow(window.zvOkControl1()), QRect(678, 648, 217, 32));
    EXPECT_EQ(inWindow(window.txtFrameShade()), QRect(803, 370, 57, 22));
    EXPECT_EQ(inWindow(window.Label1()), QRect(534, 582, 54, 20));
}

TEST_F(ObjectEditor, ControlsWithoutAHelpTagShowNone) {
    window.show();
    // The help tag that hovering shows; a tag shown before stands for none.
    auto hover = [](QWidget* control) {
        const QPoint at = control->mapToGlobal(QPoint(2, 2));
        const QString before = QStringLiteral("(före)");
        QToolTip::showText(at, before, control);
        // A ToolTip help event at the same spot is what hovering sends.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), at);
        QApplication::sendEvent(control, &event);
        const QString shown = QToolTip::text() == before ? QString() : QToolTip::text();
        QToolTip::hideText();
        return shown;
    };
    // Shows the inset page so that its controls are visible when hovered.
    window.TabPanel1()->setCurrentIndex(1);
    // Neither the checkbox nor Label35 shows a tag, while the top inset field shows its own.
    EXPECT_EQ(hover(window.chkBoxMargins()), "");
    EXPECT_EQ(hover(window.Label35()), "");
    EXPECT_EQ(hover(window.txtBlockTop()), lang::kTAG_INSET_TOP());
    window.TabPanel1()->setCurrentIndex(0);
    EXPECT_EQ(hover(window.Label28()), "");
    EXPECT_EQ(hover(window.popVJustification()), "");
    // The panel's own help tag over the panel itself.
    EXPECT_EQ(hover(window.TabPanel1()->widget(0)), lang::kTAG_INSET_N_WRAP());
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
    // The editor is built inside the scope, so the translation is in force while its texts are
    // set.
    frmNewAdObject editor;
    // Label26 takes its text from the catalogue, so it shows the translation. The controls after
    // it keep the design's texts, although matching keys were translated.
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

} // namespace
