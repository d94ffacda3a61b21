/*
 * Handles the script commands for text boxes, their stories and wraps, and made colours. Each
 * handler reads groups of a matched Statement (names, expressions, lists) and evaluates them
 * through Machine, then checks ranges. It then looks up the box a variable names and writes a
 * StandInTextBox field or the document's colours. Values are read and checked before the box is
 * looked up, so a line failing on its value leaves the box unchanged. Templates over the part and
 * a member pointer make most setters one line, and a story setter writes the same box field as its
 * box counterpart.
 */
#include "platform/standin/text_box_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <array>
#include <cmath>
#include <optional>

#include "platform/standin/machine.h"

namespace standin {

namespace {

// A measure: a number, or the text of one (measureOf).
bool measure(Machine& machine, const Expression& expression, double* number, ScriptError* error) {
    // A single literal term already carries the measure its text reads as, so it is taken without
    // evaluating: "12,5 pt" gives 12.5. Anything else is evaluated; a number is taken as is and a
    // text is read with measureOf.
    if (expression.size() == 1 && expression.first().measure) {
        *number = *expression.first().measure;
        return true;
    }
    Value value;
    if (!machine.evaluate(expression, &value, error)) return false;
    if (value.kind == Value::Kind::number) {
        *number = value.number;
        return true;
    }
    if (value.kind == Value::Kind::text) {
        if (const auto read = measureOf(value.text)) {
            *number = *read;
            return true;
        }
    }
    return fail(error, -1700,
                QStringLiteral("Can't make %1 into type number.").arg(machine.render(value)));
}

// The measures of a list of count items into numbers; null numbers only reads them.
bool measures(Machine& machine, const QList<Expression>& list, qsizetype count, double* numbers,
              ScriptError* error) {
    // The list must hold exactly count items. They are read in order and the first failure stops
    // the rest; with numbers null every item is still read, so its errors still show.
    if (list.size() != count)
        return fail(error, -1700, QStringLiteral("A list of %1 items was expected.").arg(count));
    for (qsizetype i = 0; i < count; ++i) {
        double number = 0;
        if (!measure(machine, list.at(i), &number, error)) return false;
        if (numbers) numbers[i] = number;
    }
    return true;
}

bool isSet(const Statement& statement, int group) {
    // Only the exact name true counts; True or yes do not.
    return statement.name(group) == QLatin1String("true");
}

// The colour a name gives in a document: the colours made there, the
// applications' own few (in English and Swedish), and none for "None".
// False when the name is none of them.
bool findColor(const StandInDocument& document, const QString& name,
               std::optional<StandInColor>* color) {
    // Built-in names are tested before the document's made colours, so no made colour can shadow
    // them. Made colours are keyed in lower case, so any case finds them. Black has only its
    // fourth component at 1, in the cyan, magenta, yellow, key order makeColor stores. White and
    // paper give a default-constructed colour.
    const QString key = name.toLower();
    if (key == QLatin1String("none") || key == QLatin1String("ingen")) {
        color->reset();
    } else if (key == QLatin1String("black") || key == QLatin1String("svart")) {
        *color = StandInColor{0, 0, 0, 1};
    } else if (key == QLatin1String("white") || key == QLatin1String("vit") ||
               key == QLatin1String("paper")) {
        *color = StandInColor{};
    } else if (const auto made = document.colors.constFind(key); made != document.colors.cend()) {
        *color = *made;
    } else {
        return false;
    }
    return true;
}

bool namedColor(const StandInDocument& document, const QString& name,
                std::optional<StandInColor>* color, ScriptError* error) {
    return findColor(document, name, color) ||
           fail(error, -1728, QStringLiteral("Can't get color %1.").arg(quoted(name)));
}

// A new box at the bounds (top, left, bottom, right) of list group 2, named by
// the variable of group 1.
StandInTextBox* makeBox(Machine& machine, const Statement& statement, ScriptError* error) {
    // The four bounds are read and checked before the target document is fetched, so a bad line
    // makes no box. An infinite or NaN bound is refused.
    std::array<double, 4> bounds{};
    if (!measures(machine, statement.list(2), 4, bounds.data(), error)) return nullptr;
    for (const double bound : bounds)
        if (!std::isfinite(bound)) {
            fail(error, -50, QStringLiteral("The bounds are out of range."));
            return nullptr;
        }
    StandInDocument* document = machine.target(error);
    if (!document) return nullptr;
    StandInTextBox& box = machine.makeTextBox(*document);
    box.top = bounds[0];
    box.left = bounds[1];
    box.bottom = bounds[2];
    box.right = bounds[3];
    // Every new box starts with black text; the reference is assigned before the caller adds its
    // own defaults.
    box.textColor = StandInColor{0, 0, 0, 1};
    machine.assign(statement.name(1), machine.referenceTo(*document, box, Value::Part::box));
    return &box;
}

// The text of a tagged-text file: UTF-16 with its byte-order mark or UTF-8,
// without its tags, and without a first line that holds only tags (the
// XPress Tags header).
QString taggedText(const QByteArray& bytes) {
    QString text;
    // A byte-order mark picks UTF-16 in its byte order and is dropped; any other bytes are read as
    // UTF-8.
    if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    else
        text = QString::fromUtf8(bytes);
    // A tag is any run from < to the next > with no < or > inside. The first line is dropped only
    // when it is non-empty and holds nothing but tags and blanks, a CR before the break included.
    // So "<a><b>\nHello <i>x</i>" gives "Hello x".
    static const QRegularExpression tags(QStringLiteral("<[^<>]*>"));
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak >= 0 && !text.left(firstBreak).isEmpty() &&
        QString(text.left(firstBreak)).remove(tags).trimmed().isEmpty())
        text.remove(0, firstBreak + 1);
    return text.remove(tags);
}

// The text of the file that expression names goes into the box of the
// variable of group 1.
bool readTaggedFile(Machine& machine, const Statement& statement, const Expression& expression,
                    ScriptError* error) {
    QString path;
    // A missing path, a directory or a file that will not open all give -43. The file is read only
    // once the box is found, and its text replaces the box's whole text.
    if (!filePath(machine, expression, &path, error)) return false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    StandInTextBox* box = machine.boxOfVariable(statement.capture(1), statement.name(1),
                                                Value::Part::box, nullptr, error);
    if (!box) return false;
    box->text = taggedText(file.readAll());
    return true;
}

// The box or part that the variable of group 1 names.
template <Value::Part part>
StandInTextBox* boxOf(Machine& machine, const Statement& statement, ScriptError* error,
                      StandInDocument** document = nullptr) {
    return machine.boxOfVariable(statement.capture(1), statement.name(1), part, document, error);
}

// A text of the box or part that the line sets from group 2.
template <Value::Part part, QString StandInTextBox::*field>
bool setTextProperty(Machine& machine, const Statement& statement, ScriptError* error) {
    QString text;
    // The text is evaluated before the box is looked up. field is a member pointer, so one
    // template serves text and font for boxes and stories alike.
    if (!machine.evaluateText(statement.expression(2), &text, error)) return false;
    StandInTextBox* box = boxOf<part>(machine, statement, error);
    if (!box) return false;
    box->*field = text;
    return true;
}

// A measure of the box or part that the line sets from group 2; one outside
// the range is an error, as in the applications.
template <Value::Part part, double StandInTextBox::*field>
bool setMeasure(Machine& machine, const Statement& statement, ScriptError* error, double lowest,
                double highest) {
    double value = 0;
    if (!measure(machine, statement.expression(2), &value, error)) return false;
    // The negated range test also refuses NaN, which fails every comparison. For a box size, 0.05
    // and 1300 give -50, while 0.1 and 1296 pass.
    if (!(value >= lowest && value <= highest))
        return fail(error, -50, QStringLiteral("The value %1 is out of range.").arg(value));
    StandInTextBox* box = boxOf<part>(machine, statement, error);
    if (!box) return false;
    box->*field = value;
    return true;
}

// Which colour of a box a line sets.
enum class Paint { text, fill, frame };

std::optional<StandInColor>& paintOf(StandInTextBox& box, Paint paint) {
    // Returns a reference to the box's own optional, so namedColor writes the colour, or clears it
    // for None, straight into the box.
    return paint == Paint::text ? box.textColor : paint == Paint::fill ? box.fill : box.frameColor;
}

template <Value::Part part, Paint paint>
bool setColor(Machine& machine, const Statement& statement, ScriptError* error) {
    QString name;
    if (!machine.evaluateText(statement.expression(2), &name, error)) return false;
    StandInDocument* document = nullptr;
    StandInTextBox* box = boxOf<part>(machine, statement, error, &document);
    // The box is found first because colours are looked up in its document; an unknown name leaves
    // the colour unchanged.
    return box && namedColor(*document, name, &paintOf(*box, paint), error);
}

// A setting the stand-in does not draw: the box or part must exist and every
// measure of the line must read.
template <Value::Part part>
bool acceptSetting(Machine& machine, const Statement& statement, ScriptError* error) {
    // Every list is read as measures of whatever length it has, and every non-empty expression is
    // evaluated with its result discarded. An unreadable value thus still fails the line, though
    // nothing is stored.
    for (const QList<Expression>& list : statement.lists) {
        if (!measures(machine, list, list.size(), nullptr, error)) return false;
    }
    for (const Expression& expression : statement.expressions) {
        Value value;
        if (!expression.isEmpty() && !machine.evaluate(expression, &value, error)) return false;
    }
    return boxOf<part>(machine, statement, error) != nullptr;
}

// A part of the box of variable group 2 named by the variable of group 1.
template <Value::Part part>
bool referToPart(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInDocument* document = nullptr;
    // The box is looked up as a box even when a story or wrap is wanted; the reference then
    // carries the wanted part.
    StandInTextBox* box = machine.boxOfVariable(statement.capture(2), statement.name(2),
                                                Value::Part::box, &document, error);
    if (!box) return false;
    machine.assign(statement.name(1), machine.referenceTo(*document, *box, part));
    return true;
}

// A colour made in the target document under the name of group name from the
// four components of list group components, each from 0 to full.
bool makeColor(Machine& machine, const Statement& statement, int name, int components, double full,
               QString* madeName, ScriptError* error) {
    QString colorName;
    std::array<double, 4> cmyk{};
    // The name is evaluated before the components, so a bad name is reported first.
    if (!machine.evaluateText(statement.expression(name), &colorName, error) ||
        !measures(machine, statement.list(components), 4, cmyk.data(), error))
        return false;
    for (const double component : cmyk)
        if (!(component >= 0 && component <= full))
            return fail(error, -50, QStringLiteral("The color value is out of range."));
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    std::optional<StandInColor> known;
    // An empty name is refused with -10000, and so is one findColor already knows, in any case,
    // built-in names like black and None included. No made colour can then hide another.
    if (colorName.isEmpty() || findColor(*document, colorName, &known))
        return fail(error, -10000,
                    QStringLiteral("The name %1 is already in use.").arg(quoted(colorName)));
    *madeName = colorName;
    // Components are stored divided by full, giving 0 to 1 on every command's scale: 32767.5 of
    // 65535 and 50 of 100 both become 0.5. The key is lower case to match findColor's lookup.
    document->colors.insert(
        colorName.toLower(),
        StandInColor{cmyk.at(0) / full, cmyk.at(1) / full, cmyk.at(2) / full, cmyk.at(3) / full});
    return true;
}

} // namespace

bool quarkMakeTextBox(Machine& machine, const Statement& statement, ScriptError* error) {
    // makeBox has already set the bounds and black text and assigned the variable; only the
    // defaults of this application are added here.
    StandInTextBox* box = makeBox(machine, statement, error);
    if (!box) return false;
    // A new QuarkXPress box: white, with a black frame of no width.
    box->fill = StandInColor{};
    box->frameColor = StandInColor{0, 0, 0, 1};
    return true;
}

bool indesignMakeTextFrame(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInTextBox* box = makeBox(machine, statement, error);
    if (!box) return false;
    // A new InDesign frame: no fill, a stroke of 1 point without colour.
    box->frameWidth = 1;
    return true;
}

bool quarkImportText(Machine& machine, const Statement& statement, ScriptError* error) {
    // The files come as a list that must hold exactly one item; otherwise -1700, and nothing is
    // read.
    const QList<Expression>& files = statement.list(2);
    if (files.size() != 1)
        return fail(error, -1700, QStringLiteral("Can't make the list into type alias."));
    return readTaggedFile(machine, statement, files.first(), error);
}

bool indesignPlaceText(Machine& machine, const Statement& statement, ScriptError* error) {
    // Here the file is a plain expression, not a list.
    return readTaggedFile(machine, statement, statement.expression(2), error);
}

// Accepts the line without reading any of its groups, so it never fails and changes nothing.
bool setImportStyles(Machine&, const Statement&, ScriptError*) {
    return true;
}

bool setStyle(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInTextBox* box = boxOf<Value::Part::box>(machine, statement, error);
    if (!box) return false;
    // Names are compared in this case. bold and italic each turn their flag on and keep the other,
    // plain turns both off, and any other name keeps both. bold then italic leaves both on.
    const QString& style = statement.name(2);
    box->bold = style == QLatin1String("bold") || (box->bold && style != QLatin1String("plain"));
    box->italic =
        style == QLatin1String("italic") || (box->italic && style != QLatin1String("plain"));
    return true;
}

bool setRelativeLeading(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInTextBox* box = boxOf<Value::Part::box>(machine, statement, error);
    if (!box) return false;
    // Any name other than true turns relative leading off.
    box->relativeLeading = isSet(statement, 2);
    return true;
}

bool coerceLeading(Machine& machine, const Statement& statement, ScriptError* error) {
    Value leading;
    leading.kind = Value::Kind::number;
    // No range check here, unlike setBoxLeading; the measure goes as a number into the variable of
    // group 2.
    if (!measure(machine, statement.expression(1), &leading.number, error)) return false;
    machine.assign(statement.name(2), leading);
    return true;
}

bool quarkMakeColorSpec(Machine& machine, const Statement& statement, ScriptError* error) {
    QString name;
    // Name from group 1 and components from list group 2 on a scale of 65535; the made name goes
    // to no variable.
    return makeColor(machine, statement, 1, 2, 65535, &name, error);
}

bool indesignMakeColor(Machine& machine, const Statement& statement, ScriptError* error) {
    QString name;
    // Name from group 2 and components from list group 3 on a scale of 100; the name is then
    // assigned as a text to the variable of group 1.
    if (!makeColor(machine, statement, 2, 3, 100, &name, error)) return false;
    machine.assign(statement.name(1), textValue(name));
    return true;
}

bool setBoxText(Machine& machine, const Statement& statement, ScriptError* error) {
    return setTextProperty<Value::Part::box, &StandInTextBox::text>(machine, statement, error);
}

bool setBoxFont(Machine& machine, const Statement& statement, ScriptError* error) {
    return setTextProperty<Value::Part::box, &StandInTextBox::font>(machine, statement, error);
}

bool setBoxSize(Machine& machine, const Statement& statement, ScriptError* error) {
    // Sizes from 0.1 to 1296; setStorySize uses the same field and range.
    return setMeasure<Value::Part::box, &StandInTextBox::size>(machine, statement, error, 0.1,
                                                               1296.0);
}

bool setBoxTextColor(Machine& machine, const Statement& statement, ScriptError* error) {
    return setColor<Value::Part::box, Paint::text>(machine, statement, error);
}

bool setBoxTextShade(Machine& machine, const Statement& statement, ScriptError* error) {
    // Shades are percentages from 0 to 100, here and for fill and frame.
    return setMeasure<Value::Part::box, &StandInTextBox::textShade>(machine, statement, error, 0.0,
                                                                    100.0);
}

bool setBoxLeading(Machine& machine, const Statement& statement, ScriptError* error) {
    return setMeasure<Value::Part::box, &StandInTextBox::leading>(machine, statement, error,
                                                                  -5000.0, 5000.0);
}

bool setFillColor(Machine& machine, const Statement& statement, ScriptError* error) {
    return setColor<Value::Part::box, Paint::fill>(machine, statement, error);
}

bool setFillShade(Machine& machine, const Statement& statement, ScriptError* error) {
    return setMeasure<Value::Part::box, &StandInTextBox::fillShade>(machine, statement, error, 0.0,
                                                                    100.0);
}

bool setFrameWidth(Machine& machine, const Statement& statement, ScriptError* error) {
    // Frame widths from 0 to 864.
    return setMeasure<Value::Part::box, &StandInTextBox::frameWidth>(machine, statement, error, 0.0,
                                                                     864.0);
}

bool setFrameColor(Machine& machine, const Statement& statement, ScriptError* error) {
    return setColor<Value::Part::box, Paint::frame>(machine, statement, error);
}

bool setFrameShade(Machine& machine, const Statement& statement, ScriptError* error) {
    return setMeasure<Value::Part::box, &StandInTextBox::frameShade>(machine, statement, error, 0.0,
                                                                     100.0);
}

bool acceptBoxSetting(Machine& machine, const Statement& statement, ScriptError* error) {
    return acceptSetting<Value::Part::box>(machine, statement, error);
}

bool referToStory(Machine& machine, const Statement& statement, ScriptError* error) {
    return referToPart<Value::Part::story>(machine, statement, error);
}

bool referToWrap(Machine& machine, const Statement& statement, ScriptError* error) {
    return referToPart<Value::Part::wrap>(machine, statement, error);
}

bool setStorySize(Machine& machine, const Statement& statement, ScriptError* error) {
    return setMeasure<Value::Part::story, &StandInTextBox::size>(machine, statement, error, 0.1,
                                                                 1296.0);
}

bool setStoryFont(Machine& machine, const Statement& statement, ScriptError* error) {
    return setTextProperty<Value::Part::story, &StandInTextBox::font>(machine, statement, error);
}

bool setStoryLeading(Machine& machine, const Statement& statement, ScriptError* error) {
    return setMeasure<Value::Part::story, &StandInTextBox::leading>(machine, statement, error,
                                                                    -5000.0, 5000.0);
}

bool setStoryTextColor(Machine& machine, const Statement& statement, ScriptError* error) {
    return setColor<Value::Part::story, Paint::text>(machine, statement, error);
}

bool acceptStorySetting(Machine& machine, const Statement& statement, ScriptError* error) {
    return acceptSetting<Value::Part::story>(machine, statement, error);
}

// Wrap settings are only checked; nothing is stored.
bool acceptWrapSetting(Machine& machine, const Statement& statement, ScriptError* error) {
    return acceptSetting<Value::Part::wrap>(machine, statement, error);
}

} // namespace standin
