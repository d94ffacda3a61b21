/*
 * Tests zvAdObjectSet against the database of the StoredModelTest fixture: saving new and existing
 * sets, reading them back by id or from a cursor row, width lists, copying, deleting, failed or
 * cancelled saves, and listing post-processing folders. fullSet and textBox build a set with a
 * value in every stored field. expectSameSet compares two sets field by field, and fontsOfSet
 * reads a set's object rows in id order, so tests can check which boxes were stored and in what
 * order. Tests start from empty tables, as their counts show. Errors are checked through the
 * dialogs recorder: each failure is expected to show exactly one message.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "model/ad_object.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "stored_model_fixture.h"
#include "support/locale_scope.h"

namespace {

// Builds a text box told apart from its siblings by its font, which also goes into the text. The
// text holds a newline, a quote and non-ASCII letters, so storage encoding is exercised. Leading
// is derived from the size (9 gives 11.5), and the background C piece is -1.
std::shared_ptr<zvAdObjectTextData> textBox(const QString& font, const QString& x, double size) {
    auto box = std::make_shared<zvAdObjectTextData>();
    box->setTextFont(font);
    box->setX(x);
    box->setTextSize(size);
    box->setText("Text i " + font + "\n'åäö'");
    box->leading = size + 2.5;
    box->insetLeft = 2.5;
    box->setBackgroundColorC(-1);
    return box;
}

// A set with a value in every stored field and three text boxes.
std::unique_ptr<zvAdObjectSet> fullSet() {
    // Widths include a fraction (45.5) so the thousandths storage shows, the path has spaces and
    // non-ASCII, and createDocument is false so a stored zero is checked too.
    auto set = std::make_unique<zvAdObjectSet>();
    set->name = "Annons 'Vår'";
    set->adWidths = {90, 45.5};
    set->folderMask = "<N>_<H#>";
    set->nameMask = "<N>-<W#>-<H#>001";
    set->maxHeight = 120;
    set->minHeight = 30;
    set->stepInterval = 5;
    set->unitType = 1;
    set->path = "/Volumes/Annonser/Vår kampanj/";
    set->templatePath = "/Mallar/mall ä.qxt";
    set->proscriptInFolder = "/Hot/In";
    set->proscriptOutFolder = "/Hot/Ut";
    set->createAd = true;
    set->createDocument = false;
    set->usefolders = true;
    set->converter = 2;
    set->converterFileEnding = ".pdf";
    set->removeFileEnding = true;
    set->editorType = "QuarkXPress 8.xx";
    // The fonts and X values ("2011", "050", "12.500", "10%") look numeric or keep leading and
    // trailing zeros; they read back equal only if the columns keep them as text.
    set->appendTextObject(textBox("Helvetica", "12.500", 9));
    set->appendTextObject(textBox("Times", "050", 12.5));
    set->appendTextObject(textBox("2011", "10%", 7.25));
    return set;
}

// Compares every stored set field, but only the box fields textBox sets. The ASSERTs return from
// this helper alone: unequal counts skip the box loop, and the first pair that is not two text
// boxes stops it, naming the index.
void expectSameSet(const zvAdObjectSet& a, const zvAdObjectSet& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.adWidths, b.adWidths);
    EXPECT_EQ(a.folderMask, b.folderMask);
    EXPECT_EQ(a.nameMask, b.nameMask);
    EXPECT_EQ(a.maxHeight, b.maxHeight);
    EXPECT_EQ(a.minHeight, b.minHeight);
    EXPECT_EQ(a.stepInterval, b.stepInterval);
    EXPECT_EQ(a.unitType, b.unitType);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.templatePath, b.templatePath);
    EXPECT_EQ(a.proscriptInFolder, b.proscriptInFolder);
    EXPECT_EQ(a.proscriptOutFolder, b.proscriptOutFolder);
    EXPECT_EQ(a.createAd, b.createAd);
    EXPECT_EQ(a.createDocument, b.createDocument);
    EXPECT_EQ(a.usefolders, b.usefolders);
    EXPECT_EQ(a.converter, b.converter);
    EXPECT_EQ(a.converterFileEnding, b.converterFileEnding);
    EXPECT_EQ(a.removeFileEnding, b.removeFileEnding);
    EXPECT_EQ(a.editorType, b.editorType);
    ASSERT_EQ(a.getAdObjectCount(), b.getAdObjectCount());
    for (int32_t i = 0; i < a.getAdObjectCount(); ++i) {
        auto boxA = std::dynamic_pointer_cast<zvAdObjectTextData>(a.getAdObject(i));
        auto boxB = std::dynamic_pointer_cast<zvAdObjectTextData>(b.getAdObject(i));
        ASSERT_TRUE(boxA && boxB) << i;
        EXPECT_EQ(boxA->textFont(), boxB->textFont());
        EXPECT_EQ(boxA->X(), boxB->X());
        EXPECT_EQ(boxA->textSize(), boxB->textSize());
        EXPECT_EQ(boxA->text(), boxB->text());
        EXPECT_EQ(boxA->leading, boxB->leading);
        EXPECT_EQ(boxA->insetLeft, boxB->insetLeft);
        EXPECT_EQ(boxA->backgroundColorC(), boxB->backgroundColorC());
    }
}

// Object rows come back in id order, which is their insertion order, so the list shows the order
// boxes were saved in. A failed query yields an empty list.
QStringList fontsOfSet(int32_t setId) {
    auto rows = Db::sqlSelect("SELECT text_font FROM ad_objects WHERE ad_object_set_id = ? "
                              "ORDER BY id",
                              {setId});
    QStringList fonts;
    for (; rows && !rows->eof(); rows->moveNext())
        fonts << rows->field("text_font")->stringValue();
    return fonts;
}

// Runs under both a point and a decimal-comma locale to show that stored numbers do not depend on
// the locale.
class AdSetRoundTripTest : public StoredModelTest, public ::testing::WithParamInterface<QLocale> {};

TEST_P(AdSetRoundTripTest, SavedSetReadsBackWithItsBoxes) {
    LocaleScope locale(GetParam());
    auto set = fullSet();
    // A new save gives the set an id and gives each box both its own id and the set's id.
    ASSERT_TRUE(set->saveNew());
    const int32_t id = set->getId();
    ASSERT_NE(id, 0);
    for (const auto& object : set->adObjects) {
        EXPECT_NE(object->getId(), 0);
        EXPECT_EQ(object->getAdSetId(), id);
    }

    // Reads one column of this set's row; the column name is spliced into the SQL and the id is
    // bound.
    auto stored = [&](const char* column) {
        return value(QStringLiteral("SELECT %1 FROM ad_object_sets WHERE id = ?").arg(column),
                     {id});
    };
    // Each width is stored as whole thousandths followed by ';' and has no decimal separator: 90
    // gives 90000 and 45.5 gives 45500, in either locale.
    EXPECT_EQ(stored("ad_widths").toString(), "90000;45500;");
    EXPECT_EQ(stored("name").toString(), "Annons 'Vår'");
    // The name is stored as it stands, quote included, while the path goes through misc::encode.
    EXPECT_EQ(stored("path").toString(), misc::encode(set->path));
    EXPECT_EQ(stored("max_height").toInt(), 120);
    EXPECT_EQ(stored("create_document").toInt(), 0);
    EXPECT_EQ(fontsOfSet(id), (QStringList{"Helvetica", "Times", "2011"}));

    // Loading by id fills every field and every box but leaves editor and FileTransporter null.
    zvAdObjectSet loaded(id);
    EXPECT_EQ(loaded.getId(), id);
    expectSameSet(loaded, *set);
    EXPECT_EQ(loaded.editor, nullptr);
    EXPECT_EQ(loaded.FileTransporter, nullptr);

    // A second save updates the rows instead of inserting others.
    loaded.name = "Ändrad";
    loaded.adWidths = {210, 100};
    auto first = std::dynamic_pointer_cast<zvAdObjectTextData>(loaded.getAdObject(0));
    first->setTextSize(11.5);
    auto added = textBox("Nytt", "1", 8);
    // The new box already carries the set id and has no id of its own, so the save inserts it as a
    // fourth row while the three loaded boxes are updated: four object rows and still one set row.
    added->setAdSetId(id);
    loaded.appendTextObject(added);
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(count("ad_object_sets"), 1);
    EXPECT_EQ(count("ad_objects"), 4);
    EXPECT_EQ(stored("ad_widths").toString(), "210000;100000;");

    zvAdObjectSet again(id);
    expectSameSet(again, loaded);
    // Neither saving nor loading reported anything during the whole round trip.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Locales, AdSetRoundTripTest,
                         ::testing::Values(kPointLocale, kSwedishLocale), localeName);

class AdSetTest : public StoredModelTest {
protected:
    // Inserts a set row with only a name and a widths text, all other columns at their defaults,
    // and returns the new row id.
    int32_t insertSet(const QString& widths) {
        exec("INSERT INTO ad_object_sets (name, ad_widths) VALUES ('Rad', ?)", {widths});
        return Db::lastRowId();
    }
};

TEST_F(AdSetTest, WidthsTextIsReadInItsOwnOrder) {
    // Widths are read in stored order, never sorted. Empty pieces are skipped, so ";;90000;" gives
    // {90}, and empty text gives an empty list.
    const std::pair<const char*, QList<double>> cases[] = {
        {"90000;45500;", {90.0, 45.5}},
        {"", {}},
        {";;90000;", {90.0}},
        {"210000;100000;90000;", {210.0, 100.0, 90.0}}};
    for (const auto& [text, widths] : cases) {
        zvAdObjectSet set(insertSet(text));
        EXPECT_EQ(set.adWidths, widths) << text;
    }
}

TEST_F(AdSetTest, WidthsAreStoredAsRoundedThousandths) {
    zvAdObjectSet set;
    // 32.3 is rounded, not truncated, to 32300 despite its binary form. 0.0004999 is 0.4999
    // thousandths, which rounds to 0 and is still written as "0;".
    set.adWidths = {45.5, 90, 32.3, 0.0004999};
    ASSERT_TRUE(set.saveNew());
    EXPECT_EQ(value("SELECT ad_widths FROM ad_object_sets").toString(), "45500;90000;32300;0;");
    zvAdObjectSet none;
    ASSERT_TRUE(none.saveNew());
    EXPECT_EQ(value("SELECT ad_widths FROM ad_object_sets WHERE id = ?", {none.getId()}).toString(),
              "");
}

TEST_F(AdSetTest, WidthListOperations) {
    zvAdObjectSet set;
    set.adWidths = {100, 210};
    // appendWidth inserts at the sorted place (90 goes before 100) and keeps duplicates. setWidth
    // ignores indexes outside 0..count-1, here 4 and -1, and getAdWidth returns 0.0 for them.
    set.appendWidth(90);
    EXPECT_EQ(set.adWidths, (QList<double>{90, 100, 210}));
    set.appendWidth(100);
    EXPECT_EQ(set.adWidths, (QList<double>{90, 100, 100, 210}));
    set.setWidth(0, 300);
    set.setWidth(4, 1);
    set.setWidth(-1, 1);
    EXPECT_EQ(set.adWidths, (QList<double>{300, 100, 100, 210}));
    EXPECT_EQ(set.getAdWidthCount(), 4);
    EXPECT_EQ(set.getAdWidth(3), 210.0);
    EXPECT_EQ(set.getAdWidth(4), 0.0);
    EXPECT_EQ(set.getAdWidth(-1), 0.0);
    // With no objects, getAdObject(0) returns null and deleteObject(0) returns false.
    EXPECT_EQ(set.getAdObject(0), nullptr);
    EXPECT_FALSE(set.deleteObject(0));
}

TEST_F(AdSetTest, MissingSetIsReportedAndGivesAnEmptySet) {
    // No row has id 42: the set stays at id 0 with an empty name and no objects, and one message
    // is shown with an empty title.
    zvAdObjectSet set(42);
    EXPECT_EQ(set.getId(), 0);
    EXPECT_EQ(set.name, "");
    EXPECT_EQ(set.getAdObjectCount(), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_UNABLE_TO_OPEN_SET()});
    EXPECT_EQ(dialogs.shown().first().title, "");
}

TEST_F(AdSetTest, ListRowFillsIdAndNameAndLoadsTheObjects) {
    const int32_t id = insertSet("90000;");
    // max_height and the widths are set in the row, but the cursor selects only id and name. The
    // expected 0 and empty widths show that the row constructor reads just those two fields, while
    // it still loads the set's objects by id.
    exec("UPDATE ad_object_sets SET max_height = 50 WHERE id = ?", {id});
    exec("INSERT INTO ad_objects (ad_object_set_id, object_type, text_font) VALUES (?, 1, 'A')",
         {id});
    auto rows = Db::sqlSelect("SELECT id, name FROM ad_object_sets");
    ASSERT_TRUE(rows);
    zvSuperAdObjectSet header(*rows);
    EXPECT_EQ(header.getId(), id);
    EXPECT_EQ(header.name, "Rad");
    zvAdObjectSet set(*rows);
    EXPECT_EQ(set.getId(), id);
    EXPECT_EQ(set.name, "Rad");
    EXPECT_TRUE(set.adWidths.isEmpty());
    EXPECT_EQ(set.maxHeight, 0);
    EXPECT_EQ(set.getAdObjectCount(), 1);

    // Past the only row the cursor is at its end: the set stays empty and the open failure is
    // reported. The single expected message also shows that the two reads before it reported
    // nothing.
    rows->moveNext();
    zvAdObjectSet past(*rows);
    EXPECT_EQ(past.getId(), 0);
    EXPECT_EQ(past.getAdObjectCount(), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_UNABLE_TO_OPEN_SET()});
}

TEST_F(AdSetTest, ObjectRowsLoadInTheDatabasesOrderByKind) {
    const int32_t id = insertSet("");
    // Rows of type 3, 1, 2 and 1 load in id order as rectangle, text, picture and text; the type-4
    // row yields no object, so the count is 4 of 5.
    for (int type : {3, 1, 4, 2, 1})
        exec("INSERT INTO ad_objects (ad_object_set_id, object_type, text_font, x_pos) "
             "VALUES (?, ?, 'F', '5')",
             {id, type});
    zvAdObjectSet set(id);
    ASSERT_EQ(set.getAdObjectCount(), 4);
    EXPECT_TRUE(std::dynamic_pointer_cast<zvAdObjectRectangleData>(set.getAdObject(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<zvAdObjectTextData>(set.getAdObject(1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<zvAdObjectPictureData>(set.getAdObject(2)));
    EXPECT_TRUE(std::dynamic_pointer_cast<zvAdObjectTextData>(set.getAdObject(3)));
    // Pictures and rectangles read nothing from their rows.
    EXPECT_EQ(set.getAdObject(0)->getId(), 0);
    EXPECT_EQ(set.getAdObject(0)->X(), "");
    // Only the text box takes its id and x_pos from its row.
    EXPECT_EQ(set.getAdObject(1)->X(), "5");
    EXPECT_NE(set.getAdObject(1)->getId(), 0);
}

TEST_F(AdSetTest, UnreadableObjectsAreReported) {
    const int32_t id = insertSet("90000;");
    // With the object table gone, the set row still loads with its id and widths, and a different
    // message from the open failure is shown.
    exec("DROP TABLE ad_objects");
    zvAdObjectSet set(id);
    EXPECT_EQ(set.getId(), id);
    EXPECT_EQ(set.adWidths, QList<double>{90.0});
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_UNABLE_FETCH_OBJECT_DATA()});
}

TEST_F(AdSetTest, CopyIsAnUnsavedDuplicateThatSavesAsNewRows) {
    auto source = fullSet();
    source->adWidths = {210, 90, 100};
    // The picture exists only in memory: saving stores no row for it, so the set loaded by id has
    // just the three text boxes.
    source->appendObject(std::make_shared<zvAdObjectPictureData>());
    source->editor = nullptr;
    ASSERT_TRUE(source->saveNew());

    zvAdObjectSet loaded(source->getId());
    auto copy = loaded.Copy();
    EXPECT_EQ(copy->getId(), 0);
    // Each copy appends " kopia" to its source's name, so copying a copy appends it twice.
    EXPECT_EQ(copy->name, "Annons 'Vår' kopia");
    EXPECT_EQ(copy->Copy()->name, "Annons 'Vår' kopia kopia");
    EXPECT_EQ(copy->adWidths, (QList<double>{210, 90, 100}));
    // The picture was never stored; in memory its copy would be null and is left out.
    EXPECT_EQ(source->Copy()->getAdObjectCount(), 3);
    ASSERT_EQ(copy->getAdObjectCount(), 3);
    for (const auto& object : copy->adObjects)
        EXPECT_EQ(object->getId(), 0);
    {
        // Field by field the copy is its source; only the name differs.
        SCOPED_TRACE("copy against its source");
        const auto same = loaded.Copy();
        same->name = loaded.name;
        expectSameSet(*same, loaded);
    }

    // Saving the copy inserts a new set row and three new object rows, and the source's rows stay
    // as they were.
    ASSERT_TRUE(copy->saveNew());
    EXPECT_NE(copy->getId(), source->getId());
    EXPECT_EQ(count("ad_object_sets"), 2);
    EXPECT_EQ(fontsOfSet(copy->getId()), (QStringList{"Helvetica", "Times", "2011"}));
    EXPECT_EQ(fontsOfSet(source->getId()), (QStringList{"Helvetica", "Times", "2011"}));
    zvAdObjectSet reloaded(copy->getId());
    expectSameSet(reloaded, *copy);
}

TEST_F(AdSetTest, DeleteRemovesTheSetAndEveryRowFiledUnderIt) {
    auto keep = fullSet();
    ASSERT_TRUE(keep->saveNew());
    auto gone = fullSet();
    ASSERT_TRUE(gone->saveNew());
    // This type-4 row belongs to the set but is not loaded into it; the delete still removes it,
    // because every object row with the set's id goes.
    exec("INSERT INTO ad_objects (ad_object_set_id, object_type) VALUES (?, 4)", {gone->getId()});

    zvAdObjectSet loaded(gone->getId());
    ASSERT_TRUE(loaded.deleteSet());
    // After deleting, the in-memory set keeps its id and its three boxes.
    EXPECT_EQ(loaded.getId(), gone->getId());
    EXPECT_EQ(loaded.getAdObjectCount(), 3);
    EXPECT_EQ(count("ad_object_sets"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM ad_objects WHERE ad_object_set_id = ?", {gone->getId()})
                  .toInt(),
              0);
    EXPECT_EQ(fontsOfSet(keep->getId()).size(), 3);

    // An unsaved set deletes nothing.
    zvAdObjectSet empty;
    // An orphan row under set id 0; deleting an unsaved set returns true and leaves it, so the
    // total is the kept set's 3 plus this 1.
    exec("INSERT INTO ad_objects (ad_object_set_id, object_type) VALUES (0, 1)");
    EXPECT_TRUE(empty.deleteSet());
    EXPECT_EQ(count("ad_objects"), 4);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(AdSetTest, DeleteObjectRemovesItsRowAtOnce) {
    auto set = fullSet();
    ASSERT_TRUE(set->saveNew());
    const int32_t secondId = set->getAdObject(1)->getId();
    // The row goes at once, without a save, and the list shrinks. Index 2 is then past the end, so
    // the second delete fails and changes nothing.
    EXPECT_TRUE(set->deleteObject(1));
    EXPECT_EQ(set->getAdObjectCount(), 2);
    EXPECT_EQ(fontsOfSet(set->getId()), (QStringList{"Helvetica", "2011"}));
    EXPECT_FALSE(value("SELECT id FROM ad_objects WHERE id = ?", {secondId}).isValid());
    EXPECT_FALSE(set->deleteObject(2));
    EXPECT_EQ(set->getAdObjectCount(), 2);
}

TEST_F(AdSetTest, FailedNewSaveLeavesNothingAndKeepsTheIds) {
    // From here on the fixture makes storing an object row whose font is Times fail, so the save
    // breaks at the second box, after the set row and the first box are written.
    failObjectsWithFont("Times");
    auto set = fullSet();
    EXPECT_FALSE(set->saveNew());
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_DB_ERROR_SAVE()});
    EXPECT_EQ(count("ad_object_sets"), 0);
    EXPECT_EQ(count("ad_objects"), 0);
    // Ids handed out before the failure are reset, and the rows are rolled back, so the next
    // saveNew starts as new.
    EXPECT_EQ(set->getId(), 0);
    for (const auto& object : set->adObjects) {
        EXPECT_EQ(object->getId(), 0);
        EXPECT_EQ(object->getAdSetId(), 0);
    }

    // Mended, the same set saves in full.
    std::dynamic_pointer_cast<zvAdObjectTextData>(set->getAdObject(1))->setTextFont("Arial");
    ASSERT_TRUE(set->saveNew());
    EXPECT_EQ(fontsOfSet(set->getId()), (QStringList{"Helvetica", "Arial", "2011"}));
}

TEST_F(AdSetTest, FailedUpdateLeavesTheEarlierStateIntact) {
    auto set = fullSet();
    ASSERT_TRUE(set->saveNew());
    failObjectsWithFont("Broken");

    set->name = "Nytt namn";
    std::dynamic_pointer_cast<zvAdObjectTextData>(set->getAdObject(0))->setTextFont("Changed");
    std::dynamic_pointer_cast<zvAdObjectTextData>(set->getAdObject(1))->setTextFont("Broken");
    auto added = textBox("Added", "1", 8);
    added->setAdSetId(set->getId());
    set->appendTextObject(added);
    // The failure hits the second box after the name and the first box's font were written. All of
    // it is rolled back, and the appended box gets no id.
    EXPECT_FALSE(set->saveData());
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_DB_ERROR_SAVE()});
    EXPECT_EQ(value("SELECT name FROM ad_object_sets").toString(), "Annons 'Vår'");
    EXPECT_EQ(fontsOfSet(set->getId()), (QStringList{"Helvetica", "Times", "2011"}));
    EXPECT_EQ(added->getId(), 0);

    // A failing set row is reported as well.
    dialogs.clear();
    // Now the set row's own update aborts, with the broken font mended; the object rows still keep
    // their first stored fonts.
    exec("CREATE TRIGGER fail_set BEFORE UPDATE ON ad_object_sets BEGIN "
         "SELECT RAISE(ABORT, 'forced failure'); END");
    std::dynamic_pointer_cast<zvAdObjectTextData>(set->getAdObject(1))->setTextFont("Times");
    EXPECT_FALSE(set->save());
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_DB_ERROR_SAVE()});
    EXPECT_EQ(fontsOfSet(set->getId()), (QStringList{"Helvetica", "Times", "2011"}));
}

TEST_F(AdSetTest, FailedDeleteKeepsEverything) {
    auto set = fullSet();
    ASSERT_TRUE(set->saveNew());
    exec("CREATE TRIGGER fail_delete BEFORE DELETE ON ad_object_sets BEGIN "
         "SELECT RAISE(ABORT, 'forced failure'); END");
    // The object rows survive as well, so the set and its objects are removed together or not at
    // all.
    EXPECT_FALSE(set->deleteSet());
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_DB_ERROR_SAVE()});
    EXPECT_EQ(count("ad_object_sets"), 1);
    EXPECT_EQ(count("ad_objects"), 3);
}

TEST_F(AdSetTest, WithoutADatabaseSavingFailsAndIsReported) {
    // With no open database, saveNew fails, leaves the id at 0 and reports the save error.
    Db::closeDatabase();
    zvAdObjectSet set;
    set.name = "X";
    EXPECT_FALSE(set.saveNew());
    EXPECT_EQ(set.getId(), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_DB_ERROR_SAVE()});
}

TEST_F(AdSetTest, CancelledRunUnwindingThroughASaveUndoesIt) {
    auto set = fullSet();
    set->adWidths.clear(); // the first yield then comes after the first box is saved
    // The worker is cancelled before the save starts, so the cancellation takes effect at the
    // save's first yield and unwinds through it. The run does not complete, and the rows and ids
    // written so far are undone.
    const bool completed = coop::runCooperatively([&] {
        coop::cancelWorker();
        set->saveNew();
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(count("ad_object_sets"), 0);
    EXPECT_EQ(count("ad_objects"), 0);
    EXPECT_EQ(set->getId(), 0);
    EXPECT_EQ(set->getAdObject(0)->getId(), 0);
    // After the unwinding, the same set saves in full.
    EXPECT_TRUE(set->saveNew());
    EXPECT_EQ(count("ad_objects"), 3);
}

} // namespace

namespace {

// Where a damaged journal's lost ads may have left files: the target and hot
// folders of every stored set with a converter, each once, and nothing of a set
// without one.
TEST_F(AdSetTest, ThePostProcessingFoldersOfTheStoredSetsAreEachNamedOnce) {
    // Each call stores a set with the same hot folders but its own target path and converter. The
    // ASSERT inside the lambda only ends the lambda.
    const auto store = [](const QString& target, int converter) {
        zvAdObjectSet set;
        set.name = "Kampanj";
        set.path = target;
        set.converter = converter;
        set.proscriptInFolder = "/hot/in";
        set.proscriptOutFolder = "/hot/ut";
        ASSERT_TRUE(set.saveNew());
    };
    store("/annonser/vår", 2);
    store("/annonser/höst", 1);
    store("/annonser/utan", 0);
    // The shared hot folders appear once, the converter-0 set's path not at all. The list is
    // sorted first, since its order is not checked.
    QStringList folders = zvAdObjectSet::storedPostProcessingFolders();
    folders.sort();
    EXPECT_EQ(folders, (QStringList{"/annonser/höst", "/annonser/vår", "/hot/in", "/hot/ut"}));
}

} // namespace
