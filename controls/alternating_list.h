#pragma once

#include <QColor>
#include <QTreeWidget>
#include <cstdint>

class QPainter;

// The drawing area of one cell: a painter whose origin is the cell's top left
// and which is clipped to the cell, with the cell's size in pixels.
struct CellGraphics {
    QPainter& painter;
    int32_t width;
    int32_t height;
};

// A list box with a heading that paints every other row (0, 2, 4 …, while not
// selected) in a light colour with a thin grey line under it, remembers the cell
// that was clicked last and reports every double-click. The owner reaches the
// list's events by overriding the hooks below; each is optional, and an answer
// that the owner does not give counts as false (black for ColorForCell).
// Rows, cells, selection, row tags and headings are the tree widget's own.
class TuvelinAlternatingList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TuvelinAlternatingList(QWidget* parent = nullptr);

    // The first selected row, -1 when no row is selected.
    int32_t listIndex() const;

protected:
    // The owner's events. Rows and columns count from 0.
    virtual bool CellBackgroundPaint(CellGraphics& g, int32_t row, int32_t column);
    virtual bool CellClick(int32_t row, int32_t column, int32_t x, int32_t y);
    virtual void CellDoubleClick(int32_t row, int32_t column);
    // x, y: where the cell's text starts, its left edge and its baseline.
    virtual bool CellTextPaint(CellGraphics& g, int32_t row, int32_t column, int32_t x, int32_t y);
    // The fill of a painted row; black means "no colour of the owner's".
    virtual QColor ColorForCell(int32_t row, int32_t column);
    virtual void DoubleClick();
    virtual void Open();

    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    QColor alternateColor{0, 0, 0};
    bool alternateRows = false;
    bool displayColumnSeparator = false;
    int32_t lastClickedColumn = 0;
    int32_t lastClickedRow = 0;

private:
    class CellDelegate;
    friend class CellDelegate;

    bool Event_CellBackgroundPaint(CellGraphics& g, int32_t row, int32_t column);
    bool Event_CellClick(int32_t row, int32_t column, int32_t x, int32_t y);
    bool Event_CellTextPaint(CellGraphics& g, int32_t row, int32_t column, int32_t x, int32_t y);
    void Event_DoubleClick();
    void Event_Open();

    bool m_opened = false;
};
