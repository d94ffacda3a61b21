/*
 * Tests controlstate, which writes widget state into a plist dictionary and reads it back. Each
 * test gets a fresh plist file in its own temporary directory and works on its root dict; failures
 * surface through doc.error and doc.errorMessage. Lists, tables and popups are keyed by object
 * name, a dot and the controlIndex property, while simple controls use the bare object name. Get
 * calls on a missing key first store the widget's current state. Append calls require an array and
 * report "root is not an array" otherwise.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "controls/control_state.h"
#include "plist/plist.h"

namespace {

// Reading display text through the model lets one helper serve list widgets and tables alike; the
// column selects which cell is read.
QStringList rowsOf(const QAbstractItemView& view, int column = 0) {
    QStringList rows;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        rows << view.model()->index(r, column).data().toString();
    return rows;
}

// Returns -1 unless exactly one row is selected, so no selection and a multiple selection both
// fail the comparisons.
int selectedRow(const QAbstractItemView& view) {
    const auto rows = view.selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

class ControlState : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before its path is used here.
    plist doc{dir.filePath("state.plist")};
    plistDict& root = *doc.root;
    // An empty string when there is no error, so tests can compare expected error text directly.
    QString message() const { return doc.error ? doc.errorMessage : QString(); }
};

TEST_F(ControlState, WindowsKeepTitlePositionAndSize) {
    QWidget window;
    window.setWindowTitle("T");
    window.setGeometry(100, 80, 600, 401);
    controlstate::SetWindow(root, "W", window);
    auto entry = root.child("W");
    EXPECT_EQ(entry->GetString("windowName"), "T");
    auto position = entry->child("WindowPos");
    // Concatenating the first four keys checks they are stored in the order left, top, width,
    // height.
    EXPECT_EQ(position->types.keyAt(0) + position->types.keyAt(1) + position->types.keyAt(2) +
                  position->types.keyAt(3),
              "lefttopwidthheight");
    EXPECT_EQ(position->GetInteger("height"), 401);

    QWidget other;
    controlstate::GetWindow(root, "W", other);
    EXPECT_EQ(other.windowTitle(), "T");
    EXPECT_EQ(other.geometry(), QRect(100, 80, 600, 401));

    // A missing key stores the window's state and leaves it as it is.
    other.setGeometry(5, 6, 70, 80);
    // With no "New" entry, the window's geometry is written and left unchanged.
    controlstate::GetWindow(root, "New", other);
    EXPECT_EQ(other.geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(root.child("New")->child("WindowPos")->GetInteger("left"), 5);

    // Appending to the dict root fails. Appending to an array adds one entry per call, so index 1
    // holds the second window.
    controlstate::AppendWindow(root, window);
    EXPECT_EQ(message(), "root is not an array");
    root.AddArray("windows");
    controlstate::AppendWindow(*root.child("windows"), window);
    controlstate::AppendWindow(*root.child("windows"), other);
    EXPECT_EQ(root.child("windows")->index(1)->child("WindowPos")->GetInteger("width"), 70);
}

TEST_F(ControlState, OneColumnListBoxesComeBackWithTheirSelection) {
    QListWidget list;
    list.setObjectName("L");
    list.setProperty("controlIndex", 3);
    list.addItems({"a", "b", "c"});
    list.setCurrentRow(1);
    // Stored under "L.3": default holds the selected row's text and elements holds every row's
    // text.
    controlstate::SetListbox(root, list);
    auto entry = root.child("L.3");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetString("default"), "b");
    QStringList elements;
    root.child("L.3")->GetList("elements", elements, 0);
    EXPECT_EQ(elements, (QStringList{"a", "b", "c"}));

    QListWidget empty;
    empty.setObjectName("L");
    empty.setProperty("controlIndex", 3);
    // Passing true restores the selection along with the rows.
    controlstate::GetListbox(root, empty, true);
    EXPECT_EQ(rowsOf(empty), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(selectedRow(empty), 1);

    // Stored rows follow the rows a list holds; the selection is the stored row.
    QListWidget holding;
    holding.setObjectName("L");
    holding.setProperty("controlIndex", 3);
    holding.addItems({"p", "q"});
    controlstate::GetListbox(root, holding, true);
    EXPECT_EQ(rowsOf(holding), (QStringList{"p", "q", "a", "b", "c"}));
    // "b" now sits at row 3, after the two rows the list already held.
    EXPECT_EQ(selectedRow(holding), 3);

    // Without a stored state the rows are stored and then added again.
    QListWidget fresh;
    fresh.setObjectName("Other");
    fresh.addItems({"p", "q"});
    controlstate::GetListbox(root, fresh, false);
    // Without stored state, the two rows are written and then read back, so they appear twice.
    // Without a controlIndex property, the key still takes a numeric suffix.
    EXPECT_EQ(rowsOf(fresh), (QStringList{"p", "q", "p", "q"}));
    EXPECT_TRUE(root.Exists("Other.-2147483648"));
}

TEST_F(ControlState, SeveralColumnsAreStoredCellByCell) {
    QTableWidget table(2, 2);
    table.setObjectName("T");
    table.setItem(0, 0, new QTableWidgetItem("x"));
    table.setItem(0, 1, new QTableWidgetItem("1"));
    table.setItem(1, 0, new QTableWidgetItem("y"));
    table.setItem(1, 1, new QTableWidgetItem("2"));
    table.selectRow(0);
    controlstate::SetListbox(root, table);
    // Each stored row is an array of cells keyed by column number, so "1" in row 1 is cell (1, 1).
    auto elements = root.child(controlstate::controlKey(table))->child("elements");
    ASSERT_TRUE(elements->index(1)->isArray);
    EXPECT_EQ(elements->index(1)->GetString("1"), "2");

    QTableWidget restored(1, 2);
    restored.setObjectName("T");
    restored.setItem(0, 0, new QTableWidgetItem("kept"));
    controlstate::GetListbox(root, restored, true);
    EXPECT_EQ(rowsOf(restored), (QStringList{"kept", "x", "y"}));
    // The kept row has no second cell and reads as empty.
    EXPECT_EQ(rowsOf(restored, 1), (QStringList{"", "1", "2"}));
    // The stored selection of row 0 lands on row 1, below the one kept row.
    EXPECT_EQ(selectedRow(restored), 1);
}

// A stored state whose rows are not numbered 0, 1, 2 (as a file may hold it):
// reading a number that is missing would add it, and the rows would never end.
TEST_F(ControlState, RowsThatAreNotANumberedArrayEnd) {
    auto entry = root.child("P.2");
    entry->SetString("default", "a");
    // elements here is a dict with a non-numbered key, so neither the popup nor the list gains
    // rows.
    entry->child("elements")->SetString("x", "a");
    QComboBox popup;
    popup.setObjectName("P");
    popup.setProperty("controlIndex", 2);
    controlstate::GetPopup(root, popup, true);
    EXPECT_EQ(popup.count(), 0);
    QListWidget list;
    list.setObjectName("P");
    list.setProperty("controlIndex", 2);
    controlstate::GetListbox(root, list, true);
    EXPECT_EQ(list.count(), 0);

    // An array with a number missing gives the rows before the gap.
    entry->Remove("elements");
    entry->AddArray("elements");
    auto elements = entry->child("elements");
    elements->AppendString("a");
    // Key "5" leaves indices 1 to 4 missing, so only "a" is read.
    elements->SetString("5", "z");
    controlstate::GetPopup(root, popup, true);
    EXPECT_EQ(popup.count(), 1);

    // Rows of cells: a dict gives an empty row, an array its cells up to a gap.
    entry->Remove("elements");
    entry->AddArray("elements");
    elements = entry->child("elements");
    elements->AppendDict();
    elements->index(0)->SetString("x", "1");
    elements->AppendArray();
    elements->index(1)->AppendString("c0");
    // Row 1's cells stop at the gap before "7", so "c7" is dropped and column 1 stays empty.
    elements->index(1)->SetString("7", "c7");
    QTableWidget table(0, 2);
    table.setObjectName("P");
    table.setProperty("controlIndex", 2);
    controlstate::GetListbox(root, table, true);
    EXPECT_EQ(rowsOf(table), (QStringList{"", "c0"}));
    EXPECT_EQ(rowsOf(table, 1), (QStringList{"", ""}));
}

TEST_F(ControlState, PopupsRebuildTheirRows) {
    QComboBox popup;
    popup.setObjectName("P");
    popup.setProperty("controlIndex", 2);
    popup.addItems({"one", "two", "three"});
    popup.setCurrentIndex(2);
    controlstate::SetPopup(root, popup);
    ASSERT_TRUE(root.Exists("P.2"));

    for (const bool select : {true, false}) {
        QComboBox restored;
        restored.setObjectName("P");
        restored.setProperty("controlIndex", 2);
        controlstate::GetPopup(root, restored, select);
        EXPECT_EQ(restored.count(), 3);
        EXPECT_EQ(restored.itemText(1), "two");
        // Passing false restores the rows but selects nothing.
        EXPECT_EQ(restored.currentIndex(), select ? 2 : -1);
    }

    controlstate::AppendPopup(root, popup);
    EXPECT_EQ(message(), "root is not an array");
    root.AddArray("arr");
    controlstate::AppendPopup(*root.child("arr"), popup);
    // Appending to an array stores the popup under its usual "P.2" key.
    EXPECT_TRUE(root.child("arr")->Exists("P.2"));
}

TEST_F(ControlState, SimpleControlsUseTheirBareName) {
    QCheckBox check;
    check.setObjectName("chk");
    check.setChecked(true);
    QLineEdit field;
    field.setObjectName("txt");
    field.setText("hej");
    QLabel label;
    label.setObjectName("lbl");
    label.setText("Etikett");
    controlstate::SetCheckbox(root, check);
    controlstate::SetEditField(root, field);
    controlstate::SetStaticText(root, label);

    check.setChecked(false);
    field.clear();
    label.clear();
    controlstate::GetCheckbox(root, check);
    controlstate::GetEditField(root, field);
    controlstate::GetStaticText(root, label);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(field.text(), "hej");
    EXPECT_EQ(label.text(), "Etikett");

    QWidget group;
    QRadioButton first("1", &group), second("2", &group);
    first.setObjectName("rb");
    second.setObjectName("rb");
    first.setChecked(true);
    controlstate::SetRadio(root, first);
    controlstate::SetRadio(root, second);
    // Both radios share the key "rb", so the unchecked second one overwrites the first.
    EXPECT_EQ(root.GetValue("rb"), "false");

    // A string already under "flag" makes SetCheckbox report a type mismatch. Reading it back then
    // leaves the box unchecked.
    root.SetString("flag", "text");
    QCheckBox flag;
    flag.setObjectName("flag");
    flag.setChecked(true);
    controlstate::SetCheckbox(root, flag);
    EXPECT_EQ(message(), "Type Mismatch: flag is a string");
    controlstate::GetCheckbox(root, flag);
    EXPECT_FALSE(flag.isChecked());
}

} // namespace
