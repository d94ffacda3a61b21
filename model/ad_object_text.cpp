/*
 * Turns a text box to and from three forms: a row of ad_objects, a property record from the page
 * editor's import, and the column values written back on save. The property-record constructor
 * splits the record into entries, and readProperty looks each key up in a lower-case table, then
 * hands it to the box, text and colour readers in turn until one claims it. Colour components and
 * alignment names in a record need a page editor to convert them. Saving builds one column list
 * for both insert and update, commits after each statement that succeeds, and on insert takes the
 * new row id so later saves update that row.
 */
#include "model/ad_object_text.h"

#include <QHash>
#include <QStringBuilder>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <utility>
#include <vector>

// The one include from generation: a text box imported from a document asks the
// page editor that read it to turn the application's colour values and
// justification names into the program's own.
#include "generation/page_editor.h"
#include "model/column_values.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"

namespace {

// Separates the four pieces of colour, outset and inset values, both in stored columns and in
// imported record values.
const QString kColon = QStringLiteral(":");

// The stored texts below are made for every box of a set that is saved: each
// at once, without lists.

// "1" or "0", as misc::stringValue(misc::integerValue(value)) gives them.
QString boolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// For example "10", "0", "100" and "5" become "10:0:100:5"; no separator is added at either end.
QString joinedByColons(const QString& a, const QString& b, const QString& c, const QString& d) {
    return a % QLatin1Char(':') % b % QLatin1Char(':') % c % QLatin1Char(':') % d;
}

// Each component passes through misc::toInt32 before it is written, so a background or frame
// component with a fraction comes back from the row constructor as a whole number.
QString colourText(double c, double m, double y, double k) {
    return joinedByColons(misc::stringValue(misc::toInt32(c)), misc::stringValue(misc::toInt32(m)),
                          misc::stringValue(misc::toInt32(y)), misc::stringValue(misc::toInt32(k)));
}

// Writes outsets and insets with misc::format2Point, and the row constructor reads them back with
// pointPiece, so stored values do not depend on the locale.
QString fourNumbers(double a, double b, double c, double d) {
    return joinedByColons(misc::format2Point(a), misc::format2Point(b), misc::format2Point(c),
                          misc::format2Point(d));
}

// Piece n (from 0) of a ":"-separated text, as a point number; 0 when missing.
double pointPiece(const QStringList& pieces, int n) {
    // For example pieces "1" and "2" with n 3 give 0.0, so a short stored text fills its missing
    // components with zero.
    return n < pieces.size() ? misc::readPointNumber(pieces.at(n)) : 0.0;
}

// Piece n (from 0) of a ":"-separated text, as a locale number; 0 when missing.
double localePiece(const QStringList& pieces, int n) {
    return n < pieces.size() ? misc::readLocaleNumber(pieces.at(n)) : 0.0;
}

// A column of the current row, or an empty value when the row lacks it.
Field column(const RecordSet& row, const char* name) {
    // Lets the row constructor read every column without checking for it; what an empty Field
    // answers for each kind of value is up to Field.
    auto field = row.field(QLatin1String(name));
    return field ? *field : Field(QVariant());
}

void showSaveFailure() {
    dialogs::DisplayDialog(QString(), Db::saveFailedMessage());
}

// The keys of a text-box property record, matched ignoring case.
enum class RecordKey {
    X,
    Y,
    TextFont,
    TextSize,
    Width,
    Height,
    ColumnCount,
    Gutter,
    VerticalJustification,
    Justification,
    Leading,
    BoxTrack,
    Runaround,
    TextOutset,
    TextColor,
    TextColorValues,
    TextColorShade,
    BackgroundColor,
    BackgroundColorValues,
    BackGroundColorShade,
    FrameWidth,
    FrameColor,
    FrameColorValues,
    FrameColorShade,
    BoxRotation,
    BoxOpacity,
    BoxInset,
    BoxInsetMulti,
    LeadingRelative,
    CornerRadius
};

// Built once, on the first call. Every key is lower case, and readProperty lowers the incoming key
// before the lookup, so "TextFont", "TEXTFONT" and "textfont" all find TextFont.
const QHash<QString, RecordKey>& recordKeys() {
    static const QHash<QString, RecordKey> keys{
        {"x", RecordKey::X},
        {"y", RecordKey::Y},
        {"textfont", RecordKey::TextFont},
        {"textsize", RecordKey::TextSize},
        {"width", RecordKey::Width},
        {"height", RecordKey::Height},
        {"columncount", RecordKey::ColumnCount},
        {"gutter", RecordKey::Gutter},
        {"verticaljustification", RecordKey::VerticalJustification},
        {"justification", RecordKey::Justification},
        {"leading", RecordKey::Leading},
        {"boxtrack", RecordKey::BoxTrack},
        {"runaround", RecordKey::Runaround},
        {"textoutset", RecordKey::TextOutset},
        {"textcolor", RecordKey::TextColor},
        {"textcolorvalues", RecordKey::TextColorValues},
        {"textcolorshade", RecordKey::TextColorShade},
        {"backgroundcolor", RecordKey::BackgroundColor},
        {"backgroundcolorvalues", RecordKey::BackgroundColorValues},
        {"backgroundcolorshade", RecordKey::BackGroundColorShade},
        {"framewidth", RecordKey::FrameWidth},
        {"framecolor", RecordKey::FrameColor},
        {"framecolorvalues", RecordKey::FrameColorValues},
        {"framecolorshade", RecordKey::FrameColorShade},
        {"boxrotation", RecordKey::BoxRotation},
        {"boxopacity", RecordKey::BoxOpacity},
        {"boxinset", RecordKey::BoxInset},
        {"boxinsetmulti", RecordKey::BoxInsetMulti},
        {"leadingrelative", RecordKey::LeadingRelative},
        {"cornerradius", RecordKey::CornerRadius},
    };
    return keys;
}

// The vertical alignment code of an application's name; -1 for any other name.
int32_t verticalCode(const QString& name) {
    // Several names share a code: "centered", "center" and "center align" all give 1, and names
    // are compared with misc::sameText.
    static const std::pair<const char*, int32_t> names[] = {
        {"top justified", 0}, {"centered", 1},     {"center", 1},      {"bottom justified", 2},
        {"top align", 0},     {"center align", 1}, {"bottom align", 2}};
    for (const auto& [text, code] : names)
        if (misc::sameText(name, text)) return code;
    return -1;
}

// Answers true for any value containing "true" in any case, such as "True" or "TRUE"; anything
// else, the empty value included, answers false.
bool containsTrue(const QString& value) {
    return value.contains(QLatin1String("true"), Qt::CaseInsensitive);
}

// The entries of a text-box property record by kind: each function reads the
// keys of its kind and answers whether the key was one of them. number is the
// value read as a locale number.

// The box's place, size, rotation and opacity, columns, runaround and spacing.
bool readBoxEntry(zvAdObjectTextData& box, RecordKey key, const QString& value, double number) {
    // Each key belongs to exactly one of the three readers, so the order in which readProperty
    // tries them only decides how many switches run.
    switch (key) {
    case RecordKey::X:
        // The place and size are kept as text: the locale number goes through misc::format3 into
        // the string setters.
        box.setX(misc::format3(number));
        return true;
    case RecordKey::Y:
        box.setY(misc::format3(number));
        return true;
    case RecordKey::Width:
        box.setWidth(misc::format3(number));
        return true;
    case RecordKey::Height:
        box.setHeight(misc::format3(number));
        return true;
    case RecordKey::ColumnCount:
        // Reads the raw value with readPointNumber rather than using the locale number that the
        // other entries use.
        box.columnCount = misc::toInt32(misc::readPointNumber(value));
        return true;
    case RecordKey::Gutter:
        box.gutter = number;
        return true;
    case RecordKey::Runaround:
        // Two application names both map to "object" and "none" maps to "none runaround". Any
        // other name still claims the key but leaves runaroundType as it was.
        if (misc::sameText(value, "bounding box text wrap") ||
            misc::sameText(value, "item runaround"))
            box.runaroundType = QStringLiteral("object");
        else if (misc::sameText(value, "none"))
            box.runaroundType = QStringLiteral("none runaround");
        return true;
    case RecordKey::TextOutset: {
        // The record gives the sides as over, left, under, right, while the text_outset column
        // keeps left, right, over, under. For example "1:2:3:4" sets over 1, left 2, under 3 and
        // right 4, and is later stored in the order 2, 4, 1, 3.
        const QStringList sides = value.split(kColon);
        box.outsetOver = localePiece(sides, 0);
        box.outsetLeft = localePiece(sides, 1);
        box.outsetUnder = localePiece(sides, 2);
        box.outsetRight = localePiece(sides, 3);
        return true;
    }
    case RecordKey::BoxInset: {
        // The record order is top, left, bottom, right; the text_inset column keeps left, right,
        // top, bottom, and the row constructor and storedColumns both use that order.
        const QStringList sides = value.split(kColon);
        box.insetTop = localePiece(sides, 0);
        box.insetLeft = localePiece(sides, 1);
        box.insetBottom = localePiece(sides, 2);
        box.insetRight = localePiece(sides, 3);
        return true;
    }
    case RecordKey::BoxInsetMulti:
        box.insetsMulti = containsTrue(value);
        return true;
    case RecordKey::BoxRotation:
        box.boxRotation = number;
        return true;
    case RecordKey::BoxOpacity:
        box.boxOpacity = number;
        return true;
    case RecordKey::CornerRadius:
        box.cornerRadius = number;
        return true;
    default:
        return false;
    }
}

// The text's font, size, alignment, leading and tracking. The page editor
// turns the horizontal alignment's name into its code; without one it is
// skipped.
bool readTextEntry(zvAdObjectTextData& box, zvPageEditor* editor, RecordKey key,
                   const QString& value, double number) {
    // Justification is claimed even without a page editor, so readProperty stops there and does
    // not pass the key on to the colour reader.
    switch (key) {
    case RecordKey::TextFont:
        box.setTextFont(value);
        return true;
    case RecordKey::TextSize:
        box.setTextSize(number);
        return true;
    case RecordKey::VerticalJustification: {
        const int32_t code = verticalCode(value);
        // An unknown name gives -1 and leaves the earlier vertical alignment in place.
        if (code >= 0) box.verticalJustification = code;
        return true;
    }
    case RecordKey::Justification:
        if (editor) box.horizontalJustification = editor->getJustificationInput(value);
        return true;
    case RecordKey::Leading:
        box.leading = number;
        return true;
    case RecordKey::LeadingRelative:
        box.relativeLeading = containsTrue(value);
        return true;
    case RecordKey::BoxTrack:
        box.track = number;
        return true;
    default:
        return false;
    }
}

// The four components of a ":"-separated colour value as the page editor
// turns them into percentages.
std::array<double, 4> colourInputs(zvPageEditor& editor, const QString& value) {
    // Missing pieces count as 0 before the page editor converts them, so a value with two pieces
    // still gives four components.
    const QStringList texts = value.split(kColon);
    std::array<double, 4> components{};
    for (int n = 0; n < 4; ++n)
        components[n] = editor.getColorInputValue(localePiece(texts, n));
    return components;
}

using ColourSetter = void (zvAdObject::*)(double);

// A background or frame colour: none when its name, read before it, is
// "Ingen"; otherwise its components through the page editor, and nothing
// without one.
void readBoxColour(zvAdObjectTextData& box, zvPageEditor* editor, const QString& name,
                   const QString& value, const std::array<ColourSetter, 4>& setters) {
    // The name comes from the entry read earlier in the same record, so this check only works when
    // the colour's name entry comes before its values entry. All four components set to -1 mark no
    // colour, and that needs no page editor.
    if (misc::sameText(name, "Ingen")) {
        for (const ColourSetter setter : setters)
            (box.*setter)(-1);
        return;
    }
    if (!editor) return;
    const std::array<double, 4> components = colourInputs(*editor, value);
    // The setters are member pointers of zvAdObject, so one function serves both the background
    // and the frame. Components go to C, M, Y and K in the order the record gives them.
    for (size_t n = 0; n < setters.size(); ++n)
        (box.*setters[n])(components[n]);
}

// The colours of the text, the background and the frame, their names and
// shades, and the frame's width. Colour components go through the page
// editor; without one they are skipped.
bool readColourEntry(zvAdObjectTextData& box, zvPageEditor* editor, RecordKey key,
                     const QString& value, double number) {
    switch (key) {
    case RecordKey::TextColor:
        box.textColorName = value;
        return true;
    case RecordKey::TextColorValues:
        // The text colour has no "Ingen" check; its components are converted and then cut to whole
        // numbers by misc::toInt32 before they are set.
        if (editor) {
            const std::array<double, 4> components = colourInputs(*editor, value);
            box.setTextColorC(misc::toInt32(components[0]));
            box.setTextColorM(misc::toInt32(components[1]));
            box.setTextColorY(misc::toInt32(components[2]));
            box.setTextColorK(misc::toInt32(components[3]));
        }
        return true;
    case RecordKey::TextColorShade:
        box.textColorShade = number;
        return true;
    case RecordKey::BackgroundColor:
        box.backGroundColorName = value;
        return true;
    case RecordKey::BackgroundColorValues:
        readBoxColour(box, editor, box.backGroundColorName, value,
                      {&zvAdObject::setBackgroundColorC, &zvAdObject::setBackgroundColorM,
                       &zvAdObject::setBackgroundColorY, &zvAdObject::setBackgroundColorK});
        return true;
    case RecordKey::BackGroundColorShade:
        box.backGroundColorShade = number;
        return true;
    case RecordKey::FrameWidth:
        box.setFrameWIdth(number);
        return true;
    case RecordKey::FrameColor:
        box.frameColorName = value;
        return true;
    case RecordKey::FrameColorValues:
        readBoxColour(box, editor, box.frameColorName, value,
                      {&zvAdObject::setFrameColorC, &zvAdObject::setFrameColorM,
                       &zvAdObject::setFrameColorY, &zvAdObject::setFrameColorK});
        return true;
    case RecordKey::FrameColorShade:
        box.FrameColorShade = number;
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Constructors

zvAdObjectTextData::zvAdObjectTextData() {
    // Copy builds on this constructor, so copies also get propertyTypeString set; the other two
    // constructors leave it alone.
    propertyTypeString = true;
}

zvAdObjectTextData::zvAdObjectTextData(const RecordSet& row) {
    id = column(row, "id").integerValue();

    // Background and frame components are kept as point numbers, while text colour components are
    // cut to whole numbers, as storedColumns writes them.
    const QStringList background = column(row, "background_color").stringValue().split(kColon);
    setBackgroundColorC(pointPiece(background, 0));
    setBackgroundColorM(pointPiece(background, 1));
    setBackgroundColorY(pointPiece(background, 2));
    setBackgroundColorK(pointPiece(background, 3));
    const QStringList frame = column(row, "frame_color").stringValue().split(kColon);
    setFrameColorC(pointPiece(frame, 0));
    setFrameColorM(pointPiece(frame, 1));
    setFrameColorY(pointPiece(frame, 2));
    setFrameColorK(pointPiece(frame, 3));
    const QStringList textColour = column(row, "text_color").stringValue().split(kColon);
    setTextColorC(misc::toInt32(pointPiece(textColour, 0)));
    setTextColorM(misc::toInt32(pointPiece(textColour, 1)));
    setTextColorY(misc::toInt32(pointPiece(textColour, 2)));
    setTextColorK(misc::toInt32(pointPiece(textColour, 3)));

    textColorShade = column(row, "text_color_shade").doubleValue();
    FrameColorShade = column(row, "frame_color_shade").doubleValue();
    backGroundColorShade = column(row, "background_color_shade").doubleValue();

    setHeight(column(row, "height").stringValue());
    setWidth(column(row, "width").stringValue());
    setX(column(row, "x_pos").stringValue());
    setY(column(row, "y_pos").stringValue());
    setTextSize(column(row, "text_size").doubleValue());
    setFrameWIdth(column(row, "frame_width").doubleValue());

    setTaggedText(column(row, "tagged_text").booleanValue());
    setTextFont(column(row, "text_font").stringValue());
    // Undoes misc::encode from storedColumns: the stored text is decoded first and only then
    // passed to misc::defineUTF8.
    setText(misc::defineUTF8(misc::decode(column(row, "text").stringValue())));
    setTextBold(column(row, "text_bold").booleanValue());
    setTextItalic(column(row, "text_italic").booleanValue());

    adObjectSetId = column(row, "ad_object_set_id").integerValue();
    objectType = column(row, "object_type").integerValue();
    insetsMulti = column(row, "multiple_text_insets").booleanValue();
    relativeLeading = column(row, "relative_leading").booleanValue();
    horizontalJustification = column(row, "h_justification").integerValue();
    verticalJustification = column(row, "v_justification").integerValue();

    // Older tables lack these columns; their fields then keep their defaults.
    if (auto field = row.field(QStringLiteral("leading"))) leading = field->doubleValue();
    if (auto field = row.field(QStringLiteral("track"))) track = field->doubleValue();
    if (auto field = row.field(QStringLiteral("runaround_type")))
        runaroundType = field->stringValue();
    if (auto field = row.field(QStringLiteral("text_outset"))) {
        const QStringList pieces = field->stringValue().split(kColon);
        // Same order as fourNumbers writes for text_outset in storedColumns: left, right, over,
        // under.
        outsetLeft = pointPiece(pieces, 0);
        outsetRight = pointPiece(pieces, 1);
        outsetOver = pointPiece(pieces, 2);
        outsetUnder = pointPiece(pieces, 3);
    }
    if (auto field = row.field(QStringLiteral("text_inset"))) {
        const QStringList pieces = field->stringValue().split(kColon);
        insetLeft = pointPiece(pieces, 0);
        insetRight = pointPiece(pieces, 1);
        insetTop = pointPiece(pieces, 2);
        insetBottom = pointPiece(pieces, 3);
    }
}

zvAdObjectTextData::zvAdObjectTextData(zvPageEditor* editor, const QString& properties,
                                       int32_t setId) {
    adObjectSetId = setId;
    // For example "X<#br#>12<#nl#>TextFont<#br#>Arial" gives the entries X with "12" and TextFont
    // with "Arial".
    const QString entrySeparator = QStringLiteral("<#nl#>");
    const QString keySeparator = QStringLiteral("<#br#>");
    const QStringList entries = properties.split(entrySeparator);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(keySeparator);
        // Splitting always yields at least one part, so at(0) exists. An entry without "<#br#>"
        // gets an empty value, and an empty entry, such as one after a trailing "<#nl#>", has an
        // empty key that the lookup ignores.
        readProperty(editor, parts.at(0), parts.size() > 1 ? parts.at(1) : QString());
        // Runs after every entry, ignored ones included, so a long record gives way between
        // entries.
        coopYield();
    }
}

void zvAdObjectTextData::readProperty(zvPageEditor* editor, const QString& key,
                                      const QString& value) {
    // An unknown key returns here, before any value is parsed.
    const auto found = recordKeys().constFind(key.toLower());
    if (found == recordKeys().constEnd()) return;
    // Parsed once for every reader; entries that need another reading, such as the column count,
    // the names or the four-piece values, use the raw value instead.
    const double number = misc::readLocaleNumber(value);
    if (readBoxEntry(*this, *found, value, number)) return;
    if (readTextEntry(*this, editor, *found, value, number)) return;
    readColourEntry(*this, editor, *found, value, number);
}

// ---------------------------------------------------------------------------
// Storage

namespace {

// The stored columns with the values the box writes, in one order for the
// insert and the update.
ColumnValues storedColumns(const zvAdObjectTextData& box, int32_t setId) {
    // Both the insert and the update use this list, so their columns always agree. object_type is
    // always "1", and the import-only values columnCount, gutter and textColorName, along with the
    // box rotation, opacity and corner radius, are not written.
    return {
        {"background_color", colourText(box.backgroundColorC(), box.backgroundColorM(),
                                        box.backgroundColorY(), box.backgroundColorK())},
        {"text_color",
         joinedByColons(misc::stringValue(box.textColorC()), misc::stringValue(box.textColorM()),
                        misc::stringValue(box.textColorY()), misc::stringValue(box.textColorK()))},
        {"frame_color",
         colourText(box.frameColorC(), box.frameColorM(), box.frameColorY(), box.frameColorK())},
        {"height", box.Height()},
        {"width", box.Width()},
        {"x_pos", box.X()},
        {"y_pos", box.Y()},
        {"tagged_text", boolText(box.taggedText())},
        {"text", misc::encode(box.text())},
        {"text_bold", boolText(box.textBold())},
        {"text_font", box.textFont()},
        {"text_italic", boolText(box.textItalic())},
        {"text_size", misc::format3Point(box.textSize())},
        {"frame_width", misc::format3Point(box.frameWIdth())},
        {"leading", misc::format3Point(box.leading)},
        {"track", misc::format3Point(box.track)},
        {"object_type", QStringLiteral("1")},
        {"v_justification", misc::stringValue(box.verticalJustification)},
        {"h_justification", misc::stringValue(box.horizontalJustification)},
        {"runaround_type", box.runaroundType},
        {"text_outset",
         fourNumbers(box.outsetLeft, box.outsetRight, box.outsetOver, box.outsetUnder)},
        {"relative_leading", boolText(box.relativeLeading)},
        {"multiple_text_insets", boolText(box.insetsMulti)},
        {"text_inset", fourNumbers(box.insetLeft, box.insetRight, box.insetTop, box.insetBottom)},
        {"text_color_shade", misc::format3Point(box.textColorShade)},
        {"frame_color_shade", misc::format3Point(box.FrameColorShade)},
        {"background_color_shade", misc::format3Point(box.backGroundColorShade)},
        {"ad_object_set_id", misc::stringValue(setId)},
    };
}

} // namespace

bool zvAdObjectTextData::save(int32_t setId) {
    // The set id is assigned before storing because storedColumns writes adObjectSetId; an id of 0
    // means the box has no row yet.
    adObjectSetId = setId;
    return id != 0 ? saveData() : saveNew();
}

bool zvAdObjectTextData::saveData() {
    // Called directly on a box without a row, this inserts one instead of updating row 0.
    if (id == 0) return saveNew();
    const BoundStatement update =
        updateStatement(QStringLiteral("ad_objects"), storedColumns(*this, adObjectSetId), id);
    Db::sqlExecute(update.text, update.values);
    // The outcome is checked through Db::error after the statement; the commit runs only when the
    // statement succeeded.
    if (Db::error()) {
        showSaveFailure();
        return false;
    }
    Db::commit();
    return true;
}

bool zvAdObjectTextData::saveNew() {
    const BoundStatement insert =
        insertStatement(QStringLiteral("ad_objects"), storedColumns(*this, adObjectSetId));
    Db::sqlExecute(insert.text, insert.values);
    if (Db::error()) {
        showSaveFailure();
        return false;
    }
    Db::commit();
    // Taking the new row id makes later calls to save update this row instead of inserting
    // another; on failure id stays 0.
    id = Db::lastRowId();
    return true;
}

// ---------------------------------------------------------------------------
// Copy and helpers

std::shared_ptr<zvAdObject> zvAdObjectTextData::Copy() const {
    auto copy = std::make_shared<zvAdObjectTextData>();
    // The fields below are the text box's own stored values. The import-only columnCount, gutter
    // and textColorName are not carried over, so a copy of an imported box loses them.
    copyStoredInto(*copy);
    copy->runaroundType = runaroundType;
    copy->outsetLeft = outsetLeft;
    copy->outsetRight = outsetRight;
    copy->outsetOver = outsetOver;
    copy->outsetUnder = outsetUnder;
    copy->insetLeft = insetLeft;
    copy->insetRight = insetRight;
    copy->insetTop = insetTop;
    copy->insetBottom = insetBottom;
    copy->insetsMulti = insetsMulti;
    copy->setTaggedText(taggedText());
    copy->setText(text());
    copy->setTextBold(textBold());
    copy->setTextColorC(textColorC());
    copy->setTextColorM(textColorM());
    copy->setTextColorY(textColorY());
    copy->setTextColorK(textColorK());
    copy->textColorShade = textColorShade;
    copy->setTextFont(textFont());
    copy->setTextItalic(textItalic());
    copy->setTextSize(textSize());
    copy->verticalJustification = verticalJustification;
    copy->horizontalJustification = horizontalJustification;
    copy->leading = leading;
    copy->relativeLeading = relativeLeading;
    copy->track = track;
    return copy;
}

double zvAdObjectTextData::calculateValue(const QString& text) const {
    // For example "12" gives 12, but "-3" gives 0.0, because '-' is one of the marks, so negative
    // numbers also read as 0.
    for (const QChar mark : QStringLiteral("*%-+/"))
        if (text.contains(mark)) return 0.0;
    return misc::readLocaleNumber(text);
}

QString zvAdObjectTextData::cleanUp(const QString& text) const {
    QString cleaned = text;
    // Removes every occurrence, not only those at the ends: "{12 pt}" becomes "12".
    cleaned.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QStringLiteral(" pt"));
    return cleaned;
}
