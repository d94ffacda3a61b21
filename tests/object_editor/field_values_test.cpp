// How the fields read and show a box's values: numbers with either decimal
// mark or out of range, the runaround and justification rows, the insets.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <functional>
#include <limits>

#include "editor_fixture.h"
#include "model/ad_object_text.h"
#include "support/locale_scope.h"
#include "support/typed_numbers.h"
#include "text_box_fields.h"

namespace {

// Every number field reads a point as a decimal mark as well as the locale's
// own; where the point is the locale's mark, a comma ends the number.
TEST_F(ObjectEditor, EveryNumberFieldReadsAPointAndTheLocalesMark) {
    using Read = std::function<double(const zvAdObjectTextData&)>;
    // One number field: its accessor, how to read its value from the saved box, and whether the
    // box stores it as an int32, in which case the expected value is rounded by toInt32.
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
    // Swedish uses a comma as its mark, the C locale a point.
    for (const QLocale& locale : {kSwedishLocale, QLocale::c()}) {
        LocaleScope scope(locale);
        // kTypedNumbers gives each typed text and, through readIn, the value it should yield under
        // the locale.
        for (const TypedNumber& t : kTypedNumbers) {
            SCOPED_TRACE(locale.name().toStdString() + " " + t.text);
            // A fresh editor for each case, so no field keeps an earlier text.
            frmNewAdObject editor;
            // getObject shows the editor modally. This runs once its loop starts: it types the
            // text into every field and presses OK, the second user choice, so that getObject
            // returns the box.
            QTimer::singleShot(0, &editor, [&] {
                // Otherwise the left inset would be disabled and would mirror the top.
                editor.chkBoxMargins()->setChecked(true); // the insets apart
                for (const Field& field : fields)
                    (editor.*field.control)()->setText(t.text);
                editor.zvOkControl1()->btnUserChoice(1)->click();
            });
            // dynamic_pointer_cast gives null unless getObject answered a text box data object,
            // which the next line requires.
            auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(editor.getObject());
            ASSERT_NE(box, nullptr);
            const double value = t.readIn(locale);
            for (const Field& field : fields)
                EXPECT_DOUBLE_EQ(field.read(*box), field.integer ? misc::toInt32(value) : value)
                    << (editor.*field.control)()->objectName().toStdString();
        }
    }
}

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
    const double intMax = std::numeric_limits<int32_t>::max();
    // In the integer C field, 12.7 rounds to 13, 1e20 saturates and nan gives 0. The M field keeps
    // fractions and negative values. The size field gives 0 for inf and for 1e400, which overflows
    // a double.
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
        // Only the one field is typed; the rest keep their defaults.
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

// Stored runaround texts are matched without regard to case, and object counts as row 1. OK writes
// the row's text back in lower case.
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
            // Checked while the editor is shown, before OK writes the box back.
            EXPECT_EQ(editor.popRunaround()->currentIndex(), c.row);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        EXPECT_EQ(box->runaroundType, c.written);
    }
}

TEST_F(ObjectEditor, JustificationCodesSelectTheirRowsWhenThereIsOne) {
    // 4 and -1 come back unchanged; 7 and -5 have no row and come back as 0.
    const struct { int32_t stored, written; } cases[] = {{4, 4}, {-1, -1}, {7, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        frmNewAdObject editor;
        auto box = std::make_shared<zvAdObjectTextData>();
        box->horizontalJustification = c.stored;
        // OK is pressed at once; only the written value matters.
        QTimer::singleShot(0, &editor, [&] { editor.zvOkControl1()->btnUserChoice(1)->click(); });
        editor.updateObject(box);
        EXPECT_EQ(box->horizontalJustification, c.written);
    }
}

TEST_F(ObjectEditor, TopInsetIsMirroredWhileTheSidesAreNotSeparate) {
    QLineEdit* others[] = {window.txtBlockRight(), window.txtBlockDown(), window.txtBlockleft()};
    // While chkBoxMargins is off, typing the top inset copies it to the three sides.
    window.txtBlockTop()->setText("2");
    for (QLineEdit* side : others)
        EXPECT_EQ(side->text(), "2");

    // With separate insets, the sides become editable and stop following the top, so right keeps 2
    // after the top becomes 5.
    window.chkBoxMargins()->setChecked(true);
    for (QLineEdit* side : others)
        EXPECT_TRUE(side->isEnabled());
    window.txtBlockTop()->setText("5");
    window.txtBlockleft()->setText("7");
    EXPECT_EQ(window.txtBlockRight()->text(), "2");

    // One inset again: the sides take the top inset, and so does the box.
    window.chkBoxMargins()->setChecked(false);
    // The 7 typed on the left is discarded.
    for (QLineEdit* side : others) {
        EXPECT_FALSE(side->isEnabled());
        EXPECT_EQ(side->text(), "5");
    }
}

TEST_F(ObjectEditor, StoredInsetsShowAsTheirSettingSays) {
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate);
        LocaleScope point{kPointLocale};
        frmNewAdObject editor;
        // fullySetBox gives the sides insets that differ, so the two settings show differently;
        // the point locale makes the mark a point.
        auto box = fullySetBox();
        box->insetsMulti = separate;
        QTimer::singleShot(0, &editor, [&] {
            // Three decimals are shown. When the sides are not separate, the left field shows
            // 1.125 instead of the stored 2.25 and is disabled.
            EXPECT_EQ(editor.txtBlockleft()->text(), separate ? "2.250" : "1.125");
            EXPECT_EQ(editor.txtBlockleft()->isEnabled(), separate);
            editor.zvOkControl1()->btnUserChoice(1)->click();
        });
        editor.updateObject(box);
        // Writing back with one inset sets left and bottom to 1.125 as well, while separate insets
        // keep 2.25 and 4.5.
        EXPECT_EQ(box->insetLeft, separate ? 2.25 : 1.125);
        EXPECT_EQ(box->insetBottom, separate ? 4.5 : 1.125);
    }
}

} // namespace
