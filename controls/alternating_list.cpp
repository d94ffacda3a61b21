/*
 * A tree widget set up as a flat list box whose cell painting, clicks, double-clicks and first
 * showing are routed through private Event_ methods. Each Event_ method does the class's own work
 * first (striping rows, recording the clicked cell, turning striping on) and then calls the
 * matching virtual owner hook. The base hooks do nothing and answer false, so the framework's
 * normal drawing and mouse handling go on. CellDelegate paints each cell in two passes, background
 * then text, and calls Event_CellBackgroundPaint and Event_CellTextPaint with a painter already
 * moved into the cell.
 */
#include "controls/alternating_list.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
const QColor kRowLineColor(0xEE, 0xEE, 0xEE);

// Runs paint with a painter moved to the cell's top left and clipped to it.
template <typename Paint> bool paintInCell(QPainter& painter, const QRect& cell, Paint paint) {
    // The save/restore pair keeps the translation and clip from leaking into the framework drawing
    // that the delegate does next with the same painter.
    painter.save();
    painter.translate(cell.topLeft());
    // IntersectClip keeps any clip the view has already set and narrows it to the cell, given in
    // cell coordinates because the painter has just been translated.
    painter.setClipRect(QRect(QPoint(0, 0), cell.size()), Qt::IntersectClip);
    CellGraphics g{painter, cell.width(), cell.height()};
    const bool handled = paint(g);
    painter.restore();
    return handled;
}
} // namespace

// Paints each cell as the list box would: background (the class's own rows, then
// the owner's), the framework's item panel unless the owner drew the background,
// then the owner's text and the framework's text unless the owner drew it.
class TuvelinAlternatingList::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TuvelinAlternatingList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A copy is needed because initStyleOption fills it and the selected state and palette are
        // changed further down.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect cell = opt.rect;
        const int32_t row = index.row();
        const int32_t column = index.column();

        // The owner's answer (or the striping's) decides whether the style's item panel, including
        // any selection highlight, is drawn as well.
        const bool backgroundDone = paintInCell(*painter, cell, [&](CellGraphics& g) {
            return m_list->Event_CellBackgroundPaint(g, row, column);
        });
        if (!backgroundDone)
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QFontMetrics metrics(opt.font);
        // The text origin is given relative to the cell: for a text rect 4 px right of the cell
        // with a focus margin of 2, x = 4 + 2 + 1 = 7. The baseline centres the font in the text
        // rect: for a rect height of 20, a font height of 14 and an ascent of 11, y = 3 + 11 = 14.
        const int32_t textX = textRect.left() - cell.left() +
                              style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int32_t textY = textRect.top() - cell.top() +
                              (textRect.height() - metrics.height()) / 2 + metrics.ascent();
        const bool textDone = paintInCell(*painter, cell, [&](CellGraphics& g) {
            return m_list->Event_CellTextPaint(g, row, column, textX, textY);
        });
        // When the owner drew the text, the framework's icon, text and focus frame are all
        // skipped.
        if (textDone) return;

        // The item's text, icon and focus frame without its panel, which is done:
        // a selected cell keeps its highlighted text colour.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        // Clearing Selected keeps drawControl from painting the highlight again over the
        // background already drawn, while the copied brush keeps selected text in the highlighted
        // colour.
        if (opt.state & QStyle::State_Selected) {
            opt.palette.setBrush(group, QPalette::Text,
                                 opt.palette.brush(group, QPalette::HighlightedText));
            opt.state &= ~QStyle::State_Selected;
        }
        // Without this, the item's own background brush would be painted over the striping.
        opt.backgroundBrush = Qt::NoBrush;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

private:
    TuvelinAlternatingList* m_list;
};

// The framework's alternating colours are off because Event_CellBackgroundPaint does the striping
// itself.
TuvelinAlternatingList::TuvelinAlternatingList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    setItemDelegate(new CellDelegate(this));
}

// Scans the top-level rows in order, so with several rows selected the lowest number wins.
int32_t TuvelinAlternatingList::listIndex() const {
    for (int32_t row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->isSelected()) return row;
    return -1;
}

bool TuvelinAlternatingList::CellBackgroundPaint(CellGraphics&, int32_t, int32_t) {
    return false;
}
bool TuvelinAlternatingList::CellClick(int32_t, int32_t, int32_t, int32_t) {
    return false;
}
void TuvelinAlternatingList::CellDoubleClick(int32_t, int32_t) {}
bool TuvelinAlternatingList::CellTextPaint(CellGraphics&, int32_t, int32_t, int32_t, int32_t) {
    return false;
}
QColor TuvelinAlternatingList::ColorForCell(int32_t, int32_t) {
    return QColor(0, 0, 0);
}
void TuvelinAlternatingList::DoubleClick() {}
void TuvelinAlternatingList::Open() {}

bool TuvelinAlternatingList::Event_CellBackgroundPaint(CellGraphics& g, int32_t row,
                                                       int32_t column) {
    // ColorForCell is asked for every cell, even when the cell is not striped.
    const QColor ownerColor = ColorForCell(row, column);
    if (!alternateRows) return CellBackgroundPaint(g, row, column);
    const QTreeWidgetItem* item = topLevelItem(row);
    // Odd rows and selected rows keep the framework's look. On every path the answer returned is
    // the owner's hook, so after striping the panel is still drawn unless the owner answers true.
    if (row % 2 != 0 || (item && item->isSelected())) return CellBackgroundPaint(g, row, column);

    // Only the RGB bits are compared, so any black counts as "no owner colour": the default
    // ColorForCell returns (0,0,0), which gives 0 and selects alternateColor.
    const bool noOwnerColor = !ownerColor.isValid() || (ownerColor.rgb() & 0xFFFFFF) == 0;
    g.painter.fillRect(0, 0, g.width, g.height, noOwnerColor ? alternateColor : ownerColor);
    g.painter.setPen(kRowLineColor);
    g.painter.drawLine(0, g.height - 1, g.width, g.height - 1);
    if (displayColumnSeparator) g.painter.drawLine(g.width - 1, 0, g.width - 1, g.height);
    return CellBackgroundPaint(g, row, column);
}

bool TuvelinAlternatingList::Event_CellClick(int32_t row, int32_t column, int32_t x, int32_t y) {
    // The cell is recorded before the owner is asked, so it is kept whether or not the owner takes
    // the press.
    lastClickedRow = row;
    lastClickedColumn = column;
    return CellClick(row, column, x, y);
}

bool TuvelinAlternatingList::Event_CellTextPaint(CellGraphics& g, int32_t row, int32_t column,
                                                 int32_t x, int32_t y) {
    return CellTextPaint(g, row, column, x, y);
}

void TuvelinAlternatingList::Event_DoubleClick() {
    // The cell is taken from the latest press; CellDoubleClick runs only while some row is
    // selected, but DoubleClick runs every time.
    if (listIndex() >= 0) CellDoubleClick(lastClickedRow, lastClickedColumn);
    DoubleClick();
}

void TuvelinAlternatingList::Event_Open() {
    // Set before Open so that the owner's Open can switch striping off or change its colour.
    alternateRows = true;
    alternateColor = QColor(0xED, 0xF3, 0xFE);
    Open();
}

void TuvelinAlternatingList::showEvent(QShowEvent* event) {
    // m_opened limits this to the first showing; later hide/show cycles do not call Open again.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
    QTreeWidget::showEvent(event);
}

// A press on a cell records it; an owner that answers true keeps the list box
// from handling the press (no selection change).
void TuvelinAlternatingList::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // Only top-level items count; the owner gets x and y relative to the cell's top left.
    if (index.isValid() && !index.parent().isValid()) {
        const QPoint inCell = at - visualRect(index).topLeft();
        if (Event_CellClick(index.row(), index.column(), inCell.x(), inCell.y())) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void TuvelinAlternatingList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The framework handles the double-click first, and the hooks run afterwards.
    QTreeWidget::mouseDoubleClickEvent(event);
    Event_DoubleClick();
}
