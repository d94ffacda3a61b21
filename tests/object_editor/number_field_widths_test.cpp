// The number fields are wide enough for the widest values the layout
// applications take, in the window's font or a smaller one for a whole row.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>
#include <vector>

#include "controls/data_popup.h"
#include "editor_fixture.h"
#include "support/locale_scope.h"

namespace {

// Whether the field shows the text whole: the text, the cursor after it and the
// two pixels a line edit keeps free on either side, inside the area that its
// style gives the text.
bool showsWhole(const QLineEdit* field, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    const QRect area = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field) -
                       field->textMargins();
    return QFontMetrics(field->font()).horizontalAdvance(text) + 1 + 2 * 2 <= area.width();
}

// The number fields show the widest values the layout applications take, and
// the fields of one row share one font.
class NumberFields : public ObjectEditor {
protected:
    using Field = QLineEdit* (frmNewAdObject::*)() const;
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
    const QList<QWidget*> row{editor.Label15(),    editor.txtTextSize(),        editor.Label27(),
                              editor.txtLeading(), editor.chkRelativeLeading(), editor.Label26(),
                              editor.txtTrack()};
    for (qsizetype i = 0; i + 1 < row.size(); ++i)
        EXPECT_LT(inWindow(row[i]).right(), inWindow(row[i + 1]).left())
            << row[i]->objectName().toStdString();
    EXPECT_LT(inWindow(editor.txtTrack()).right(), inWindow(editor.GroupBox3()).right() - 4);
    for (QLabel* label : {editor.Label15(), editor.Label27(), editor.Label26()})
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    EXPECT_LE(editor.chkRelativeLeading()->sizeHint().width(),
              editor.chkRelativeLeading()->width());

    EXPECT_EQ(inWindow(editor.popHJustification()), QRect(333, 190, 113, 20));
    editor.popHJustification()->setCurrentIndex(2);
    EXPECT_EQ(editor.popHJustification()->currentText(), "Vänsterjusterad");
    EXPECT_LE(editor.popHJustification()->sizeHint().width(), 113);
}

// Where the platform's font is too wide for a row, its fields take one smaller
// font together and still show their values whole.
TEST_F(NumberFields, ARowTooNarrowForTheFontShrinksTogether) {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(before.pointSizeF() * 1.6);
    QApplication::setFont(large);
    {
        LocaleScope swedish{kSwedishLocale};
        frmNewAdObject editor;
        editor.show();
        expectValuesWhole(editor, sizeRowWidest());
        const QFont rowFont = editor.txtTextSize()->font();
        EXPECT_LT(rowFont.pointSizeF(), large.pointSizeF());
        for (QLineEdit* field : sizeRow(editor))
            EXPECT_EQ(field->font(), rowFont) << field->objectName().toStdString();
    }
    QApplication::setFont(before);
}

} // namespace
