/*
 * Tests DataPopUp, a combo box with a Change signal, an Updating flag that mutes it, and a Celltag
 * list of tags kept apart from its rows. Untagged rows add no tag and separators add "-", so a
 * tag's position, not its row's text, gives the row it selects. Lookups by text stay silent, while
 * lookups by tag raise Change. clear() keeps the tags; DeleteAllDataRows empties both rows and
 * tags.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "controls/data_popup.h"

namespace {

struct EditorTypePopup : ::testing::Test {
    EditorTypePopup() {
        popup.addItem("QuarkXPress 8.xx");
        popup.addItem("Indesign 6.xx");
    }
    DataPopUp popup;
    // The spy is built before the constructor body adds rows, so it would catch any Change those
    // additions raised.
    QSignalSpy changes{&popup, &DataPopUp::Change};
};

TEST_F(EditorTypePopup, AddedRowsSelectNothingAndRaiseNoChange) {
    // Unlike a plain QComboBox, adding rows to an empty popup selects nothing.
    EXPECT_EQ(popup.currentIndex(), -1);
    popup.setCurrentIndex(1);
    EXPECT_EQ(changes.count(), 1);

    // A row added before the selected one moves the selection along, silently.
    popup.insertItem(0, "Annan");
    popup.addDataRow("Sist", 3);
    // Inserting at 0 moves the selection from row 1 to row 2 without a Change, and appending at
    // the end leaves it alone.
    EXPECT_EQ(popup.currentIndex(), 2);
    EXPECT_EQ(popup.currentText(), "Indesign 6.xx");
    EXPECT_EQ(changes.count(), 1);

    DataPopUp empty;
    QSignalSpy emptyChanges(&empty, &DataPopUp::Change);
    empty.addSeparator();
    empty.addDataRow("A", 1);
    empty.addItems({"B", "C"});
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_EQ(emptyChanges.count(), 0);
}

TEST_F(EditorTypePopup, ValueIsMatchedIgnoringCaseWithoutChange) {
    // Text matching ignores case and raises no Change.
    popup.SetListindexIfValueExists("indesign 6.xx", false);
    EXPECT_EQ(popup.currentIndex(), 1);

    popup.SetListindexIfValueExists("FreeHand", false);
    EXPECT_EQ(popup.currentIndex(), 1);

    // With no match and true, the selection falls back to the default of 0.
    popup.SetListindexIfValueExists("FreeHand", true);
    EXPECT_EQ(popup.currentIndex(), 0);

    popup.SetDefaultValue(-1);
    popup.SetListindexIfValueExists("FreeHand", true);
    // A fallback of -1 leaves nothing selected.
    EXPECT_EQ(popup.currentIndex(), -1);

    popup.addItem("quarkxpress 8.xx");
    popup.SetListindexIfValueExists("QUARKXPRESS 8.XX", false);
    // With two rows matching regardless of case, the first match, row 0, wins.
    EXPECT_EQ(popup.currentIndex(), 0);

    EXPECT_EQ(changes.count(), 0);
}

TEST_F(EditorTypePopup, SilentSelectionsLeaveUpdatingOff) {
    popup.Updating = true;
    popup.SetDefaultValue(1);
    // These silent selections leave Updating false, not as they found it.
    EXPECT_FALSE(popup.Updating);
    popup.Updating = true;
    popup.SetListindexIfValueExists("QuarkXPress 8.xx", false);
    EXPECT_FALSE(popup.Updating);
    EXPECT_EQ(popup.currentIndex(), 0);

    // Outside the rows: ignored.
    popup.SetDefaultValue(5);
    // Defaults outside the rows leave the current row at 0.
    popup.SetDefaultValue(-2);
    EXPECT_EQ(popup.currentIndex(), 0);
    EXPECT_EQ(changes.count(), 0);

    // Only Updating silences the selection.
    popup.Updating = true;
    popup.setCurrentIndex(1);
    EXPECT_EQ(changes.count(), 0);
    popup.Updating = false;
    popup.setCurrentIndex(0);
    EXPECT_EQ(changes.count(), 1);
}

TEST(DataPopUp, TagsFollowTaggedRowsAndSeparators) {
    DataPopUp popup;
    QSignalSpy changes(&popup, &DataPopUp::Change);
    popup.addDataRow("A", 5);
    popup.addSeparator();
    popup.addDataRow("B", 7);
    EXPECT_EQ(popup.count(), 3);
    // The separator takes the tag "-", so tags stay level with rows here.
    EXPECT_EQ(popup.Celltag, (QList<QVariant>{5, "-", 7}));

    // With nothing selected, both tag readers give an invalid value.
    EXPECT_FALSE(popup.Tag().isValid());
    EXPECT_FALSE(popup.CurrentCelltag().isValid());

    popup.SetListindexIfTagExists(7);
    EXPECT_EQ(popup.currentIndex(), 2);
    EXPECT_EQ(popup.Tag(), QVariant(7));
    EXPECT_EQ(popup.CurrentCelltag(), QVariant(7));
    // Selecting by tag raises Change, unlike selecting by text.
    EXPECT_EQ(changes.count(), 1);

    // The separator's "-" is no number, not even 0; a missing tag finds nothing.
    popup.SetListindexIfTagExists(0);
    popup.SetListindexIfTagExists(6);
    EXPECT_EQ(popup.currentIndex(), 2);
    EXPECT_EQ(changes.count(), 1);

    popup.SetListindexIfTagExists(5);
    EXPECT_EQ(popup.currentIndex(), 0);
    EXPECT_EQ(changes.count(), 2);
}

TEST(DataPopUp, UntaggedRowsShiftTheTagsAndAnswerNoValue) {
    DataPopUp popup;
    popup.addItem("Otaggad");
    popup.addDataRow("B", 7);
    // Row 0 has no tag, so 7 sits at position 0 while its row is row 1.
    EXPECT_EQ(popup.Celltag, (QList<QVariant>{7}));

    popup.SetListindexIfTagExists(7);
    // Tag 7 selects row 0, the position of the tag rather than row "B".
    EXPECT_EQ(popup.currentIndex(), 0);

    popup.setCurrentIndex(1);
    // Row 1 lies beyond the tag list, so it has no tag to report.
    EXPECT_FALSE(popup.Tag().isValid());
    EXPECT_FALSE(popup.CurrentCelltag().isValid());

    // A tag whose row was removed behind the popup's back selects nothing.
    popup.Celltag = {1, 2, 3, "4"};
    popup.SetListindexIfTagExists(4);
    EXPECT_EQ(popup.currentIndex(), 1);
    popup.Celltag = {1, " 4 "};
    popup.SetListindexIfTagExists(4);
    EXPECT_EQ(popup.currentIndex(), 1);
    popup.SetDefaultValue(0);
    popup.SetListindexIfTagExists(4);
    EXPECT_EQ(popup.currentIndex(), 1);
}

TEST(DataPopUp, DeletingRowsKeepsOrClearsTheTags) {
    DataPopUp popup;
    popup.addDataRow("A", 1);
    popup.addDataRow("B", 2);
    popup.clear();
    EXPECT_EQ(popup.count(), 0);
    // clear() removes the rows but leaves both tags in place.
    EXPECT_EQ(popup.Celltag.size(), 2);

    popup.addDataRow("C", 3);
    popup.DeleteAllDataRows();
    EXPECT_EQ(popup.count(), 0);
    EXPECT_TRUE(popup.Celltag.isEmpty());
    EXPECT_FALSE(popup.CurrentCelltag().isValid());
}

TEST(DataPopUp, LoadDataFromArraySortsTheCallersListAndAddsUntaggedRows) {
    DataPopUp popup;
    QSignalSpy changes(&popup, &DataPopUp::Change);
    popup.addDataRow("x", 9);
    QStringList texts{"b", "A", "c"};
    popup.LoadDataFromArray(texts, false);
    // The caller's list is sorted in place.
    EXPECT_EQ(texts, (QStringList{"A", "b", "c"}));
    QStringList rows;
    for (int i = 0; i < popup.count(); ++i)
        rows << popup.itemText(i);
    // Passing false appends the sorted texts as untagged rows after the existing ones.
    EXPECT_EQ(rows, (QStringList{"x", "A", "b", "c"}));
    EXPECT_EQ(popup.Celltag, (QList<QVariant>{9}));
    EXPECT_EQ(popup.currentIndex(), -1);

    popup.LoadDataFromArray(texts, true);
    // Passing true replaces the rows and clears the tags, raising no Change.
    EXPECT_EQ(popup.count(), 3);
    EXPECT_TRUE(popup.Celltag.isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
