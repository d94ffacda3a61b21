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

const QString kColon = QStringLiteral(":");

// The stored texts below are made for every box of a set that is saved: each
// at once, without lists.

// "1" or "0", as misc::stringValue(misc::integerValue(value)) gives them.
QString boolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString joinedByColons(const QString& a, const QString& b, const QString& c, const QString& d) {
    return a % QLatin1Char(':') % b % QLatin1Char(':') % c % QLatin1Char(':') % d;
}

QString colourText(double c, double m, double y, double k) {
    return joinedByColons(misc::stringValue(misc::toInt32(c)), misc::stringValue(misc::toInt32(m)),
                          misc::stringValue(misc::toInt32(y)), misc::stringValue(misc::toInt32(k)));
}

QString fourNumbers(double a, double b, double c, double d) {
    return joinedByColons(misc::format2Point(a), misc::format2Point(b), misc::format2Point(c),
                          misc::format2Point(d));
}

// Piece n (from 0) of a ":"-separated text, as a point number; 0 when missing.
double pointPiece(const QStringList& pieces, int n) {
    return n < pieces.size() ? misc::readPointNumber(pieces.at(n)) : 0.0;
}

// Piece n (from 0) of a ":"-separated text, as a locale number; 0 when missing.
double localePiece(const QStringList& pieces, int n) {
    return n < pieces.size() ? misc::readLocaleNumber(pieces.at(n)) : 0.0;
}

// A column of the current row, or an empty value when the row lacks it.
Field column(const RecordSet& row, const char* name) {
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
    static const std::pair<const char*, int32_t> names[] = {
        {"top justified", 0}, {"centered", 1},     {"center", 1},      {"bottom justified", 2},
        {"top align", 0},     {"center align", 1}, {"bottom align", 2}};
    for (const auto& [text, code] : names)
        if (misc::sameText(name, text)) return code;
    return -1;
}

bool containsTrue(const QString& value) {
    return value.contains(QLatin1String("true"), Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------
// Constructors

zvAdObjectTextData::zvAdObjectTextData() {
    propertyTypeString = true;
}

zvAdObjectTextData::zvAdObjectTextData(const RecordSet& row) {
    id = column(row, "id").integerValue();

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
    const QString entrySeparator = QStringLiteral("<#nl#>");
    const QString keySeparator = QStringLiteral("<#br#>");
    const QStringList entries = properties.split(entrySeparator);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(keySeparator);
        readProperty(editor, parts.at(0), parts.size() > 1 ? parts.at(1) : QString());
        coopYield();
    }
}

void zvAdObjectTextData::readProperty(zvPageEditor* editor, const QString& key,
                                      const QString& value) {
    const auto found = recordKeys().constFind(key.toLower());
    if (found == recordKeys().constEnd()) return;
    const double number = misc::readLocaleNumber(value);
    const QStringList pieces = value.split(kColon);
    // Colour components through the page editor; nothing without one.
    auto colour = [&](int n, auto store) {
        if (editor) store(editor->getColorInputValue(localePiece(pieces, n)));
    };
    // A background or frame colour: none when its name, read before it, is
    // "Ingen".
    using ColourSetter = void (zvAdObject::*)(double);
    auto boxColour = [&](const QString& name, const std::array<ColourSetter, 4>& setters) {
        for (int n = 0; n < 4; ++n) {
            if (misc::sameText(name, "Ingen"))
                (this->*setters[n])(-1);
            else
                colour(n, [&](double v) { (this->*setters[n])(v); });
        }
    };

    switch (*found) {
    case RecordKey::X:
        setX(misc::format3(number));
        break;
    case RecordKey::Y:
        setY(misc::format3(number));
        break;
    case RecordKey::Width:
        setWidth(misc::format3(number));
        break;
    case RecordKey::Height:
        setHeight(misc::format3(number));
        break;
    case RecordKey::TextFont:
        setTextFont(value);
        break;
    case RecordKey::TextSize:
        setTextSize(number);
        break;
    case RecordKey::ColumnCount:
        columnCount = misc::toInt32(misc::readPointNumber(value));
        break;
    case RecordKey::Gutter:
        gutter = number;
        break;
    case RecordKey::VerticalJustification: {
        const int32_t code = verticalCode(value);
        if (code >= 0) verticalJustification = code;
        break;
    }
    case RecordKey::Justification:
        if (editor) horizontalJustification = editor->getJustificationInput(value);
        break;
    case RecordKey::Leading:
        leading = number;
        break;
    case RecordKey::BoxTrack:
        track = number;
        break;
    case RecordKey::Runaround:
        if (misc::sameText(value, "bounding box text wrap") ||
            misc::sameText(value, "item runaround"))
            runaroundType = QStringLiteral("object");
        else if (misc::sameText(value, "none"))
            runaroundType = QStringLiteral("none runaround");
        break;
    case RecordKey::TextOutset:
        outsetOver = localePiece(pieces, 0);
        outsetLeft = localePiece(pieces, 1);
        outsetUnder = localePiece(pieces, 2);
        outsetRight = localePiece(pieces, 3);
        break;
    case RecordKey::TextColor:
        textColorName = value;
        break;
    case RecordKey::TextColorValues:
        colour(0, [&](double v) { setTextColorC(misc::toInt32(v)); });
        colour(1, [&](double v) { setTextColorM(misc::toInt32(v)); });
        colour(2, [&](double v) { setTextColorY(misc::toInt32(v)); });
        colour(3, [&](double v) { setTextColorK(misc::toInt32(v)); });
        break;
    case RecordKey::TextColorShade:
        textColorShade = number;
        break;
    case RecordKey::BackgroundColor:
        backGroundColorName = value;
        break;
    case RecordKey::BackgroundColorValues:
        boxColour(backGroundColorName,
                  {&zvAdObject::setBackgroundColorC, &zvAdObject::setBackgroundColorM,
                   &zvAdObject::setBackgroundColorY, &zvAdObject::setBackgroundColorK});
        break;
    case RecordKey::BackGroundColorShade:
        backGroundColorShade = number;
        break;
    case RecordKey::FrameWidth:
        setFrameWIdth(number);
        break;
    case RecordKey::FrameColor:
        frameColorName = value;
        break;
    case RecordKey::FrameColorValues:
        boxColour(frameColorName, {&zvAdObject::setFrameColorC, &zvAdObject::setFrameColorM,
                                   &zvAdObject::setFrameColorY, &zvAdObject::setFrameColorK});
        break;
    case RecordKey::FrameColorShade:
        FrameColorShade = number;
        break;
    case RecordKey::BoxRotation:
        boxRotation = number;
        break;
    case RecordKey::BoxOpacity:
        boxOpacity = number;
        break;
    case RecordKey::BoxInset:
        insetTop = localePiece(pieces, 0);
        insetLeft = localePiece(pieces, 1);
        insetBottom = localePiece(pieces, 2);
        insetRight = localePiece(pieces, 3);
        break;
    case RecordKey::BoxInsetMulti:
        insetsMulti = containsTrue(value);
        break;
    case RecordKey::LeadingRelative:
        relativeLeading = containsTrue(value);
        break;
    case RecordKey::CornerRadius:
        cornerRadius = number;
        break;
    }
}

// ---------------------------------------------------------------------------
// Storage

namespace {

// The stored columns with the values the box writes, in one order for the
// insert and the update.
ColumnValues storedColumns(const zvAdObjectTextData& box, int32_t setId) {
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
    adObjectSetId = setId;
    return id != 0 ? saveData() : saveNew();
}

bool zvAdObjectTextData::saveData() {
    if (id == 0) return saveNew();
    const BoundStatement update =
        updateStatement(QStringLiteral("ad_objects"), storedColumns(*this, adObjectSetId), id);
    Db::sqlExecute(update.text, update.values);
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
    id = Db::lastRowId();
    return true;
}

// ---------------------------------------------------------------------------
// Copy and helpers

std::shared_ptr<zvAdObject> zvAdObjectTextData::Copy() const {
    auto copy = std::make_shared<zvAdObjectTextData>();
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
    for (const QChar mark : QStringLiteral("*%-+/"))
        if (text.contains(mark)) return 0.0;
    return misc::readLocaleNumber(text);
}

QString zvAdObjectTextData::cleanUp(const QString& text) const {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QStringLiteral(" pt"));
    return cleaned;
}
