#include <QMap>
#include <functional>
#include <gtest/gtest.h>

#include "model/ad_object.h"
#include "model/ad_object_text.h"
#include "model/lang.h"
#include "model/misc.h"
#include "stored_model_fixture.h"
#include "support/locale_scope.h"

namespace {

TEST(AdObjectDirtyFlag, EverySetterButWidthMarksTheObject) {
    using Setter = std::function<void(zvAdObjectTextData&)>;
    // Each entry sets a field to a value a new box may already hold, such as "" or 0, so the dirty
    // flag is shown to follow the call, not a change of value.
    const std::pair<const char*, Setter> marking[] = {
        {"X", [](auto& o) { o.setX("1"); }},
        {"Y", [](auto& o) { o.setY("1"); }},
        {"Height", [](auto& o) { o.setHeight("1"); }},
        {"backgroundColorC", [](auto& o) { o.setBackgroundColorC(0); }},
        {"backgroundColorM", [](auto& o) { o.setBackgroundColorM(0); }},
        {"backgroundColorY", [](auto& o) { o.setBackgroundColorY(0); }},
        {"backgroundColorK", [](auto& o) { o.setBackgroundColorK(0); }},
        {"frameColorC", [](auto& o) { o.setFrameColorC(0); }},
        {"frameColorM", [](auto& o) { o.setFrameColorM(0); }},
        {"frameColorY", [](auto& o) { o.setFrameColorY(0); }},
        {"frameColorK", [](auto& o) { o.setFrameColorK(0); }},
        {"frameWIdth", [](auto& o) { o.setFrameWIdth(0); }},
        {"taggedText", [](auto& o) { o.setTaggedText(false); }},
        {"text", [](auto& o) { o.setText(""); }},
        {"textBold", [](auto& o) { o.setTextBold(false); }},
        {"textColorC", [](auto& o) { o.setTextColorC(0); }},
        {"textColorK", [](auto& o) { o.setTextColorK(0); }},
        {"textColorM", [](auto& o) { o.setTextColorM(0); }},
        {"textColorY", [](auto& o) { o.setTextColorY(0); }},
        {"textFont", [](auto& o) { o.setTextFont(""); }},
        {"textItalic", [](auto& o) { o.setTextItalic(false); }},
        {"textSize", [](auto& o) { o.setTextSize(0); }},
    };
    // Setting the value the object already has marks it all the same.
    for (const auto& [name, set] : marking) {
        // Each setter gets a fresh box, so a flag left by an earlier setter cannot hide a failure.
        zvAdObjectTextData box;
        ASSERT_FALSE(box.getDirty());
        set(box);
        EXPECT_TRUE(box.getDirty()) << name;
    }

    zvAdObjectTextData box;
    // setWidth, setAdSetId, setId and a plain field such as leading store their values without
    // marking the box.
    box.setWidth("40");
    box.setAdSetId(3);
    box.setId(4);
    box.leading = 12;
    EXPECT_FALSE(box.getDirty());
    EXPECT_EQ(box.Width(), "40");
    EXPECT_EQ(box.getAdSetId(), 3);
    EXPECT_EQ(box.getId(), 4);

    box.setX("1");
    // setDirty(false) clears the mark and leaves the value set before it.
    box.setDirty(false);
    EXPECT_FALSE(box.getDirty());
    EXPECT_EQ(box.X(), "1");
}

TEST(AdObjectKinds, NewKindsCarryTheirMarkAndNothingElse) {
    zvAdObjectPictureData picture;
    zvAdObjectRectangleData rectangle;
    zvAdObjectTextData box;
    // Each kind raises only its own propertyType flag; the shared fields start at zero or empty.
    EXPECT_TRUE(picture.propertyTypeInteger);
    EXPECT_TRUE(rectangle.propertyTypeDouble);
    EXPECT_TRUE(box.propertyTypeString);
    for (const zvAdObject* object :
         {static_cast<zvAdObject*>(&picture), static_cast<zvAdObject*>(&rectangle),
          static_cast<zvAdObject*>(&box)}) {
        EXPECT_FALSE(object->getDirty());
        EXPECT_EQ(object->getId(), 0);
        EXPECT_EQ(object->objectType, 0);
        EXPECT_EQ(object->X(), "");
        EXPECT_EQ(object->backgroundColorC(), 0.0);
    }
    EXPECT_EQ(box.textColorC(), 0);
    EXPECT_EQ(box.runaroundType, "");
}

class StoredAdObjectTest : public StoredModelTest {};

TEST_F(StoredAdObjectTest, PictureAndRectangleStoreNothingAndGiveNoCopy) {
    zvAdObjectPictureData picture;
    zvAdObjectRectangleData rectangle;
    for (zvAdObject* object :
         {static_cast<zvAdObject*>(&picture), static_cast<zvAdObject*>(&rectangle)}) {
        // Neither kind has a copy or a stored row: save and saveData report success, write
        // nothing, and do not even record the set id passed to save.
        EXPECT_EQ(object->Copy(), nullptr);
        EXPECT_TRUE(object->save(12));
        EXPECT_TRUE(object->saveData());
        EXPECT_EQ(object->getAdSetId(), 0);
    }
    EXPECT_EQ(count("ad_objects"), 0);
}

TEST_F(StoredAdObjectTest, DeleteRemovesOnlyTheObjectsRowAndKeepsItsId) {
    for (int i = 1; i <= 8; ++i)
        exec("INSERT INTO ad_objects (id, ad_object_set_id, object_type) VALUES (?, 1, 1)", {i});
    zvAdObjectPictureData picture;
    picture.setId(7);
    // Delete removes the row with the object's id, 7 of 8 here, and leaves the id on the object.
    EXPECT_TRUE(picture.Delete());
    EXPECT_EQ(picture.getId(), 7);
    EXPECT_EQ(count("ad_objects"), 7);
    EXPECT_FALSE(value("SELECT id FROM ad_objects WHERE id = 7").isValid());

    zvAdObjectPictureData unsaved;
    // An unsaved object's Delete succeeds, removes no row and shows no dialog.
    EXPECT_TRUE(unsaved.Delete());
    EXPECT_EQ(count("ad_objects"), 7);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Holds a quote, LF, CRLF, Swedish letters, a euro sign and 100 more characters, so encoding and
// length both show in the stored text.
const QString kFullText = "Rad ett 'citat'\nRad två: åäö €\r\n" + QString(100, QChar('x'));

// A text box with a value in every stored field: the pieces of each colour,
// inset and outset differ from each other and from those of the other fields,
// so that a piece read or written in the place of another shows.
std::shared_ptr<zvAdObjectTextData> fullBox() {
    auto box = std::make_shared<zvAdObjectTextData>();
    // The fractional M and Y pieces (32.3, 40.6) show the rounding to whole percentages that
    // fullBoxRow expects as 32 and 41.
    box->setBackgroundColorC(40.0);
    box->setBackgroundColorM(32.3);
    box->setBackgroundColorY(40.6);
    box->setBackgroundColorK(7);
    box->setFrameColorC(10);
    box->setFrameColorM(20);
    box->setFrameColorY(30);
    box->setFrameColorK(45);
    box->setTextColorC(5);
    box->setTextColorM(15);
    box->setTextColorY(25);
    box->setTextColorK(35);
    box->textColorShade = 100;
    box->FrameColorShade = 55.5;
    box->backGroundColorShade = 20;
    // Height, width, X and Y are text, with a leading zero, a percent sign, trailing zeros and a
    // quote, which a numeric column would lose.
    box->setHeight("050");
    box->setWidth("50%");
    box->setX("12.500");
    box->setY("O'Hara");
    box->setTextSize(9.25);
    box->setFrameWIdth(0.5);
    box->leading = 12;
    box->track = -10;
    box->setTaggedText(true);
    box->setText(kFullText);
    box->setTextBold(false);
    box->setTextItalic(true);
    box->setTextFont("Times 'New' Roman");
    box->horizontalJustification = 3;
    box->verticalJustification = 2;
    box->runaroundType = "item runaround";
    box->outsetLeft = 1.5;
    box->outsetRight = 2.25;
    box->outsetOver = 3;
    box->outsetUnder = 0.5;
    box->insetLeft = 2.5;
    box->insetRight = 0.75;
    box->insetTop = 1;
    box->insetBottom = 4.25;
    box->insetsMulti = true;
    box->relativeLeading = false;
    // objectType 9 is not what gets stored: the expected row has object_type 1.
    box->objectType = 9;
    return box;
}

// The row that fullBox stores, every column as SQLite holds it: its storage
// class and its text. The stored numbers have a point whatever the locale.
QMap<QString, QString> fullBoxRow(int32_t id, int32_t setId) {
    // Colour pieces are joined C:M:Y:K with ':', e.g. background 40, 32.3, 40.6 and 7 give
    // "40:32:41:7". Outsets are left:right:over:under and insets left:right:top:bottom, each with
    // two decimals, so 1.5 becomes "1.50".
    return {
        {"id", "integer " + QString::number(id)},
        {"ad_object_set_id", "integer " + QString::number(setId)},
        {"object_type", "integer 1"},
        // Colour components are stored as whole percentages, rounded.
        {"background_color", "text 40:32:41:7"},
        {"text_color", "text 5:15:25:35"},
        {"frame_color", "text 10:20:30:45"},
        {"background_color_shade", "real 20.0"},
        {"frame_color_shade", "real 55.5"},
        {"text_color_shade", "real 100.0"},
        {"height", "text 050"},
        {"width", "text 50%"},
        {"x_pos", "text 12.500"},
        {"y_pos", "text O'Hara"},
        {"text_size", "real 9.25"},
        {"frame_width", "real 0.5"},
        {"leading", "real 12.0"},
        {"track", "real -10.0"},
        {"tagged_text", "integer 1"},
        {"text", "text " + misc::encode(kFullText)},
        {"text_bold", "integer 0"},
        {"text_font", "text Times 'New' Roman"},
        {"text_italic", "integer 1"},
        {"h_justification", "integer 3"},
        {"v_justification", "integer 2"},
        {"runaround_type", "text item runaround"},
        {"text_outset", "text 1.50:2.25:3.00:0.50"},
        {"text_inset", "text 2.50:0.75:1.00:4.25"},
        {"multiple_text_insets", "integer 1"},
        {"relative_leading", "integer 0"},
    };
}

// Every column of a row of ad_objects as SQLite holds it.
QMap<QString, QString> storedRow(int32_t id) {
    QMap<QString, QString> values;
    // Lists the table's columns, then reads each one as its typeof plus its value. ifnull keeps a
    // NULL from blanking the whole text, giving "null ". A missing row leaves the map empty.
    auto columns = Db::sqlSelect("SELECT name FROM pragma_table_info('ad_objects')");
    for (; columns && !columns->eof(); columns->moveNext()) {
        const QString column = columns->field("name")->stringValue();
        auto row = Db::sqlSelect(
            QStringLiteral(
                "SELECT typeof(%1) || ' ' || ifnull(%1, '') FROM ad_objects WHERE id = ?")
                .arg(column),
            {id});
        // The single result column is read by its name as the driver reports it, since the
        // expression has no alias.
        if (row && !row->eof()) values[column] = row->field(row->columns().first())->stringValue();
    }
    return values;
}

void expectStoredRow(int32_t id, const QMap<QString, QString>& expected) {
    const QMap<QString, QString> stored = storedRow(id);
    ASSERT_FALSE(stored.isEmpty()) << "no row " << id;
    // A stored column missing from the expected map fails, and an expected column missing from the
    // row compares against an empty string, so both extra and absent columns show.
    for (const QString& column : stored.keys())
        EXPECT_TRUE(expected.contains(column)) << "unexpected column " << column.toStdString();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(stored.value(it.key()).toStdString(), it.value().toStdString())
            << it.key().toStdString();
}

// Leaves out id, set id and objectType, and fields the row does not hold, such as the colour
// names, columnCount, gutter and cornerRadius.
void expectSameStoredFields(const zvAdObjectTextData& a, const zvAdObjectTextData& b) {
    EXPECT_EQ(a.backgroundColorC(), b.backgroundColorC());
    EXPECT_EQ(a.backgroundColorM(), b.backgroundColorM());
    EXPECT_EQ(a.backgroundColorY(), b.backgroundColorY());
    EXPECT_EQ(a.backgroundColorK(), b.backgroundColorK());
    EXPECT_EQ(a.frameColorC(), b.frameColorC());
    EXPECT_EQ(a.frameColorM(), b.frameColorM());
    EXPECT_EQ(a.frameColorY(), b.frameColorY());
    EXPECT_EQ(a.frameColorK(), b.frameColorK());
    EXPECT_EQ(a.textColorC(), b.textColorC());
    EXPECT_EQ(a.textColorM(), b.textColorM());
    EXPECT_EQ(a.textColorY(), b.textColorY());
    EXPECT_EQ(a.textColorK(), b.textColorK());
    EXPECT_EQ(a.textColorShade, b.textColorShade);
    EXPECT_EQ(a.FrameColorShade, b.FrameColorShade);
    EXPECT_EQ(a.backGroundColorShade, b.backGroundColorShade);
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.X(), b.X());
    EXPECT_EQ(a.Y(), b.Y());
    EXPECT_EQ(a.textSize(), b.textSize());
    EXPECT_EQ(a.frameWIdth(), b.frameWIdth());
    EXPECT_EQ(a.leading, b.leading);
    EXPECT_EQ(a.track, b.track);
    EXPECT_EQ(a.taggedText(), b.taggedText());
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.textBold(), b.textBold());
    EXPECT_EQ(a.textItalic(), b.textItalic());
    EXPECT_EQ(a.textFont(), b.textFont());
    EXPECT_EQ(a.horizontalJustification, b.horizontalJustification);
    EXPECT_EQ(a.verticalJustification, b.verticalJustification);
    EXPECT_EQ(a.runaroundType, b.runaroundType);
    EXPECT_EQ(a.outsetLeft, b.outsetLeft);
    EXPECT_EQ(a.outsetRight, b.outsetRight);
    EXPECT_EQ(a.outsetOver, b.outsetOver);
    EXPECT_EQ(a.outsetUnder, b.outsetUnder);
    EXPECT_EQ(a.insetLeft, b.insetLeft);
    EXPECT_EQ(a.insetRight, b.insetRight);
    EXPECT_EQ(a.insetTop, b.insetTop);
    EXPECT_EQ(a.insetBottom, b.insetBottom);
    EXPECT_EQ(a.insetsMulti, b.insetsMulti);
    EXPECT_EQ(a.relativeLeading, b.relativeLeading);
}

std::unique_ptr<zvAdObjectTextData> readBox(int32_t id) {
    auto row = Db::sqlSelect("SELECT * FROM ad_objects WHERE id = ?", {id});
    // A failed query or an id with no row gives null; otherwise the box is built from the row.
    if (!row || row->eof()) return nullptr;
    return std::make_unique<zvAdObjectTextData>(*row);
}

class TextBoxStorageTest : public StoredModelTest, public ::testing::WithParamInterface<QLocale> {};

TEST_P(TextBoxStorageTest, EveryStoredFieldReadsBackAsWritten) {
    LocaleScope locale(GetParam());
    auto box = fullBox();
    // Saving with set id 12 inserts the row and records both the new id and 12 on the box.
    ASSERT_TRUE(box->save(12));
    ASSERT_NE(box->getId(), 0);
    EXPECT_EQ(box->getAdSetId(), 12);
    expectStoredRow(box->getId(), fullBoxRow(box->getId(), 12));

    auto read = readBox(box->getId());
    ASSERT_TRUE(read);
    // A box read from a row is dirty and does not raise propertyTypeString, unlike a new box, and
    // its objectType is the stored 1.
    EXPECT_TRUE(read->getDirty());
    EXPECT_FALSE(read->propertyTypeString);
    EXPECT_EQ(read->getId(), box->getId());
    EXPECT_EQ(read->getAdSetId(), 12);
    EXPECT_EQ(read->objectType, 1);
    // As stored: whole colour percentages.
    box->setBackgroundColorM(32);
    box->setBackgroundColorY(41);
    expectSameStoredFields(*read, *box);

    // What was read is written back as it was, under another set.
    ASSERT_TRUE(read->save(13));
    EXPECT_EQ(count("ad_objects"), 1);
    expectStoredRow(box->getId(), fullBoxRow(box->getId(), 13));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Locales, TextBoxStorageTest,
                         ::testing::Values(kPointLocale, kSwedishLocale), localeName);

TEST_F(StoredAdObjectTest, NoColourIsStoredAsMinusOneInEveryPieceAndReadsBack) {
    zvAdObjectTextData box;
    // -1 in every piece is stored as "-1:-1:-1:-1" in all three colour columns and reads back as
    // -1, neither clamped nor rounded away.
    box.setBackgroundColorC(-1);
    box.setBackgroundColorM(-1);
    box.setBackgroundColorY(-1);
    box.setBackgroundColorK(-1);
    box.setFrameColorC(-1);
    box.setFrameColorM(-1);
    box.setFrameColorY(-1);
    box.setFrameColorK(-1);
    box.setTextColorC(-1);
    box.setTextColorM(-1);
    box.setTextColorY(-1);
    box.setTextColorK(-1);
    ASSERT_TRUE(box.save(1));
    for (const char* column : {"background_color", "frame_color", "text_color"})
        EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM ad_objects").arg(column)).toString(),
                  "-1:-1:-1:-1")
            << column;
    auto read = readBox(box.getId());
    ASSERT_TRUE(read);
    expectSameStoredFields(*read, box);
}

TEST_F(StoredAdObjectTest, SecondSaveUpdatesTheRowTheFirstInserted) {
    zvAdObjectTextData box;
    // saveData alone inserts and gives an id, even with no set id; the later save(5) updates that
    // same row and sets its set id.
    EXPECT_TRUE(box.saveData()); // no row yet: inserts
    const int32_t id = box.getId();
    ASSERT_NE(id, 0);
    box.setTextFont("Helvetica");
    EXPECT_TRUE(box.save(5));
    EXPECT_EQ(box.getId(), id);
    EXPECT_EQ(count("ad_objects"), 1);
    EXPECT_EQ(value("SELECT text_font FROM ad_objects WHERE id = ?", {id}).toString(), "Helvetica");
    EXPECT_EQ(value("SELECT ad_object_set_id FROM ad_objects WHERE id = ?", {id}).toInt(), 5);
}

TEST_F(StoredAdObjectTest, FailedSaveIsShownAndKeepsTheBoxUnsaved) {
    // Storing a row whose font is Broken fails: the box keeps id 0 and no row is left. Exactly one
    // dialog shows, with an empty title and the save error.
    failObjectsWithFont("Broken");
    zvAdObjectTextData box;
    box.setTextFont("Broken");
    EXPECT_FALSE(box.save(3));
    EXPECT_EQ(box.getId(), 0);
    EXPECT_EQ(count("ad_objects"), 0);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().title, "");
    EXPECT_EQ(dialogs.shown().first().message, lang::kDIALOG_DB_ERROR_SAVE());

    // The next save tries the insert again.
    box.setTextFont("Fine");
    // Since the id stayed 0, the retry inserts again and succeeds.
    EXPECT_TRUE(box.save(3));
    EXPECT_NE(box.getId(), 0);
}

TEST_F(StoredAdObjectTest, CopyIsUnsavedDirtyAndStoresWhatItsSourceStores) {
    auto source = fullBox();
    // These fields are set on the source but are not copied: the copy holds their defaults.
    source->textColorName = "Röd";
    source->backGroundColorName = "Blå";
    source->columnCount = 2;
    source->gutter = 4;
    source->cornerRadius = 3;
    ASSERT_TRUE(source->save(4));

    auto copied = std::dynamic_pointer_cast<zvAdObjectTextData>(source->Copy());
    ASSERT_TRUE(copied);
    // The copy has no id or set id and is dirty, so its save inserts a new row. objectType 9 is
    // copied.
    EXPECT_EQ(copied->getId(), 0);
    EXPECT_EQ(copied->getAdSetId(), 0);
    EXPECT_TRUE(copied->getDirty());
    EXPECT_EQ(copied->objectType, 9);
    EXPECT_EQ(copied->textColorName, "");
    EXPECT_EQ(copied->backGroundColorName, "");
    EXPECT_EQ(copied->columnCount, 0);
    EXPECT_EQ(copied->gutter, 0.0);
    EXPECT_EQ(copied->cornerRadius, 0.0);
    expectSameStoredFields(*copied, *source);

    ASSERT_TRUE(copied->save(8));
    EXPECT_NE(copied->getId(), source->getId());
    // Under set 8 the copy's row matches what the source stores, apart from id and set id.
    expectStoredRow(copied->getId(), fullBoxRow(copied->getId(), 8));
}

TEST_F(StoredAdObjectTest, RowWithoutTheLaterColumnsKeepsTheirDefaults) {
    // The older table lacks leading, track, runaround_type, text_outset and text_inset. Its short
    // colour texts, '10:20' and '5', test reading colour texts with too few pieces.
    exec("CREATE TABLE old_objects AS SELECT id, ad_object_set_id, object_type, background_color,"
         " text_color, frame_color, background_color_shade, frame_color_shade, text_color_shade,"
         " height, width, x_pos, y_pos, text_size, frame_width, tagged_text, text, text_bold,"
         " text_font, text_italic, h_justification, v_justification, multiple_text_insets,"
         " relative_leading FROM ad_objects");
    exec(
        "INSERT INTO old_objects (id, object_type, background_color, text_color, height, text_size)"
        " VALUES (3, 1, '10:20', '5', '20%', 11)");
    auto row = Db::sqlSelect("SELECT * FROM old_objects");
    ASSERT_TRUE(row && !row->eof());
    zvAdObjectTextData box(*row);
    EXPECT_EQ(box.getId(), 3);
    EXPECT_EQ(box.Height(), "20%");
    EXPECT_EQ(box.textSize(), 11.0);
    // Missing colour pieces read as 0.
    EXPECT_EQ(box.backgroundColorC(), 10.0);
    EXPECT_EQ(box.backgroundColorM(), 20.0);
    EXPECT_EQ(box.backgroundColorY(), 0.0);
    EXPECT_EQ(box.textColorC(), 5);
    EXPECT_EQ(box.textColorK(), 0);
    // Absent columns leave their fields at the defaults of a new box.
    EXPECT_EQ(box.leading, 0.0);
    EXPECT_EQ(box.track, 0.0);
    EXPECT_EQ(box.runaroundType, "");
    EXPECT_EQ(box.insetLeft, 0.0);
    EXPECT_EQ(box.outsetOver, 0.0);
}

TEST(TextBoxHelpers, CalculateValueAndCleanUp) {
    LocaleScope locale(kSwedishLocale);
    zvAdObjectTextData box;
    // Under the decimal-comma locale "12,5" reads as 12.5, while expressions, percentages and even
    // "-3" give 0.0.
    EXPECT_EQ(box.calculateValue("12,5"), 12.5);
    for (const char* text : {"1*2", "50%", "-3", "1+1", "4/2"})
        EXPECT_EQ(box.calculateValue(text), 0.0) << text;
    // cleanUp turns "{12 pt}" into "12", dropping the braces and the unit.
    EXPECT_EQ(box.cleanUp("{12 pt}"), "12");
}

} // namespace
