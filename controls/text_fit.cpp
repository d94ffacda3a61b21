#include "controls/text_fit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <functional>

namespace {
// The margins of a line edit's text inside its frame, and what it keeps free
// after the text: the text cursor and one pixel.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
constexpr int kAfterText = 2;
constexpr qreal kSmallestPointSize = 6.0;
constexpr qreal kPointStep = 0.5;

// Makes the controls' font smaller in steps, the same size for all, until they
// fit.
void shrinkUntil(const QList<QWidget*>& controls, const std::function<bool()>& fits) {
    if (controls.isEmpty()) return;
    QFont font = controls.first()->font();
    qreal size = font.pointSizeF();
    if (size <= 0) return; // a font sized in pixels is left as it is
    while (!fits() && size - kPointStep >= kSmallestPointSize) {
        size -= kPointStep;
        font.setPointSizeF(size);
        for (QWidget* control : controls)
            control->setFont(font);
    }
}
} // namespace

QSize lineEditSizeFor(const QLineEdit* field, const QString& text) {
    const QFontMetrics metrics(field->font());
    const QMargins inner = field->textMargins();
    const QMargins contents = field->contentsMargins();
    const int width = metrics.horizontalAdvance(text) + kAfterText + 2 * kHorizontalMargin +
                      inner.left() + inner.right() + contents.left() + contents.right();
    const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin + inner.top() +
                       inner.bottom() + contents.top() + contents.bottom();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height),
                                            field);
}

void fitTextsInto(const QList<std::pair<QLineEdit*, QString>>& fields) {
    QList<QWidget*> controls;
    for (const auto& [field, widest] : fields) {
        field->ensurePolished();
        controls.append(field);
    }
    shrinkUntil(controls, [&] {
        return std::all_of(fields.begin(), fields.end(), [](const auto& entry) {
            return lineEditSizeFor(entry.first, entry.second).width() <= entry.first->width();
        });
    });
}

void fitRowsInto(QComboBox* popup) {
    popup->ensurePolished();
    shrinkUntil({popup}, [&] { return popup->sizeHint().width() <= popup->width(); });
}
