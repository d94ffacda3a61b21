/*
 * Tests TuvelinAlternatingList through a subclass that logs each hook the list calls and can
 * choose what ColorForCell and CellClick answer. Every test builds a five-row, two-column list and
 * shows it, which records "Open". Painting tests grab the viewport as an image and sample one
 * pixel inside each row and one on its bottom edge. They compare those pixels with kAlternate,
 * kLine and the palette's Base colour. Click tests drive the viewport with QTest mouse events,
 * then check the logged events, lastClickedRow and lastClickedColumn, and listIndex.
 */
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/alternating_list.h"

namespace {

// Fill expected on even, unselected rows when the owner answers black.
const QRgb kAlternate = qRgb(0xED, 0xF3, 0xFE);
// Colour expected on the bottom pixel line of those same even, unselected rows.
const QRgb kLine = qRgb(0xEE, 0xEE, 0xEE);

// An owner that records its events and may answer ColorForCell and CellClick.
class RecordingList : public TuvelinAlternatingList {
public:
    // Five rows give even rows 0, 2 and 4 and odd rows 1 and 3. At 300 px high, empty viewport is
    // left below the last row, and the double-click test needs that space.
    RecordingList() {
        setColumnCount(2);
        setHeaderLabels({"Annons", "Bredd"});
        for (int row = 0; row < 5; ++row)
            addTopLevelItem(new QTreeWidgetItem({"a", "b"}));
        resize(300, 300);
    }

    // Black is the default answer, and the painting tests show the list then falls back to
    // kAlternate.
    QColor ownerColor{0, 0, 0};
    // While false, the list handles the click itself and moves its selection.
    bool answerClick = false;
    QStringList events;
    // Collects every row passed to ColorForCell, so a test can see which rows were queried
    // whatever they paint.
    QList<int32_t> rowsAskedForColor;
    using TuvelinAlternatingList::lastClickedColumn;
    using TuvelinAlternatingList::lastClickedRow;

    // The pixel in the middle of a row's right half, and on its bottom line.
    QRgb fill(const QImage& image, int row) const {
        const QRect rect = visualItemRect(topLevelItem(row));
        return image.pixel(rect.right() - 10, rect.center().y());
    }
    QRgb line(const QImage& image, int row) const {
        const QRect rect = visualItemRect(topLevelItem(row));
        return image.pixel(rect.right() - 10, rect.bottom());
    }
    // Rendering through grab() lets a test read the colours the list painted without sampling the
    // screen.
    QImage paint() { return viewport()->grab().toImage(); }
    QPoint cellPoint(int row, int column) const {
        // Clicking the centre of the cell's visual rectangle makes the press land on that row and
        // column.
        return visualRect(indexFromItem(topLevelItem(row), column)).center();
    }

protected:
    // The same colour is returned for every row, and the column is ignored.
    QColor ColorForCell(int32_t row, int32_t) override {
        rowsAskedForColor << row;
        return ownerColor;
    }
    // Returning true tells the list the owner took the click; the click test shows the list then
    // leaves its selection alone.
    bool CellClick(int32_t row, int32_t column, int32_t, int32_t) override {
        events << QString("CellClick %1 %2").arg(row).arg(column);
        return answerClick;
    }
    void CellDoubleClick(int32_t row, int32_t column) override {
        events << QString("CellDoubleClick %1 %2").arg(row).arg(column);
    }
    void DoubleClick() override { events << "DoubleClick"; }
    void Open() override { events << "Open"; }
};

// Rows 0 and 2 get both the fill and the line, while row 1 keeps Base for both. Selecting rows 0
// and 1 gives them the same paint with neither colour, and row 2 keeps its colours. Clearing the
// selection brings them back.
TEST(TuvelinAlternatingList, EvenUnselectedRowsArePaintedAndUnderlined) {
    RecordingList list;
    // Extended selection lets rows 0 and 1 be selected together below.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.show();
    EXPECT_EQ(list.events, QStringList{"Open"});

    QImage image = list.paint();
    const QRgb base = list.palette().color(QPalette::Base).rgb();
    EXPECT_EQ(list.fill(image, 0), kAlternate);
    EXPECT_EQ(list.line(image, 0), kLine);
    EXPECT_EQ(list.fill(image, 1), base);
    EXPECT_EQ(list.line(image, 1), base);
    EXPECT_EQ(list.fill(image, 2), kAlternate);
    EXPECT_EQ(list.line(image, 2), kLine);

    // Selected rows, even or odd, are the framework's to paint.
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    image = list.paint();
    EXPECT_NE(list.fill(image, 0), kAlternate);
    // The two selected rows share a fill, even though row 0 is even and row 1 is odd.
    EXPECT_EQ(list.fill(image, 0), list.fill(image, 1));
    EXPECT_NE(list.line(image, 0), kLine);
    EXPECT_EQ(list.fill(image, 2), kAlternate);

    list.clearSelection();
    image = list.paint();
    EXPECT_EQ(list.fill(image, 0), kAlternate);
    EXPECT_EQ(list.line(image, 0), kLine);
}

// A black answer keeps kAlternate, and any other answer replaces the fill exactly. The bottom line
// stays kLine, and odd row 1 stays Base, in both cases.
TEST(TuvelinAlternatingList, OwnerColourFillsThePaintedRowsUnlessBlack) {
    const std::pair<QColor, QRgb> cases[] = {
        {QColor(0, 0, 0), kAlternate},
        {QColor(200, 10, 10), qRgb(200, 10, 10)},
    };
    // A fresh list per case keeps rowsAskedForColor and the painted image apart between cases.
    for (const auto& [answer, expected] : cases) {
        RecordingList list;
        list.ownerColor = answer;
        list.show();
        const QImage image = list.paint();
        EXPECT_EQ(list.fill(image, 0), expected);
        EXPECT_EQ(list.line(image, 0), kLine);
        EXPECT_EQ(list.fill(image, 1), list.palette().color(QPalette::Base).rgb());
        // Row 4, the last even row, shows the rule holds beyond the first row.
        EXPECT_EQ(list.fill(image, 4), expected);
        // Odd rows are asked too.
        EXPECT_TRUE(list.rowsAskedForColor.contains(1));
        EXPECT_TRUE(list.rowsAskedForColor.contains(3));
    }
}

TEST(TuvelinAlternatingList, PressesRecordTheLastClickedCell) {
    RecordingList list;
    list.show();
    // Before any press, both recorded indices start at 0.
    EXPECT_EQ(list.lastClickedRow, 0);
    EXPECT_EQ(list.lastClickedColumn, 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellPoint(3, 1));
    EXPECT_EQ(list.lastClickedRow, 3);
    EXPECT_EQ(list.lastClickedColumn, 1);
    // When the owner declines the click, the list selects the clicked row.
    EXPECT_EQ(list.listIndex(), 3);

    // An owner that takes the click itself still gets the cell recorded; the
    // list box does not select.
    list.answerClick = true;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellPoint(2, 0));
    EXPECT_EQ(list.lastClickedRow, 2);
    EXPECT_EQ(list.lastClickedColumn, 0);
    // The owner took this click, so the selection stays on row 3.
    EXPECT_EQ(list.listIndex(), 3);
    // "Open" comes from show(), then one CellClick per press in order.
    EXPECT_EQ(list.events, (QStringList{"Open", "CellClick 3 1", "CellClick 2 0"}));

    // Deleting the rows keeps the last cell.
    list.clear();
    // clear() removes the items but not the recorded row.
    EXPECT_EQ(list.lastClickedRow, 2);
}

TEST(TuvelinAlternatingList, EveryDoubleClickIsReportedAndOnARowWithItsCell) {
    RecordingList list;
    list.show();
    // Five pixels above the viewport's bottom lies below every row. The ASSERT stops the test if a
    // row ever covers that point.
    const QPoint emptyArea(20, list.viewport()->height() - 5);
    ASSERT_FALSE(list.indexAt(emptyArea).isValid());

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, emptyArea);
    // Filtering on "Double" ignores any CellClick the clicks raise. On empty space with nothing
    // selected, only DoubleClick is reported.
    EXPECT_EQ(list.events.filter("Double"), QStringList{"DoubleClick"});

    list.events.clear();
    // The single click first records cell (1, 1) as the last clicked cell.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellPoint(1, 1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.cellPoint(1, 1));
    // On a row, CellDoubleClick with the clicked cell comes before DoubleClick.
    EXPECT_EQ(list.events.filter("Double"), (QStringList{"CellDoubleClick 1 1", "DoubleClick"}));

    // A row selected from the keyboard reports the cell of the last click.
    list.events.clear();
    // Changing the current row without a click leaves the recorded cell at (1, 1).
    list.setCurrentItem(list.topLevelItem(4));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, emptyArea);
    ASSERT_EQ(list.listIndex(), 4);
    // This double-click lands on empty space, yet CellDoubleClick is reported. So it follows the
    // selected row, not the pointer position.
    EXPECT_EQ(list.events.filter("Double"), (QStringList{"CellDoubleClick 1 1", "DoubleClick"}));
}

} // namespace
