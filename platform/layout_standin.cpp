#include "platform/layout_standin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/mac_roman.h"
#include "platform/script_path.h"

namespace {

const QString kFinder = QStringLiteral("Finder");
const QString kQuark = QStringLiteral("QuarkXPress");
const QString kInDesign = QStringLiteral("Adobe InDesign CS5");

// The applications whose terms a line may use.
enum Dictionary : unsigned {
    finder = 1,
    quark = 2,
    indesign = 4,
    layout = quark | indesign,
};

unsigned dictionaryOf(const QString& application) {
    if (application.compare(kFinder, Qt::CaseInsensitive) == 0) return finder;
    if (application.compare(kQuark, Qt::CaseInsensitive) == 0) return quark;
    if (application.compare(kInDesign, Qt::CaseInsensitive) == 0) return indesign;
    return 0;
}

struct ScriptError {
    int number = 0;
    QString message;
};

struct Value {
    enum class Kind { none, text, number, document, box } kind = Kind::none;
    // What of a text box a reference names: the box itself, its story (the
    // text), or its text wrap preferences.
    enum class Part { box, story, wrap };
    QString text;
    double number = 0;
    QString application;
    int documentId = 0;
    int boxId = 0;
    Part part = Part::box;
};

Value textValue(const QString& text) {
    Value value;
    value.kind = Value::Kind::text;
    value.text = text;
    return value;
}

QString numberText(double number) { return QString::number(number, 'g', 15); }

QString quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One part of an expression; parts are joined with "&".
struct Term {
    enum class Kind { text, number, variable, makeDocument, pageName } kind = Kind::text;
    QString text;
    double number = 0;
};
using Expression = QList<Term>;

const QRegularExpression& numberPattern() {
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return pattern;
}

const QRegularExpression& identifierPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern;
}

// Calls stop(i) for every character i that stands outside string literals, up
// to the first for which it answers true. False when a literal is left open.
template <typename Stop> bool scanOutsideLiterals(const QString& code, Stop stop) {
    bool inText = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inText) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inText = false;
        } else if (c == QLatin1Char('"')) {
            inText = true;
        } else if (stop(i)) {
            return true;
        }
    }
    return !inText;
}

// The code of a line without its comment. False when a string literal is left
// open.
bool codeOfLine(const QString& line, QString* code) {
    qsizetype end = line.size();
    const bool closed = scanOutsideLiterals(line, [&](qsizetype i) {
        if (QStringView(line).mid(i, 2) != QLatin1String("--")) return false;
        end = i;
        return true;
    });
    *code = line.left(end).trimmed();
    return closed;
}

// The text of a code that is exactly one string literal.
std::optional<QString> literalText(const QString& code) {
    if (code.size() < 2 || !code.startsWith(QLatin1Char('"'))) return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            if (i != code.size() - 1) return std::nullopt;
            return text;
        }
        if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            const QChar next = code.at(++i);
            if (next == QLatin1Char('n'))
                text += QLatin1Char('\n');
            else if (next == QLatin1Char('r'))
                text += QLatin1Char('\r');
            else if (next == QLatin1Char('t'))
                text += QLatin1Char('\t');
            else
                text += next;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

// The parts of a code between the separators that stand outside literals.
QStringList splitOutsideLiterals(const QString& code, QChar separator) {
    QStringList parts;
    qsizetype start = 0;
    scanOutsideLiterals(code, [&](qsizetype i) {
        if (code.at(i) == separator) {
            parts << code.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return false;
    });
    parts << code.mid(start).trimmed();
    return parts;
}

std::optional<Expression> parseExpression(const QString& code, unsigned dictionary) {
    Expression expression;
    // The parts of an expression are joined with "&".
    for (const QString& part : splitOutsideLiterals(code, QLatin1Char('&'))) {
        Term term;
        if (const auto text = literalText(part)) {
            term.text = *text;
        } else if (numberPattern().match(part).hasMatch()) {
            term.kind = Term::Kind::number;
            term.number = part.toDouble();
        } else if ((dictionary & layout) &&
                   part.compare(QLatin1String("make document at beginning"), Qt::CaseInsensitive) ==
                       0) {
            term.kind = Term::Kind::makeDocument;
        } else if ((dictionary & layout) &&
                   part.compare(QLatin1String("name of page 1"), Qt::CaseInsensitive) == 0) {
            term.kind = Term::Kind::pageName;
        } else if (identifierPattern().match(part).hasMatch()) {
            term.kind = Term::Kind::variable;
            term.text = part.toLower();
        } else {
            return std::nullopt;
        }
        expression << term;
    }
    return expression;
}

// The items of a list, written without its braces.
std::optional<QList<Expression>> parseList(const QString& items, unsigned dictionary) {
    QList<Expression> list;
    for (const QString& item : splitOutsideLiterals(items, QLatin1Char(','))) {
        const auto expression = parseExpression(item, dictionary);
        if (!expression) return std::nullopt;
        list << *expression;
    }
    return list;
}

// The lines of a script: AppleScript takes a carriage return, a line feed or
// both as a line's end, except inside a string literal, which may hold line
// breaks. False when a literal is left open at the end.
bool scriptLines(const QString& script, QStringList* lines) {
    qsizetype start = 0;
    const bool closed = scanOutsideLiterals(script, [&](qsizetype i) {
        const QChar c = script.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) return false;
        // The line feed of a CR LF pair ends no further line.
        if (c == QLatin1Char('\n') && i > 0 && script.at(i - 1) == QLatin1Char('\r') &&
            start == i) {
            start = i + 1;
            return false;
        }
        *lines << script.mid(start, i - start);
        start = i + 1;
        return false;
    });
    *lines << script.mid(start);
    return closed;
}

// --- Commands ---------------------------------------------------------------

class Machine;

struct Statement;
using Perform = bool (*)(Machine&, const Statement&, ScriptError*);

// Where a command may stand: inside "tell document N" of its application,
// directly inside "tell application", or in either.
enum class Where { document, application, anywhere };

struct Command {
    const char* pattern;
    unsigned dictionaries;
    Where where;
    // The capture groups that hold expressions (bit n for group n).
    unsigned expressionGroups;
    Perform perform;
    // The capture groups that hold lists "{a, b, …}" of expressions; they are
    // written inside the braces of the pattern.
    unsigned listGroups = 0;
};

struct Statement {
    const Command* command = nullptr;
    QStringList captures;
    QHash<int, Expression> expressions;
    QHash<int, QList<Expression>> lists;
};

struct Node {
    enum class Kind {
        tellApplication,
        tellDocument,
        ifFileExists,
        tryBlock,
        returnValue,
        assign,
        command
    };
    Kind kind = Kind::command;
    QString name;
    int index = 0;
    Expression expression;
    bool hasExpression = false;
    Statement statement;
    QList<Node> body;
    QList<Node> otherwise;
};

} // namespace

struct LayoutStandIn::State {
    struct Application {
        // The front document first.
        QList<StandInDocument> documents;
        int made = 0;
    };
    QHash<QString, Application> applications;
    QString epsPageRange;
    int lastDocumentId = 0;
    int lastTextBoxId = 0;

    Application& application(const QString& name) { return applications[name.toLower()]; }
};

namespace {

class Machine {
public:
    explicit Machine(LayoutStandIn::State& state) : m_state(state) {}

    // Runs the nodes; answers false at an error that no try block caught.
    bool run(const QList<Node>& nodes, ScriptError* error);
    const Value& result() const { return m_result; }
    QString render(const Value& value) const;

    bool evaluate(const Expression& expression, Value* value, ScriptError* error);
    bool evaluateText(const Expression& expression, QString* text, ScriptError* error);
    bool evaluateNumber(const Expression& expression, double* number, ScriptError* error);
    bool asText(const Value& value, QString* text, ScriptError* error) const;

    QString application() const { return m_application; }
    LayoutStandIn::State::Application& applicationState() {
        return m_state.application(m_application);
    }
    // The document of the enclosing "tell document N".
    StandInDocument* target(ScriptError* error) { return documentAt(m_documentIndex, error); }
    StandInDocument* documentAt(int index, ScriptError* error);
    StandInDocument* documentOfVariable(const QString& name, ScriptError* error);
    StandInDocument& makeDocument(double width, double height);
    Value referenceTo(const StandInDocument& document) const;
    LayoutStandIn::State& state() { return m_state; }

    void assign(const QString& variable, const Value& value) {
        m_variables.insert(variable.toLower(), value);
    }
    QString& textItemDelimiters() { return m_delimiters; }
    // A new text box on top of the document's others.
    StandInTextBox& makeTextBox(StandInDocument& document);
    Value referenceTo(const StandInDocument& document, const StandInTextBox& box,
                      Value::Part part) const;
    // The box that a variable names as the part, and the document it lies in.
    StandInTextBox* boxOfVariable(const QString& name, Value::Part part, StandInDocument** document,
                                  ScriptError* error);

private:
    bool runNode(const Node& node, ScriptError* error);

    LayoutStandIn::State& m_state;
    QHash<QString, Value> m_variables;
    QString m_application;
    QString m_delimiters;
    int m_documentIndex = 0;
    bool m_returned = false;
    Value m_result;
};

bool fail(ScriptError* error, int number, const QString& message) {
    *error = {number, message};
    return false;
}

bool pageSize(Machine& machine, const Expression& width, const Expression& height, double* w,
              double* h, ScriptError* error) {
    if (!machine.evaluateNumber(width, w, error) || !machine.evaluateNumber(height, h, error))
        return false;
    if (!std::isfinite(*w) || !std::isfinite(*h) || *w <= 0 || *h <= 0)
        return fail(error, -50, QStringLiteral("The page size is out of range."));
    return true;
}

// The absolute path of this platform that a script's path names.
bool filePath(Machine& machine, const Expression& expression, QString* path, ScriptError* error) {
    QString text;
    if (!machine.evaluateText(expression, &text, error)) return false;
    *path = scriptpath::fromScriptPath(text);
    if (path->isEmpty() || !QDir::isAbsolutePath(*path))
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(text));
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes, ScriptError* error) {
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    // Written straight, as the applications write their files.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        return fail(error, -5000, QStringLiteral("Can't save %1.").arg(path));
    return true;
}

// Documents are looked up only after the line's values are evaluated, since an
// evaluation may open a document and so move the others.

bool saveEps(Machine& machine, const Statement& statement, int group, ScriptError* error) {
    QString path;
    if (!filePath(machine, statement.expressions.value(group), &path, error)) return false;
    StandInDocument* document = machine.target(error);
    return document &&
           writeFile(path, LayoutStandIn::epsFile(*document, machine.application()), error);
}

// number: the document's number; none for the document of "tell document N".
bool saveDocument(Machine& machine, std::optional<int> number, const Expression& where,
                  ScriptError* error) {
    QString path;
    if (!filePath(machine, where, &path, error)) return false;
    StandInDocument* document = number ? machine.documentAt(*number, error) : machine.target(error);
    if (!document) return false;
    if (!writeFile(path, LayoutStandIn::documentFile(*document, machine.application()), error))
        return false;
    // A saved document takes the name of its file, as in the applications.
    document->name = QFileInfo(path).fileName();
    return true;
}

bool closeTarget(Machine& machine, const Statement&, ScriptError* error) {
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    const int id = document->id;
    auto& documents = machine.applicationState().documents;
    documents.removeIf([id](const StandInDocument& open) { return open.id == id; });
    return true;
}

bool quarkMakeDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    if (!pageSize(machine, statement.expressions.value(1), statement.expressions.value(2), &width,
                  &height, error))
        return false;
    machine.makeDocument(width, height);
    return true;
}

bool setPageSize(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    if (!pageSize(machine, statement.expressions.value(1), statement.expressions.value(2), &width,
                  &height, error))
        return false;
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}

bool openTemplate(Machine& machine, const Statement& statement, ScriptError* error) {
    QString path;
    if (!filePath(machine, statement.expressions.value(1), &path, error)) return false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    StandInDocument read;
    if (!LayoutStandIn::readDocumentFile(file.readAll(), machine.application(), &read))
        return fail(error, -1708,
                    QStringLiteral("%1 is not a document of %2.").arg(path, machine.application()));
    StandInDocument& opened = machine.makeDocument(read.pageWidth, read.pageHeight);
    opened.name = QFileInfo(path).fileName();
    return true;
}

bool setMargin(Machine& machine, const Statement& statement, ScriptError* error) {
    Value margin;
    if (!machine.documentOfVariable(statement.captures.value(4), error) ||
        !machine.evaluate(statement.expressions.value(5), &margin, error))
        return false;
    return true;
}

bool setDocumentPreferences(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    if (!pageSize(machine, statement.expressions.value(2), statement.expressions.value(3), &width,
                  &height, error))
        return false;
    StandInDocument* document = machine.documentOfVariable(statement.captures.value(1), error);
    if (!document) return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}

bool setEpsPageRange(Machine& machine, const Statement& statement, ScriptError* error) {
    return machine.evaluateText(statement.expressions.value(1), &machine.state().epsPageRange,
                                error);
}

bool exportEps(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveEps(machine, statement, 1, error);
}

bool saveTargetDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveDocument(machine, std::nullopt, statement.expressions.value(1), error);
}

bool saveNumberedDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveDocument(machine, statement.captures.value(1).toInt(),
                        statement.expressions.value(2), error);
}

bool quarkSaveEps(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveEps(machine, statement, 1, error);
}

// --- Text boxes ------------------------------------------------------------------

// A measure: a number, or the text of a number with a point or a comma as its
// decimal mark and the unit "pt" or "mm" after it, as the applications read
// measures typed in any locale.
bool measure(Machine& machine, const Expression& expression, double* number, ScriptError* error) {
    Value value;
    if (!machine.evaluate(expression, &value, error)) return false;
    if (value.kind == Value::Kind::number) {
        *number = value.number;
        return true;
    }
    if (value.kind == Value::Kind::text) {
        QString text = value.text.trimmed();
        if (text.endsWith(QLatin1String("pt"), Qt::CaseInsensitive) ||
            text.endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
            text.chop(2);
        text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        if (numberPattern().match(text).hasMatch()) {
            *number = text.toDouble();
            return true;
        }
    }
    return fail(error, -1700,
                QStringLiteral("Can't make %1 into type number.").arg(machine.render(value)));
}

bool measures(Machine& machine, const QList<Expression>& list, qsizetype count,
              QList<double>* numbers, ScriptError* error) {
    if (list.size() != count)
        return fail(error, -1700, QStringLiteral("A list of %1 items was expected.").arg(count));
    for (const Expression& item : list) {
        double number = 0;
        if (!measure(machine, item, &number, error)) return false;
        *numbers << number;
    }
    return true;
}

bool isSet(const Statement& statement, int group) {
    return statement.captures.value(group).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The colour a name gives in a document: the colours made there, the
// applications' own few (in English and Swedish), and none for "None".
bool namedColor(const StandInDocument& document, const QString& name,
                std::optional<StandInColor>* color, ScriptError* error) {
    const QString key = name.toLower();
    if (key == QLatin1String("none") || key == QLatin1String("ingen")) {
        color->reset();
    } else if (key == QLatin1String("black") || key == QLatin1String("svart")) {
        *color = StandInColor{0, 0, 0, 1};
    } else if (key == QLatin1String("white") || key == QLatin1String("vit") ||
               key == QLatin1String("paper")) {
        *color = StandInColor{};
    } else if (document.colors.contains(key)) {
        *color = document.colors.value(key);
    } else {
        return fail(error, -1728, QStringLiteral("Can't get color %1.").arg(quoted(name)));
    }
    return true;
}

// A new box at the bounds (top, left, bottom, right) of list group 2, named by
// the variable of group 1.
StandInTextBox* makeBox(Machine& machine, const Statement& statement, ScriptError* error) {
    QList<double> bounds;
    if (!measures(machine, statement.lists.value(2), 4, &bounds, error)) return nullptr;
    for (const double bound : bounds)
        if (!std::isfinite(bound)) {
            fail(error, -50, QStringLiteral("The bounds are out of range."));
            return nullptr;
        }
    StandInDocument* document = machine.target(error);
    if (!document) return nullptr;
    StandInTextBox& box = machine.makeTextBox(*document);
    box.top = bounds.at(0);
    box.left = bounds.at(1);
    box.bottom = bounds.at(2);
    box.right = bounds.at(3);
    box.textColor = StandInColor{0, 0, 0, 1};
    machine.assign(statement.captures.value(1),
                   machine.referenceTo(*document, box, Value::Part::box));
    return &box;
}

bool quarkMakeTextBox(Machine& machine, const Statement& statement, ScriptError* error) {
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

// The text of a tagged-text file: UTF-16 with its byte-order mark or UTF-8,
// without its tags, and without a first line that holds only tags (the
// XPress Tags header).
QString taggedText(const QByteArray& bytes) {
    QString text;
    if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    else
        text = QString::fromUtf8(bytes);
    static const QRegularExpression tags(QStringLiteral("<[^<>]*>"));
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak >= 0 && !text.left(firstBreak).isEmpty() &&
        QString(text.left(firstBreak)).remove(tags).trimmed().isEmpty())
        text.remove(0, firstBreak + 1);
    return text.remove(tags);
}

// The text of the file that expression names goes into the box of variable.
bool readTaggedFile(Machine& machine, const QString& variable, const Expression& expression,
                    ScriptError* error) {
    QString path;
    if (!filePath(machine, expression, &path, error)) return false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    StandInTextBox* box = machine.boxOfVariable(variable, Value::Part::box, nullptr, error);
    if (!box) return false;
    box->text = taggedText(file.readAll());
    return true;
}

bool quarkImportText(Machine& machine, const Statement& statement, ScriptError* error) {
    const QList<Expression> files = statement.lists.value(2);
    if (files.size() != 1)
        return fail(error, -1700, QStringLiteral("Can't make the list into type alias."));
    return readTaggedFile(machine, statement.captures.value(1), files.first(), error);
}

bool indesignPlaceText(Machine& machine, const Statement& statement, ScriptError* error) {
    return readTaggedFile(machine, statement.captures.value(1), statement.expressions.value(2),
                          error);
}

// The box or part that the variable of group 1 names.
template <Value::Part part>
StandInTextBox* boxOf(Machine& machine, const Statement& statement, ScriptError* error,
                      StandInDocument** document = nullptr) {
    return machine.boxOfVariable(statement.captures.value(1), part, document, error);
}

// A text of the box or part that the line sets from group 2.
template <Value::Part part, QString StandInTextBox::*field>
bool setTextProperty(Machine& machine, const Statement& statement, ScriptError* error) {
    QString text;
    if (!machine.evaluateText(statement.expressions.value(2), &text, error)) return false;
    StandInTextBox* box = boxOf<part>(machine, statement, error);
    if (!box) return false;
    box->*field = text;
    return true;
}

// The values a measure may take, as in the applications.
struct MeasureRange {
    double lowest;
    double highest;
};
constexpr MeasureRange kTextSizeRange{0.1, 1296.0};
constexpr MeasureRange kShadeRange{0.0, 100.0};
constexpr MeasureRange kLeadingRange{-5000.0, 5000.0};
constexpr MeasureRange kFrameWidthRange{0.0, 864.0};

// A measure of the box or part that the line sets from group 2; one outside
// the range is an error, as in the applications.
template <Value::Part part, double StandInTextBox::*field, const MeasureRange& range>
bool setMeasure(Machine& machine, const Statement& statement, ScriptError* error) {
    double value = 0;
    if (!measure(machine, statement.expressions.value(2), &value, error)) return false;
    if (!(value >= range.lowest && value <= range.highest))
        return fail(error, -50, QStringLiteral("The value %1 is out of range.").arg(value));
    StandInTextBox* box = boxOf<part>(machine, statement, error);
    if (!box) return false;
    box->*field = value;
    return true;
}

bool setStyle(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInTextBox* box = boxOf<Value::Part::box>(machine, statement, error);
    if (!box) return false;
    const QString style = statement.captures.value(2).toLower();
    box->bold = style == QLatin1String("bold") || (box->bold && style != QLatin1String("plain"));
    box->italic =
        style == QLatin1String("italic") || (box->italic && style != QLatin1String("plain"));
    return true;
}

bool setRelativeLeading(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInTextBox* box = boxOf<Value::Part::box>(machine, statement, error);
    if (!box) return false;
    box->relativeLeading = isSet(statement, 2);
    return true;
}

bool coerceLeading(Machine& machine, const Statement& statement, ScriptError* error) {
    Value leading;
    leading.kind = Value::Kind::number;
    if (!measure(machine, statement.expressions.value(1), &leading.number, error)) return false;
    machine.assign(statement.captures.value(2), leading);
    return true;
}

// Which colour of a box a line sets.
enum class Paint { text, fill, frame };

std::optional<StandInColor>& paintOf(StandInTextBox& box, Paint paint) {
    return paint == Paint::text ? box.textColor : paint == Paint::fill ? box.fill : box.frameColor;
}

template <Value::Part part, Paint paint>
bool setColor(Machine& machine, const Statement& statement, ScriptError* error) {
    QString name;
    if (!machine.evaluateText(statement.expressions.value(2), &name, error)) return false;
    StandInDocument* document = nullptr;
    StandInTextBox* box = boxOf<part>(machine, statement, error, &document);
    return box && namedColor(*document, name, &paintOf(*box, paint), error);
}

// A setting the stand-in does not draw: the box must exist and every measure
// of the line must read.
template <Value::Part part>
bool acceptSetting(Machine& machine, const Statement& statement, ScriptError* error) {
    for (const QList<Expression>& list : statement.lists) {
        QList<double> numbers;
        if (!measures(machine, list, list.size(), &numbers, error)) return false;
    }
    for (auto expression = statement.expressions.cbegin();
         expression != statement.expressions.cend(); ++expression) {
        Value value;
        if (!machine.evaluate(expression.value(), &value, error)) return false;
    }
    return boxOf<part>(machine, statement, error) != nullptr;
}

// A part of the box of variable group 2 named by the variable of group 1.
template <Value::Part part>
bool referToPart(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInDocument* document = nullptr;
    StandInTextBox* box =
        machine.boxOfVariable(statement.captures.value(2), Value::Part::box, &document, error);
    if (!box) return false;
    machine.assign(statement.captures.value(1), machine.referenceTo(*document, *box, part));
    return true;
}

// A colour made in the target document under the name of group name from the
// four components of list group components, each from 0 to full.
bool makeColor(Machine& machine, const Statement& statement, int name, int components, double full,
               QString* madeName, ScriptError* error) {
    QString colorName;
    QList<double> cmyk;
    if (!machine.evaluateText(statement.expressions.value(name), &colorName, error) ||
        !measures(machine, statement.lists.value(components), 4, &cmyk, error))
        return false;
    for (const double component : cmyk)
        if (!(component >= 0 && component <= full))
            return fail(error, -50, QStringLiteral("The color value is out of range."));
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    std::optional<StandInColor> known;
    ScriptError unknown;
    if (colorName.isEmpty() || namedColor(*document, colorName, &known, &unknown))
        return fail(error, -10000,
                    QStringLiteral("The name %1 is already in use.").arg(quoted(colorName)));
    *madeName = colorName;
    document->colors.insert(
        colorName.toLower(),
        StandInColor{cmyk.at(0) / full, cmyk.at(1) / full, cmyk.at(2) / full, cmyk.at(3) / full});
    return true;
}

bool quarkMakeColorSpec(Machine& machine, const Statement& statement, ScriptError* error) {
    QString name;
    return makeColor(machine, statement, 1, 2, 65535, &name, error);
}

bool indesignMakeColor(Machine& machine, const Statement& statement, ScriptError* error) {
    QString name;
    if (!makeColor(machine, statement, 2, 3, 100, &name, error)) return false;
    machine.assign(statement.captures.value(1), textValue(name));
    return true;
}

bool keepDelimiters(Machine& machine, const Statement& statement, ScriptError*) {
    machine.assign(statement.captures.value(1), textValue(machine.textItemDelimiters()));
    return true;
}

bool setDelimiters(Machine& machine, const Statement& statement, ScriptError* error) {
    return machine.evaluateText(statement.expressions.value(1), &machine.textItemDelimiters(),
                                error);
}

bool setImportStyles(Machine&, const Statement&, ScriptError*) {
    return true;
}

constexpr unsigned group(int n) { return 1u << n; }

// The lines the stand-in knows besides the blocks, "return" and "set <variable>
// to"; the first whose pattern matches the whole line is taken.
const Command kCommands[] = {
    {"make document at beginning with properties \\{page width:([^,{}]+), page height:([^,{}]+)\\}",
     quark, Where::application, group(1) | group(2), quarkMakeDocument},
    {"open alias (.+) as alias use doc prefs yes", quark, Where::application, group(1),
     openTemplate},
    {"open alias (.+)", indesign, Where::application, group(1), openTemplate},
    {"set properties to \\{page width:([^,{}]+), page height:([^,{}]+)\\}", layout, Where::document,
     group(1) | group(2), setPageSize},
    {"set (left|right|bottom|top) of (margin preferences|\\(margin preferences\\)) of "
     "(every page of (?:master spread 1 of )?)?([A-Za-z_][A-Za-z0-9_]*) to (.+)",
     indesign, Where::application, group(5), setMargin},
    {"set properties of ([A-Za-z_][A-Za-z0-9_]*) to \\{document preferences:\\{page "
     "width:([^,{}]+), page height:([^,{}]+)\\}\\}",
     indesign, Where::application, group(2) | group(3), setDocumentPreferences},
    {"set page range of EPS export preferences of application \"Adobe InDesign CS4\" to (.+)",
     indesign, Where::document, group(1), setEpsPageRange},
    {"export format EPS type to (.+) without showing options", indesign, Where::document, group(1),
     exportEps},
    {"save to (.+)", indesign, Where::document, group(1), saveTargetDocument},
    {"save document (\\d+) to (.+)", indesign, Where::application, group(2), saveNumberedDocument},
    {"close saving no", indesign, Where::document, 0, closeTarget},
    {"save page 1 of spread 1 in (.+) EPS format ASCII EPS EPS data binary EPS with include "
     "preview",
     quark, Where::document, group(1), quarkSaveEps},
    {"save in (.+) without template", quark, Where::document, group(1), saveTargetDocument},
    {"save document (\\d+) in (.+) without template", quark, Where::application, group(2),
     saveNumberedDocument},
    {"close without saving", quark, Where::document, 0, closeTarget},
    // AppleScript's own, in any tell block.
    {"set ([A-Za-z_][A-Za-z0-9_]*) to AppleScript's text item delimiters", finder | layout,
     Where::anywhere, 0, keepDelimiters, 0},
    {"set AppleScript's text item delimiters to (.+)", finder | layout, Where::anywhere, group(1),
     setDelimiters, 0},
    // QuarkXPress text boxes.
    {"set import styles to (true|false)", quark, Where::application, 0, setImportStyles, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to make new text box at beginning with properties "
     "\\{bounds:\\{(.+)\\}\\}",
     quark, Where::document, 0, quarkMakeTextBox, group(2)},
    {"set every text of ([A-Za-z_][A-Za-z0-9_]*) to alias \\{(.+)\\}", quark, Where::document, 0,
     quarkImportText, group(2)},
    {"set every text of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", layout, Where::document, group(2),
     setTextProperty<Value::Part::box, &StandInTextBox::text>, 0},
    {"set style of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (bold|italic|plain)",
     quark, Where::document, 0, setStyle, 0},
    {"set size of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setMeasure<Value::Part::box, &StandInTextBox::size, kTextSizeRange>,
     0},
    {"make new color spec at beginning with properties \\{name:(.+), CMYK color "
     "value:\\{(.+)\\}\\}",
     quark, Where::document, group(1), quarkMakeColorSpec, group(2)},
    {"set color of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setColor<Value::Part::box, Paint::text>, 0},
    {"set shade of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2),
     setMeasure<Value::Part::box, &StandInTextBox::textShade, kShadeRange>, 0},
    {"set font of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setTextProperty<Value::Part::box, &StandInTextBox::font>, 0},
    {"set track of every text of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document,
     group(2), acceptSetting<Value::Part::box>, 0},
    {"set relative leading of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (true|false)", quark,
     Where::document, 0, setRelativeLeading, 0},
    {"copy \\(coerce (.+) to leading units\\) to ([A-Za-z_][A-Za-z0-9_]*)", quark, Where::document,
     group(1), coerceLeading, 0},
    {"set leading of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document,
     group(2), setMeasure<Value::Part::box, &StandInTextBox::leading, kLeadingRange>, 0},
    {"set vertical justification of ([A-Za-z_][A-Za-z0-9_]*) to (top justified|centered|bottom "
     "justified)",
     quark, Where::document, 0, acceptSetting<Value::Part::box>, 0},
    {"set runaround of ([A-Za-z_][A-Za-z0-9_]*) to (item runaround|none runaround)", quark,
     Where::document, 0, acceptSetting<Value::Part::box>, 0},
    {"set text outset of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}", quark, Where::document, 0,
     acceptSetting<Value::Part::box>, group(2)},
    {"set multiple insets of ([A-Za-z_][A-Za-z0-9_]*) to (true|false)", quark, Where::document, 0,
     acceptSetting<Value::Part::box>, 0},
    {"set text inset of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}", quark, Where::document, 0,
     acceptSetting<Value::Part::box>, group(2)},
    {"set text inset of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     acceptSetting<Value::Part::box>, 0},
    {"set justification of every story of ([A-Za-z_][A-Za-z0-9_]*) to (left "
     "justified|centered|fully justified|right justified|force)",
     quark, Where::document, 0, acceptSetting<Value::Part::box>, 0},
    {"set color of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setColor<Value::Part::box, Paint::fill>, 0},
    {"set shade of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setMeasure<Value::Part::box, &StandInTextBox::fillShade, kShadeRange>, 0},
    {"set width of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setMeasure<Value::Part::box, &StandInTextBox::frameWidth, kFrameWidthRange>, 0},
    {"set color of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setColor<Value::Part::box, Paint::frame>, 0},
    {"set shade of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setMeasure<Value::Part::box, &StandInTextBox::frameShade, kShadeRange>, 0},
    // InDesign text frames; a swatch named after "swatch" is read before any other value.
    {"set ([A-Za-z_][A-Za-z0-9_]*) to make text frame with properties \\{geometric "
     "bounds:\\{(.+)\\}\\}",
     indesign, Where::document, 0, indesignMakeTextFrame, group(2)},
    {"tell ([A-Za-z_][A-Za-z0-9_]*) to place (.+) as alias", indesign, Where::document, group(2),
     indesignPlaceText, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to parent story of properties of ([A-Za-z_][A-Za-z0-9_]*)",
     indesign, Where::document, 0, referToPart<Value::Part::story>, 0},
    {"set point size of every character of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2),
     setMeasure<Value::Part::story, &StandInTextBox::size, kTextSizeRange>, 0},
    {"set applied font of paragraph 1 of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), setTextProperty<Value::Part::story, &StandInTextBox::font>, 0},
    {"set leading of paragraph 1 of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign, Where::document,
     group(2), setMeasure<Value::Part::story, &StandInTextBox::leading, kLeadingRange>, 0},
    {"set tracking of every character of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), acceptSetting<Value::Part::story>, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to make new color at beginning with properties \\{space:CMYK, "
     "name:(.+), color value:\\{(.+)\\}, model:process\\}",
     indesign, Where::document, group(2), indesignMakeColor, group(3)},
    {"set fill color of every character of ([A-Za-z_][A-Za-z0-9_]*) to swatch (.+)", indesign,
     Where::document, group(2), setColor<Value::Part::story, Paint::text>, 0},
    {"set fill color of every character of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), setColor<Value::Part::story, Paint::text>, 0},
    {"set justification of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (left align|center "
     "align|left justified|right align|fully justified)",
     indesign, Where::document, 0, acceptSetting<Value::Part::story>, 0},
    {"set fill color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to swatch (.+)", indesign, Where::document,
     group(2), setColor<Value::Part::box, Paint::fill>, 0},
    {"set fill color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to (.+)", indesign, Where::document, group(2),
     setColor<Value::Part::box, Paint::fill>, 0},
    {"set stroke color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to swatch (.+)", indesign, Where::document,
     group(2), setColor<Value::Part::box, Paint::frame>, 0},
    {"set stroke color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to (.+)", indesign, Where::document, group(2),
     setColor<Value::Part::box, Paint::frame>, 0},
    {"set stroke alignment of ([A-Za-z_][A-Za-z0-9_]*) to (inside alignment|center "
     "alignment|outside alignment)",
     indesign, Where::document, 0, acceptSetting<Value::Part::box>, 0},
    {"set stroke weight of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign, Where::document, group(2),
     setMeasure<Value::Part::box, &StandInTextBox::frameWidth, kFrameWidthRange>, 0},
    {"set inset spacing of text frame preferences of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}",
     indesign, Where::document, 0, acceptSetting<Value::Part::box>, group(2)},
    {"set vertical justification of text frame preferences of ([A-Za-z_][A-Za-z0-9_]*) to (top "
     "align|center align|bottom align|justify align)",
     indesign, Where::document, 0, acceptSetting<Value::Part::box>, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to text wrap preferences of ([A-Za-z_][A-Za-z0-9_]*)", indesign,
     Where::document, 0, referToPart<Value::Part::wrap>, 0},
    {"set text wrap mode of ([A-Za-z_][A-Za-z0-9_]*) to (none|bounding box text wrap|contour|jump "
     "object text wrap|next column text wrap)",
     indesign, Where::document, 0, acceptSetting<Value::Part::wrap>, 0},
    {"set text wrap offset of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}", indesign, Where::document, 0,
     acceptSetting<Value::Part::wrap>, group(2)},
};

// A whole line matched against a pattern, letters in any case, as AppleScript
// reads its keywords; "." takes the line breaks of a string literal too. Each
// pattern is compiled once, with the literal text it begins with: a line that
// does not begin so is passed over without running the expression, which keeps
// a look through the command table cheap.
// The match of a line; a line passed over by its first words holds no match
// object at all (making an empty one costs as much as a look at the pattern).
class LineMatch {
public:
    LineMatch() = default;
    explicit LineMatch(QRegularExpressionMatch match) : m_match(std::move(match)) {}
    bool hasMatch() const { return m_match && m_match->hasMatch(); }
    QString captured(int n) const { return m_match ? m_match->captured(n) : QString(); }
    QStringList capturedTexts() const { return m_match ? m_match->capturedTexts() : QStringList(); }
    int lastCapturedIndex() const { return m_match ? m_match->lastCapturedIndex() : -1; }

private:
    std::optional<QRegularExpressionMatch> m_match;
};

LineMatch matchLine(const char* pattern, const QString& code) {
    struct Compiled {
        QRegularExpression expression;
        QString prefix;
    };
    // Node-based, so a pattern stays where it is while others are added.
    static std::unordered_map<const char*, Compiled> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end()) {
        const QString text = QLatin1String(pattern);
        QString prefix;
        for (const QChar c : text) {
            if (QStringLiteral("\\()[].*+?{|^$").contains(c)) {
                // A quantifier may leave out the character before it.
                if (QStringLiteral("?*{").contains(c)) prefix.chop(1);
                break;
            }
            prefix += c;
        }
        found = compiled
                    .emplace(pattern,
                             Compiled{QRegularExpression(
                                          QStringLiteral("^%1$").arg(text),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption),
                                      prefix})
                    .first;
    }
    if (!code.startsWith(found->second.prefix, Qt::CaseInsensitive)) return LineMatch();
    return LineMatch(found->second.expression.match(code));
}

// --- Compiling -----------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(QStringList lines) : m_lines(std::move(lines)) {}

    bool compile(QList<Node>* nodes, ScriptError* error) {
        QString closer;
        if (block(nodes, {}, &closer)) return true;
        *error = m_error;
        return false;
    }

private:
    bool syntaxError(const QString& message) {
        m_error = {-2740, message};
        return false;
    }

    // Reads nodes up to one of the closing lines (lower case), which it answers.
    bool block(QList<Node>* nodes, const QStringList& closers, QString* closer) {
        while (m_position < m_lines.size()) {
            const QString code = m_lines.at(m_position++);
            // Only short lines can be a block's closing line or "try".
            const QString lower = code.size() <= 24 ? code.toLower().simplified() : QString();
            if (closers.contains(lower)) {
                *closer = lower;
                return true;
            }
            Node node;
            if (!line(code, lower, &node)) return false;
            nodes->append(node);
        }
        if (!closers.isEmpty())
            return syntaxError(QStringLiteral("Expected \"%1\".").arg(closers.last()));
        return true;
    }

    bool line(const QString& code, const QString& lower, Node* node) {
        QString closer;
        if (const auto tell = matchLine("tell application \"([^\"]*)\"", code); tell.hasMatch()) {
            if (!dictionaryOf(tell.captured(1)))
                return syntaxError(
                    QStringLiteral("Can't find application %1.").arg(tell.captured(1)));
            node->kind = Node::Kind::tellApplication;
            node->name = tell.captured(1);
            const QString outer = m_application;
            const bool outerDocument = m_inDocument;
            m_application = node->name;
            m_inDocument = false;
            const bool ok = block(&node->body, {QStringLiteral("end tell")}, &closer);
            m_application = outer;
            m_inDocument = outerDocument;
            return ok;
        }
        if (const auto tell = matchLine("tell document (\\d+)", code); tell.hasMatch()) {
            if (!(dictionaryOf(m_application) & layout) || m_inDocument)
                return syntaxError(
                    QStringLiteral("Expected a layout application for \"%1\".").arg(code));
            node->kind = Node::Kind::tellDocument;
            node->index = tell.captured(1).toInt();
            m_inDocument = true;
            const bool ok = block(&node->body, {QStringLiteral("end tell")}, &closer);
            m_inDocument = false;
            return ok;
        }
        if (const auto test = matchLine("if file (.+) exists then", code); test.hasMatch()) {
            const auto path = parseExpression(test.captured(1), dictionary());
            if (dictionary() != finder || !path) return unknownLine(code);
            node->kind = Node::Kind::ifFileExists;
            node->expression = *path;
            if (!block(&node->body, {QStringLiteral("else"), QStringLiteral("end if")}, &closer))
                return false;
            return closer != QLatin1String("else") ||
                   block(&node->otherwise, {QStringLiteral("end if")}, &closer);
        }
        if (lower == QLatin1String("try")) {
            node->kind = Node::Kind::tryBlock;
            if (!block(&node->body, {QStringLiteral("on error"), QStringLiteral("end try")},
                       &closer))
                return false;
            return closer != QLatin1String("on error") ||
                   block(&node->otherwise, {QStringLiteral("end try")}, &closer);
        }
        return statement(code, node);
    }

    // A statement is read the same way wherever it stands in the same kind of
    // block, and runs repeat most of their lines ad after ad: each is read once.
    bool statement(const QString& code, Node* node) {
        static QHash<QString, Node> known;
        const QString key = QString::number(dictionary()) + (m_inDocument ? u'd' : u'-') + code;
        if (const auto found = known.constFind(key); found != known.constEnd()) {
            *node = found.value();
            return true;
        }
        if (!readStatement(code, node)) return false;
        if (known.size() >= 20000) known.clear();
        known.insert(key, *node);
        return true;
    }

    bool readStatement(const QString& code, Node* node) {
        if (code.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0) {
            node->kind = Node::Kind::returnValue;
            return true;
        }
        if (const auto ret = matchLine("return (.+)", code); ret.hasMatch()) {
            const auto value = parseExpression(ret.captured(1), dictionary());
            if (!value) return unknownLine(code);
            node->kind = Node::Kind::returnValue;
            node->expression = *value;
            node->hasExpression = true;
            return true;
        }
        for (const Command& command : kCommands) {
            const auto match = matchLine(command.pattern, code);
            if (!match.hasMatch() || !(command.dictionaries & dictionary())) continue;
            if (command.where != Where::anywhere &&
                (command.where == Where::document) != m_inDocument)
                continue;
            node->kind = Node::Kind::command;
            node->statement.command = &command;
            node->statement.captures = match.capturedTexts();
            for (int n = 1; n <= match.lastCapturedIndex(); ++n) {
                if (!(command.expressionGroups & group(n))) continue;
                const auto expression = parseExpression(match.captured(n), dictionary());
                if (!expression) return unknownLine(code);
                node->statement.expressions.insert(n, *expression);
            }
            for (int n = 1; n <= match.lastCapturedIndex(); ++n) {
                if (!(command.listGroups & group(n))) continue;
                const auto items = parseList(match.captured(n), dictionary());
                if (!items) return unknownLine(code);
                node->statement.lists.insert(n, *items);
            }
            return true;
        }
        if (const auto set = matchLine("set ([A-Za-z_][A-Za-z0-9_]*) to (.+)", code);
            set.hasMatch()) {
            const auto value = parseExpression(set.captured(2), dictionary());
            if (!value) return unknownLine(code);
            node->kind = Node::Kind::assign;
            node->name = set.captured(1).toLower();
            node->expression = *value;
            return true;
        }
        return unknownLine(code);
    }

    bool unknownLine(const QString& code) {
        return syntaxError(QStringLiteral("The line \"%1\" is not understood.").arg(code));
    }

    unsigned dictionary() const { return dictionaryOf(m_application); }

    QStringList m_lines;
    qsizetype m_position = 0;
    QString m_application;
    bool m_inDocument = false;
    ScriptError m_error;
};

// --- Running -------------------------------------------------------------------

bool Machine::run(const QList<Node>& nodes, ScriptError* error) {
    for (const Node& node : nodes) {
        if (!runNode(node, error)) return false;
        if (m_returned) return true;
    }
    return true;
}

bool Machine::runNode(const Node& node, ScriptError* error) {
    switch (node.kind) {
    case Node::Kind::tellApplication: {
        const QString outer = m_application;
        const int outerDocument = m_documentIndex;
        m_application = node.name;
        m_documentIndex = 0;
        const bool ok = run(node.body, error);
        m_application = outer;
        m_documentIndex = outerDocument;
        return ok;
    }
    case Node::Kind::tellDocument: {
        m_documentIndex = node.index;
        const bool ok = run(node.body, error);
        m_documentIndex = 0;
        return ok;
    }
    case Node::Kind::ifFileExists: {
        QString path;
        if (!evaluateText(node.expression, &path, error)) return false;
        path = scriptpath::fromScriptPath(path);
        const bool exists = QDir::isAbsolutePath(path) && QFileInfo(path).isFile();
        return run(exists ? node.body : node.otherwise, error);
    }
    case Node::Kind::tryBlock: {
        ScriptError caught;
        if (run(node.body, &caught)) return true;
        return run(node.otherwise, error);
    }
    case Node::Kind::returnValue:
        m_result = Value();
        if (node.hasExpression && !evaluate(node.expression, &m_result, error)) return false;
        m_returned = true;
        return true;
    case Node::Kind::assign: {
        Value value;
        if (!evaluate(node.expression, &value, error)) return false;
        m_variables.insert(node.name, value);
        m_result = value;
        return true;
    }
    case Node::Kind::command:
        m_result = Value();
        return node.statement.command->perform(*this, node.statement, error);
    }
    return true;
}

bool Machine::evaluate(const Expression& expression, Value* value, ScriptError* error) {
    QString joined;
    for (const Term& term : expression) {
        Value part;
        switch (term.kind) {
        case Term::Kind::text:
            part = textValue(term.text);
            break;
        case Term::Kind::number:
            part.kind = Value::Kind::number;
            part.number = term.number;
            break;
        case Term::Kind::variable:
            if (!m_variables.contains(term.text))
                return fail(error, -2753,
                            QStringLiteral("The variable %1 is not defined.").arg(term.text));
            part = m_variables.value(term.text);
            break;
        case Term::Kind::makeDocument:
            part = referenceTo(makeDocument(210, 297));
            break;
        case Term::Kind::pageName:
            if (!target(error)) return false;
            part = textValue(QStringLiteral("1"));
            break;
        }
        if (expression.size() == 1) {
            *value = part;
            return true;
        }
        QString piece;
        if (!asText(part, &piece, error)) return false;
        joined += piece;
    }
    *value = textValue(joined);
    return true;
}

bool Machine::evaluateText(const Expression& expression, QString* text, ScriptError* error) {
    Value value;
    return evaluate(expression, &value, error) && asText(value, text, error);
}

bool Machine::asText(const Value& value, QString* text, ScriptError* error) const {
    if (value.kind == Value::Kind::text)
        *text = value.text;
    else if (value.kind == Value::Kind::number)
        *text = numberText(value.number);
    else
        return fail(error, -1700,
                    QStringLiteral("Can't make %1 into type text.").arg(render(value)));
    return true;
}

bool Machine::evaluateNumber(const Expression& expression, double* number, ScriptError* error) {
    Value value;
    if (!evaluate(expression, &value, error)) return false;
    if (value.kind == Value::Kind::number) {
        *number = value.number;
        return true;
    }
    if (value.kind == Value::Kind::text && numberPattern().match(value.text.trimmed()).hasMatch()) {
        *number = value.text.trimmed().toDouble();
        return true;
    }
    return fail(error, -1700, QStringLiteral("Can't make %1 into type number.").arg(render(value)));
}

StandInDocument* Machine::documentAt(int index, ScriptError* error) {
    auto& documents = applicationState().documents;
    if (index < 1 || index > documents.size()) {
        fail(error, -1728, QStringLiteral("Can't get document %1.").arg(index));
        return nullptr;
    }
    return &documents[index - 1];
}

StandInDocument* Machine::documentOfVariable(const QString& name, ScriptError* error) {
    const QString key = name.toLower();
    if (!m_variables.contains(key)) {
        fail(error, -2753, QStringLiteral("The variable %1 is not defined.").arg(name));
        return nullptr;
    }
    const Value value = m_variables.value(key);
    if (value.kind == Value::Kind::document) {
        for (StandInDocument& document : m_state.application(value.application).documents)
            if (document.id == value.documentId) return &document;
    }
    fail(error, -1728, QStringLiteral("Can't get %1.").arg(render(value)));
    return nullptr;
}

StandInDocument& Machine::makeDocument(double width, double height) {
    auto& application = applicationState();
    StandInDocument document;
    document.id = ++m_state.lastDocumentId;
    document.name = QStringLiteral("Document%1").arg(++application.made);
    document.pageWidth = width;
    document.pageHeight = height;
    application.documents.prepend(document);
    return application.documents.first();
}

Value Machine::referenceTo(const StandInDocument& document) const {
    Value value;
    value.kind = Value::Kind::document;
    value.application = m_application;
    value.documentId = document.id;
    value.text = document.name;
    return value;
}

StandInTextBox& Machine::makeTextBox(StandInDocument& document) {
    StandInTextBox box;
    box.id = ++m_state.lastTextBoxId;
    document.textBoxes.append(box);
    return document.textBoxes.last();
}

Value Machine::referenceTo(const StandInDocument& document, const StandInTextBox& box,
                           Value::Part part) const {
    Value value = referenceTo(document);
    value.kind = Value::Kind::box;
    value.boxId = box.id;
    value.part = part;
    return value;
}

StandInTextBox* Machine::boxOfVariable(const QString& name, Value::Part part,
                                       StandInDocument** document, ScriptError* error) {
    const QString key = name.toLower();
    if (!m_variables.contains(key)) {
        fail(error, -2753, QStringLiteral("The variable %1 is not defined.").arg(name));
        return nullptr;
    }
    const Value value = m_variables.value(key);
    if (value.kind == Value::Kind::box && value.part == part) {
        for (StandInDocument& open : m_state.application(value.application).documents) {
            if (open.id != value.documentId) continue;
            for (StandInTextBox& box : open.textBoxes) {
                if (box.id != value.boxId) continue;
                if (document) *document = &open;
                return &box;
            }
        }
    }
    fail(error, -1728, QStringLiteral("Can't get %1.").arg(render(value)));
    return nullptr;
}

QString Machine::render(const Value& value) const {
    switch (value.kind) {
    case Value::Kind::none:
        return QString();
    case Value::Kind::text:
        return quoted(value.text);
    case Value::Kind::number:
        return numberText(value.number);
    case Value::Kind::document:
        return QStringLiteral("document %1 of application %2")
            .arg(quoted(value.text), quoted(value.application));
    case Value::Kind::box: {
        const QString part = value.part == Value::Part::story ? QStringLiteral("parent story of ")
                             : value.part == Value::Part::wrap
                                 ? QStringLiteral("text wrap preferences of ")
                                 : QString();
        return QStringLiteral("%1text box id %2 of document %3 of application %4")
            .arg(part, QString::number(value.boxId), quoted(value.text), quoted(value.application));
    }
    }
    return QString();
}

} // namespace

LayoutStandIn::LayoutStandIn() : m_state(std::make_unique<State>()) {}

LayoutStandIn::~LayoutStandIn() = default;

QString LayoutStandIn::run(const QByteArray& script) {
    QStringList rawLines;
    const bool closed = scriptLines(macroman::toUnicode(script), &rawLines);
    QStringList lines;
    for (const QString& raw : rawLines) {
        QString code;
        if (!codeOfLine(raw, &code) || !closed)
            return scripthost::failedScript(
                QStringLiteral("syntax"),
                QStringLiteral("Expected \"\"\" but found end of script."), -2741);
        if (!code.isEmpty()) lines << code;
    }
    QList<Node> nodes;
    ScriptError error;
    if (!Compiler(lines).compile(&nodes, &error))
        return scripthost::failedScript(QStringLiteral("syntax"), error.message, error.number);
    Machine machine(*m_state);
    if (!machine.run(nodes, &error))
        return scripthost::failedScript(QStringLiteral("execution"), error.message, error.number);
    return machine.render(machine.result());
}

QList<StandInDocument> LayoutStandIn::documents(const QString& application) const {
    return m_state->applications.value(application.toLower()).documents;
}
