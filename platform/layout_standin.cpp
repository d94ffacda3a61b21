#include "platform/layout_standin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

// The place of an application's state: the Finder, QuarkXPress, InDesign.
int applicationIndex(unsigned dictionary) {
    return dictionary == quark ? 1 : dictionary == indesign ? 2 : 0;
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
    // The application as the script named it, and the place of its state.
    QString application;
    int applicationIndex = 0;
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

// --- Script text -----------------------------------------------------------------

// One part of an expression; parts are joined with "&".
struct Term {
    enum class Kind { text, number, variable, makeDocument, pageName } kind = Kind::text;
    QString text;
    double number = 0;
    // The measure that a text reads as, read with the line (measureOf).
    std::optional<double> measure;
};
using Expression = QList<Term>;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A number as AppleScript writes it: an optional minus sign, digits, an
// optional decimal part and an optional exponent ("12", "-0.5", "1e+05",
// "2.5E-3"). The decimal mark is a point, or with comma true a point or a
// comma. None for any other text.
std::optional<double> numberOf(QStringView text, bool comma = false) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < size && isDigit(text[i].unicode()))
            ++i;
        return i > start;
    };
    if (i < size && text[i] == u'-') ++i;
    if (!digits()) return std::nullopt;
    if (i < size && (text[i] == u'.' || (comma && text[i] == u','))) {
        ++i;
        if (!digits()) return std::nullopt;
    }
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < size && (text[i] == u'+' || text[i] == u'-')) ++i;
        if (!digits()) return std::nullopt;
    }
    if (i != size) return std::nullopt;
    // Only ASCII from here on; the decimal mark becomes a point.
    std::string ascii(static_cast<std::size_t>(size), '\0');
    for (qsizetype k = 0; k < size; ++k)
        ascii[static_cast<std::size_t>(k)] =
            text[k] == u',' ? '.' : static_cast<char>(text[k].unicode());
    double number = 0;
    const auto [end, failure] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), number);
    // Out of range: infinity, or 0 for a number too small, as the platform reads them.
    if (failure == std::errc::result_out_of_range)
        return QString::fromLatin1(ascii.data(), qsizetype(ascii.size())).toDouble();
    return number;
}

// A measure: a number with a point or a comma as its decimal mark and the
// unit "pt" or "mm" after it, as the applications read measures typed in any
// locale.
std::optional<double> measureOf(QStringView text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1String("pt"), Qt::CaseInsensitive) ||
        text.endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
        text.chop(2);
    return numberOf(text.trimmed(), true);
}

bool isIdentifier(QStringView text) {
    if (text.isEmpty()) return false;
    const auto letter = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    if (!letter(text[0].unicode())) return false;
    for (const QChar c : text.mid(1))
        if (!letter(c.unicode()) && !isDigit(c.unicode())) return false;
    return true;
}

// A blank of a Mac Roman script: the bytes whose characters are white space
// (the ASCII blanks and the no-break space).
bool isBlank(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b == ' ' || (b >= 9 && b <= 13) || b == 0xCA;
}

// The first byte from i on that is one of the stops, or size when none is;
// eight bytes at a time while none of them holds a stop.
template <char... stops> qsizetype findAny(const char* data, qsizetype size, qsizetype i) {
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    // Non-zero when a byte of the word is the byte (a byte of x is zero).
    const auto holds = [](quint64 word, char byte) {
        const quint64 x = word ^ (ones * static_cast<unsigned char>(byte));
        return (x - ones) & ~x & highs;
    };
    for (; i + 8 <= size; i += 8) {
        quint64 word = 0;
        std::memcpy(&word, data + i, sizeof word);
        if ((holds(word, stops) | ...)) break;
    }
    while (i < size && ((data[i] != stops) && ...))
        ++i;
    return i;
}

// The code of every line of a script in Mac Roman, without its comment and the
// blanks around it; lines without code are left out. AppleScript takes a
// carriage return, a line feed or both as a line's end, except inside a string
// literal, which may hold line breaks; a comment ("--") runs to the line's
// end. False when a literal is left open at the end.
bool codeLines(QByteArrayView script, std::vector<QByteArrayView>* lines) {
    const char* const data = script.data();
    const qsizetype size = script.size();
    qsizetype start = 0;
    const auto endLine = [&](qsizetype end, qsizetype next) {
        qsizetype first = start;
        while (first < end && isBlank(data[first]))
            ++first;
        while (end > first && isBlank(data[end - 1]))
            --end;
        if (end > first) lines->push_back(QByteArrayView(data + first, end - first));
        start = next;
    };
    qsizetype i = 0;
    while ((i = findAny<'"', '\r', '\n', '-'>(data, size, i)) < size) {
        const char c = data[i];
        if (c == '"') {
            // A literal, up to its closing quote; a backslash takes the byte after it.
            while ((i = findAny<'"', '\\'>(data, size, i + 1)) < size && data[i] == '\\')
                ++i;
            if (i >= size) return false;
            ++i;
        } else if (c == '-' && i + 1 < size && data[i + 1] == '-') {
            const qsizetype comment = i;
            i = findAny<'\r', '\n'>(data, size, i);
            endLine(comment, i + 1);
            ++i;
        } else if (c == '-') {
            ++i;
        } else {
            endLine(i, i + 1);
            ++i;
        }
    }
    if (start < size) endLine(size, size);
    return true;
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

// The text of a code that is exactly one string literal.
std::optional<QString> literalText(const QString& code) {
    if (code.size() < 2 || !code.startsWith(QLatin1Char('"'))) return std::nullopt;
    // Mostly a text without escapes between the quotes.
    const qsizetype last = code.size() - 1;
    qsizetype plain = 1;
    while (plain < last && code.at(plain) != QLatin1Char('"') &&
           code.at(plain) != QLatin1Char('\\'))
        ++plain;
    if (plain == last && code.at(last) == QLatin1Char('"')) return code.mid(1, last - 1);
    QString text;
    text.reserve(code.size());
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
            term.measure = measureOf(term.text);
        } else if (const auto number = numberOf(part)) {
            term.kind = Term::Kind::number;
            term.number = *number;
        } else if ((dictionary & layout) &&
                   part.compare(QLatin1String("make document at beginning"), Qt::CaseInsensitive) ==
                       0) {
            term.kind = Term::Kind::makeDocument;
        } else if ((dictionary & layout) &&
                   part.compare(QLatin1String("name of page 1"), Qt::CaseInsensitive) == 0) {
            term.kind = Term::Kind::pageName;
        } else if (isIdentifier(part)) {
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

// A command's line as read: its captures, and the expressions and lists of
// its groups, by group number (empty for a group that holds none).
struct Statement {
    const Command* command = nullptr;
    QStringList captures;
    // The captures in lower case: the keys of the variables they name.
    QStringList names;
    QList<Expression> expressions;
    QList<QList<Expression>> lists;

    const QString& capture(int group) const { return valueAt(captures, group); }
    const QString& name(int group) const { return valueAt(names, group); }
    const Expression& expression(int group) const { return valueAt(expressions, group); }
    const QList<Expression>& list(int group) const { return valueAt(lists, group); }

private:
    template <typename T> static const T& valueAt(const QList<T>& values, int group) {
        static const T none;
        return group >= 0 && group < values.size() ? values.at(group) : none;
    }
};

// The lines that close a block, as bits.
enum Closer : unsigned {
    endTell = 1,
    elseLine = 2,
    endIf = 4,
    onError = 8,
    endTry = 16,
};

// What one line is, read in the kind of block it stands in.
struct LineReading {
    enum class Kind {
        tellApplication,
        tellDocument,
        ifFileExists,
        tryBlock,
        returnValue,
        assign,
        command,
        // A line that does not compile there; error holds why.
        error
    };
    Kind kind = Kind::error;
    // The closing line it is, 0 for none: a closing line that the block does
    // not expect is read as any other line.
    unsigned closer = 0;
    // The application of "tell application", with its dictionary; the
    // variable (lower case) of "set … to".
    QString name;
    unsigned dictionary = 0;
    // The number of "tell document N".
    int index = 0;
    Expression expression;
    bool hasExpression = false;
    Statement statement;
    ScriptError error;
};

// One line of a compiled script, in a flat list in the order of the lines: a
// block's own lines follow it up to bodyEnd, its "else" or "on error" lines
// from there up to end, where the next line of the same block begins.
struct Node {
    const LineReading* reading = nullptr;
    qsizetype bodyEnd = 0;
    qsizetype end = 0;
};

// The readings of the lines met so far, by where a line stood and its text:
// a run repeats most of its lines ad after ad, and each distinct line is read
// once. The cache holds at most about kBudget bytes; when it is full it starts
// afresh before the next script, and lines read meanwhile are kept for their
// script only.
class LineCache {
public:
    static constexpr qsizetype kBudget = 4 * 1024 * 1024;

    // Before every script.
    void startScript() {
        m_scriptOnly.clear();
        if (m_bytes > kBudget) {
            for (Readings& readings : m_readings)
                readings.clear();
            m_bytes = 0;
        }
    }

    // The reading of a line in a context (below 16); null for a line not read
    // there yet.
    const LineReading* find(QByteArrayView code, unsigned context) const {
        const Readings& readings = m_readings[context];
        const auto found = readings.find(std::string_view(code.data(), std::size_t(code.size())));
        return found != readings.end() ? &found->second : nullptr;
    }

    // Keeps the reading of a new line and answers it where it is kept.
    const LineReading& add(QByteArrayView code, unsigned context, LineReading reading) {
        const qsizetype bytes = footprint(reading) + code.size();
        if (m_bytes + bytes > kBudget) return m_scriptOnly.emplace_back(std::move(reading));
        m_bytes += bytes;
        return m_readings[context]
            .emplace(std::string(code.data(), std::size_t(code.size())), std::move(reading))
            .first->second;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    using Readings = std::unordered_map<std::string, LineReading, TextHash, std::equal_to<>>;

    // What a reading takes, roughly: its parts and the blocks they own.
    static qsizetype footprint(const LineReading& reading) {
        // A block of its own: the allocator's and the container's headers.
        constexpr qsizetype block = 48;
        const auto text = [](const QString& s) { return s.isEmpty() ? 0 : block + 2 * s.size(); };
        const auto expression = [&](const Expression& e) {
            qsizetype bytes = e.isEmpty() ? 0 : block + e.size() * qsizetype(sizeof(Term));
            for (const Term& term : e)
                bytes += text(term.text);
            return bytes;
        };
        qsizetype bytes = qsizetype(sizeof(LineReading)) + 4 * block;
        bytes += text(reading.name) + text(reading.error.message) + expression(reading.expression);
        const Statement& statement = reading.statement;
        for (const QStringList* list : {&statement.captures, &statement.names}) {
            bytes += block + list->size() * qsizetype(sizeof(QString));
            for (const QString& s : *list)
                bytes += text(s);
        }
        bytes += block + statement.expressions.size() * qsizetype(sizeof(Expression));
        for (const Expression& e : statement.expressions)
            bytes += expression(e);
        bytes += block + statement.lists.size() * qsizetype(sizeof(QList<Expression>));
        for (const QList<Expression>& list : statement.lists) {
            bytes += list.isEmpty() ? 0 : block + list.size() * qsizetype(sizeof(Expression));
            for (const Expression& e : list)
                bytes += expression(e);
        }
        return bytes;
    }

    std::array<Readings, 16> m_readings;
    std::deque<LineReading> m_scriptOnly;
    qsizetype m_bytes = 0;
};

} // namespace

struct LayoutStandIn::State {
    struct Application {
        // The front document first.
        QList<StandInDocument> documents;
        int made = 0;
    };
    // The Finder, QuarkXPress and InDesign.
    std::array<Application, 3> applications;
    QString epsPageRange;
    int lastDocumentId = 0;
    int lastTextBoxId = 0;
    LineCache lines;
};

namespace {

class Machine {
public:
    Machine(LayoutStandIn::State& state, const std::vector<Node>& nodes)
        : m_state(state), m_nodes(nodes) {}

    // Runs the nodes from begin to end; answers false at an error that no try
    // block caught.
    bool run(qsizetype begin, qsizetype end, ScriptError* error);
    const Value& result() const { return m_result; }
    QString render(const Value& value) const;

    bool evaluate(const Expression& expression, Value* value, ScriptError* error);
    bool evaluateText(const Expression& expression, QString* text, ScriptError* error);
    bool evaluateNumber(const Expression& expression, double* number, ScriptError* error);
    bool asText(const Value& value, QString* text, ScriptError* error) const;

    QString application() const { return m_application; }
    LayoutStandIn::State::Application& applicationState() {
        return m_state.applications[m_applicationIndex];
    }
    // The document of the enclosing "tell document N".
    StandInDocument* target(ScriptError* error) { return documentAt(m_documentIndex, error); }
    StandInDocument* documentAt(int index, ScriptError* error);
    // name: a variable as the script wrote it; key: the same in lower case.
    StandInDocument* documentOfVariable(const QString& name, const QString& key,
                                        ScriptError* error);
    StandInDocument& makeDocument(double width, double height);
    Value referenceTo(const StandInDocument& document) const;
    LayoutStandIn::State& state() { return m_state; }

    // key: the variable in lower case.
    void assign(const QString& key, const Value& value) { m_variables.insert(key, value); }
    QString& textItemDelimiters() { return m_delimiters; }
    // A new text box on top of the document's others.
    StandInTextBox& makeTextBox(StandInDocument& document);
    Value referenceTo(const StandInDocument& document, const StandInTextBox& box,
                      Value::Part part) const;
    // The box that a variable names as the part, and the document it lies in.
    StandInTextBox* boxOfVariable(const QString& name, const QString& key, Value::Part part,
                                  StandInDocument** document, ScriptError* error);

private:
    bool runNode(qsizetype at, ScriptError* error);
    // The blocks of a script nest by recursion: the work of a single line stays
    // out of their frames.
    Q_NEVER_INLINE bool runStatement(const LineReading& line, ScriptError* error);
    Q_NEVER_INLINE bool fileExists(const Expression& expression, bool* exists, ScriptError* error);
    bool evaluateTerm(const Term& term, Value* value, ScriptError* error);
    // The value of a variable, or null after an error.
    const Value* variable(const QString& name, const QString& key, ScriptError* error) const;

    LayoutStandIn::State& m_state;
    const std::vector<Node>& m_nodes;
    QHash<QString, Value> m_variables;
    QString m_application;
    int m_applicationIndex = 0;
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

// Written straight, as the applications write their files.
bool writeFile(const QString& path, const QByteArray& bytes, ScriptError* error) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = file && std::fwrite(bytes.constData(), 1, size, file) == size;
    if (!file || std::fclose(file) != 0 || !written)
        return fail(error, -5000, QStringLiteral("Can't save %1.").arg(path));
    return true;
}

// Documents are looked up only after the line's values are evaluated, since an
// evaluation may open a document and so move the others.

bool saveEps(Machine& machine, const Statement& statement, int group, ScriptError* error) {
    QString path;
    if (!filePath(machine, statement.expression(group), &path, error)) return false;
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    if (!LayoutStandIn::fitsEpsFile(*document))
        return fail(error, -50, QStringLiteral("The page is too large for an EPS file."));
    return writeFile(path, LayoutStandIn::epsFile(*document, machine.application()), error);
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
    if (!pageSize(machine, statement.expression(1), statement.expression(2), &width, &height,
                  error))
        return false;
    machine.makeDocument(width, height);
    return true;
}

bool setPageSize(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    if (!pageSize(machine, statement.expression(1), statement.expression(2), &width, &height,
                  error))
        return false;
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}

bool openTemplate(Machine& machine, const Statement& statement, ScriptError* error) {
    QString path;
    if (!filePath(machine, statement.expression(1), &path, error)) return false;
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
    if (!machine.documentOfVariable(statement.capture(4), statement.name(4), error) ||
        !machine.evaluate(statement.expression(5), &margin, error))
        return false;
    return true;
}

bool setDocumentPreferences(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    if (!pageSize(machine, statement.expression(2), statement.expression(3), &width, &height,
                  error))
        return false;
    StandInDocument* document =
        machine.documentOfVariable(statement.capture(1), statement.name(1), error);
    if (!document) return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}

bool setEpsPageRange(Machine& machine, const Statement& statement, ScriptError* error) {
    return machine.evaluateText(statement.expression(1), &machine.state().epsPageRange, error);
}

bool exportEps(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveEps(machine, statement, 1, error);
}

bool saveTargetDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveDocument(machine, std::nullopt, statement.expression(1), error);
}

bool saveNumberedDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveDocument(machine, statement.capture(1).toInt(), statement.expression(2), error);
}

bool quarkSaveEps(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveEps(machine, statement, 1, error);
}

// --- Text boxes ------------------------------------------------------------------

// A measure: a number, or the text of one (measureOf).
bool measure(Machine& machine, const Expression& expression, double* number, ScriptError* error) {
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
    return statement.name(group) == QLatin1String("true");
}

// The colour a name gives in a document: the colours made there, the
// applications' own few (in English and Swedish), and none for "None".
// False when the name is none of them.
bool findColor(const StandInDocument& document, const QString& name,
               std::optional<StandInColor>* color) {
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
    box.textColor = StandInColor{0, 0, 0, 1};
    machine.assign(statement.name(1), machine.referenceTo(*document, box, Value::Part::box));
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

// The text of the file that expression names goes into the box of the
// variable of group 1.
bool readTaggedFile(Machine& machine, const Statement& statement, const Expression& expression,
                    ScriptError* error) {
    QString path;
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

bool quarkImportText(Machine& machine, const Statement& statement, ScriptError* error) {
    const QList<Expression>& files = statement.list(2);
    if (files.size() != 1)
        return fail(error, -1700, QStringLiteral("Can't make the list into type alias."));
    return readTaggedFile(machine, statement, files.first(), error);
}

bool indesignPlaceText(Machine& machine, const Statement& statement, ScriptError* error) {
    return readTaggedFile(machine, statement, statement.expression(2), error);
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
    if (!(value >= lowest && value <= highest))
        return fail(error, -50, QStringLiteral("The value %1 is out of range.").arg(value));
    StandInTextBox* box = boxOf<part>(machine, statement, error);
    if (!box) return false;
    box->*field = value;
    return true;
}

bool setStyle(Machine& machine, const Statement& statement, ScriptError* error) {
    StandInTextBox* box = boxOf<Value::Part::box>(machine, statement, error);
    if (!box) return false;
    const QString& style = statement.name(2);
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
    if (!measure(machine, statement.expression(1), &leading.number, error)) return false;
    machine.assign(statement.name(2), leading);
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
    if (!machine.evaluateText(statement.expression(2), &name, error)) return false;
    StandInDocument* document = nullptr;
    StandInTextBox* box = boxOf<part>(machine, statement, error, &document);
    return box && namedColor(*document, name, &paintOf(*box, paint), error);
}

// A setting the stand-in does not draw: the box must exist and every measure
// of the line must read.
template <Value::Part part>
bool acceptSetting(Machine& machine, const Statement& statement, ScriptError* error) {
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
    if (!machine.evaluateText(statement.expression(name), &colorName, error) ||
        !measures(machine, statement.list(components), 4, cmyk.data(), error))
        return false;
    for (const double component : cmyk)
        if (!(component >= 0 && component <= full))
            return fail(error, -50, QStringLiteral("The color value is out of range."));
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    std::optional<StandInColor> known;
    if (colorName.isEmpty() || findColor(*document, colorName, &known))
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
    machine.assign(statement.name(1), textValue(name));
    return true;
}

bool keepDelimiters(Machine& machine, const Statement& statement, ScriptError*) {
    machine.assign(statement.name(1), textValue(machine.textItemDelimiters()));
    return true;
}

bool setDelimiters(Machine& machine, const Statement& statement, ScriptError* error) {
    return machine.evaluateText(statement.expression(1), &machine.textItemDelimiters(), error);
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
     Where::document, group(2),
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::size>(m, s, e, 0.1, 1296.0);
     },
     0},
    {"make new color spec at beginning with properties \\{name:(.+), CMYK color "
     "value:\\{(.+)\\}\\}",
     quark, Where::document, group(1), quarkMakeColorSpec, group(2)},
    {"set color of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setColor<Value::Part::box, Paint::text>, 0},
    {"set shade of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2),
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::textShade>(m, s, e, 0.0, 100.0);
     },
     0},
    {"set font of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setTextProperty<Value::Part::box, &StandInTextBox::font>, 0},
    {"set track of every text of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document,
     group(2), acceptSetting<Value::Part::box>, 0},
    {"set relative leading of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (true|false)", quark,
     Where::document, 0, setRelativeLeading, 0},
    {"copy \\(coerce (.+) to leading units\\) to ([A-Za-z_][A-Za-z0-9_]*)", quark, Where::document,
     group(1), coerceLeading, 0},
    {"set leading of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document,
     group(2),
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::leading>(m, s, e, -5000.0, 5000.0);
     },
     0},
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
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::fillShade>(m, s, e, 0.0, 100.0);
     },
     0},
    {"set width of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::frameWidth>(m, s, e, 0.0, 864.0);
     },
     0},
    {"set color of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setColor<Value::Part::box, Paint::frame>, 0},
    {"set shade of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::frameShade>(m, s, e, 0.0, 100.0);
     },
     0},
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
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::story, &StandInTextBox::size>(m, s, e, 0.1, 1296.0);
     },
     0},
    {"set applied font of paragraph 1 of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), setTextProperty<Value::Part::story, &StandInTextBox::font>, 0},
    {"set leading of paragraph 1 of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign, Where::document,
     group(2),
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::story, &StandInTextBox::leading>(m, s, e, -5000.0, 5000.0);
     },
     0},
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
     [](Machine& m, const Statement& s, ScriptError* e) {
         return setMeasure<Value::Part::box, &StandInTextBox::frameWidth>(m, s, e, 0.0, 864.0);
     },
     0},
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

// Whether a code may hold a pattern's literal text (ASCII) at a place: letters
// in any case; a character outside ASCII is left for the expression to judge.
bool mayHoldAt(QStringView code, qsizetype at, QStringView text) {
    if (code.size() - at < text.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = code[at + i].unicode();
        const char16_t p = text[i].unicode();
        const bool letter = (p | 0x20) >= u'a' && (p | 0x20) <= u'z';
        if (c != p && c < 0x80 && !(letter && (c | 0x20) == (p | 0x20))) return false;
    }
    return true;
}

bool mayHold(QStringView code, QStringView text) {
    for (qsizetype at = 0; at + text.size() <= code.size(); ++at)
        if (mayHoldAt(code, at, text)) return true;
    return false;
}

// The longest run of literal text that every match of a pattern holds: text
// outside groups and character classes, without a character that a quantifier
// may leave out. Empty when the pattern is an alternation as a whole.
QString requiredText(const QString& pattern) {
    QString run;
    QString longest;
    const auto endRun = [&] {
        if (run.size() > longest.size()) longest = run;
        run.clear();
    };
    int depth = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            // An escaped character is itself; \s and the like are classes.
            const QChar next = pattern.at(++i);
            if (depth == 0 && !next.isLetterOrNumber())
                run += next;
            else
                endRun();
        } else if (c == QLatin1Char('(')) {
            endRun();
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth > 0) {
            continue;
        } else if (c == QLatin1Char('[')) {
            endRun();
            while (i + 1 < pattern.size() && pattern.at(i + 1) != QLatin1Char(']'))
                i += pattern.at(i + 1) == QLatin1Char('\\') ? 2 : 1;
            ++i;
        } else if (c == QLatin1Char('|')) {
            return QString();
        } else if (QStringLiteral(".*+?{}^$").contains(c)) {
            if (QStringLiteral("?*{").contains(c)) run.chop(1);
            endRun();
        } else {
            run += c;
        }
    }
    endRun();
    return longest;
}

LineMatch matchLine(const char* pattern, const QString& code) {
    struct Compiled {
        QRegularExpression expression;
        QString prefix;
        QString required;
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
        found =
            compiled
                .emplace(pattern, Compiled{QRegularExpression(
                                               QStringLiteral("^%1$").arg(text),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption),
                                           prefix, requiredText(text)})
                .first;
    }
    // Only a line with the pattern's first words and its longest literal text
    // is worth running the expression over.
    if (!mayHoldAt(code, 0, found->second.prefix) || !mayHold(code, found->second.required))
        return LineMatch();
    return LineMatch(found->second.expression.match(code));
}

// --- Reading lines ----------------------------------------------------------------

// The closing line that a short line in lower case with its blanks simplified
// is; 0 for any other.
unsigned closerOf(const QString& lower) {
    if (lower == QLatin1String("end tell")) return endTell;
    if (lower == QLatin1String("else")) return elseLine;
    if (lower == QLatin1String("end if")) return endIf;
    if (lower == QLatin1String("on error")) return onError;
    if (lower == QLatin1String("end try")) return endTry;
    return 0;
}

bool syntaxError(LineReading* reading, const QString& message) {
    reading->kind = LineReading::Kind::error;
    reading->statement = Statement();
    reading->error = {-2740, message};
    return false;
}

bool unknownLine(LineReading* reading, const QString& code) {
    return syntaxError(reading, QStringLiteral("The line \"%1\" is not understood.").arg(code));
}

// A statement: "return", a line of the command table, or "set <variable> to".
// False when the line is none of them, or its values do not read.
bool readStatement(const QString& code, unsigned dictionary, bool inDocument,
                   LineReading* reading) {
    if (code.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0) {
        reading->kind = LineReading::Kind::returnValue;
        return true;
    }
    if (const auto ret = matchLine("return (.+)", code); ret.hasMatch()) {
        const auto value = parseExpression(ret.captured(1), dictionary);
        if (!value) return unknownLine(reading, code);
        reading->kind = LineReading::Kind::returnValue;
        reading->expression = *value;
        reading->hasExpression = true;
        return true;
    }
    for (const Command& command : kCommands) {
        const auto match = matchLine(command.pattern, code);
        if (!match.hasMatch() || !(command.dictionaries & dictionary)) continue;
        if (command.where != Where::anywhere && (command.where == Where::document) != inDocument)
            continue;
        reading->kind = LineReading::Kind::command;
        Statement& statement = reading->statement;
        statement.command = &command;
        const int groups = match.lastCapturedIndex() + 1;
        statement.captures.resize(groups);
        statement.names.resize(groups);
        statement.expressions.resize(groups);
        statement.lists.resize(groups);
        // The groups of expressions and lists are kept read; the others, which
        // name variables and settings, as written and in lower case.
        for (int n = 1; n < groups; ++n) {
            if (command.expressionGroups & group(n)) {
                const auto expression = parseExpression(match.captured(n), dictionary);
                if (!expression) return unknownLine(reading, code);
                statement.expressions[n] = *expression;
            } else if (command.listGroups & group(n)) {
                const auto items = parseList(match.captured(n), dictionary);
                if (!items) return unknownLine(reading, code);
                statement.lists[n] = *items;
            } else {
                statement.captures[n] = match.captured(n);
                statement.names[n] = statement.captures[n].toLower();
            }
        }
        return true;
    }
    if (const auto set = matchLine("set ([A-Za-z_][A-Za-z0-9_]*) to (.+)", code); set.hasMatch()) {
        const auto value = parseExpression(set.captured(2), dictionary);
        if (!value) return unknownLine(reading, code);
        reading->kind = LineReading::Kind::assign;
        reading->name = set.captured(1).toLower();
        reading->expression = *value;
        return true;
    }
    return unknownLine(reading, code);
}

// What a line of code is inside a tell block of the dictionary's application,
// directly or (inDocument) inside its "tell document N".
LineReading readLine(const QString& code, unsigned dictionary, bool inDocument) {
    LineReading reading;
    // Only short lines can be a block's closing line or "try".
    const QString lower = code.size() <= 24 ? code.toLower().simplified() : QString();
    reading.closer = closerOf(lower);
    if (const auto tell = matchLine("tell application \"([^\"]*)\"", code); tell.hasMatch()) {
        reading.name = tell.captured(1);
        reading.dictionary = dictionaryOf(reading.name);
        if (!reading.dictionary)
            syntaxError(&reading, QStringLiteral("Can't find application %1.").arg(reading.name));
        else
            reading.kind = LineReading::Kind::tellApplication;
    } else if (const auto tell = matchLine("tell document (\\d+)", code); tell.hasMatch()) {
        if (!(dictionary & layout) || inDocument) {
            syntaxError(&reading,
                        QStringLiteral("Expected a layout application for \"%1\".").arg(code));
        } else {
            reading.kind = LineReading::Kind::tellDocument;
            reading.index = tell.captured(1).toInt();
        }
    } else if (const auto test = matchLine("if file (.+) exists then", code); test.hasMatch()) {
        const auto path = parseExpression(test.captured(1), dictionary);
        if (dictionary != finder || !path) {
            unknownLine(&reading, code);
        } else {
            reading.kind = LineReading::Kind::ifFileExists;
            reading.expression = *path;
        }
    } else if (lower == QLatin1String("try")) {
        reading.kind = LineReading::Kind::tryBlock;
    } else {
        readStatement(code, dictionary, inDocument, &reading);
    }
    return reading;
}

// --- Compiling -----------------------------------------------------------------

// Blocks nest at most this deep; a deeper one is a syntax error. Both the
// compiler and the machine take a few frames of the stack per level.
constexpr int kDeepestNesting = 100;

class Compiler {
public:
    Compiler(const std::vector<QByteArrayView>& lines, LineCache& cache, std::vector<Node>* nodes)
        : m_lines(lines), m_cache(cache), m_nodes(*nodes) {}

    bool compile(ScriptError* error) {
        unsigned closer = 0;
        if (block(0, nullptr, &closer, 0)) return true;
        *error = m_error;
        return false;
    }

private:
    bool syntaxError(const QString& message) {
        m_error = {-2740, message};
        return false;
    }

    const LineReading& read(QByteArrayView code) {
        const unsigned context = m_dictionary | (m_inDocument ? 8u : 0u);
        if (const LineReading* known = m_cache.find(code, context)) return *known;
        return readNew(code, context);
    }

    // The blocks of a script nest by recursion: what only a new line or an
    // error needs stays out of their frames.
    Q_NEVER_INLINE const LineReading& readNew(QByteArrayView code, unsigned context) {
        const QString text = macroman::toUnicode(QByteArray::fromRawData(code.data(), code.size()));
        return m_cache.add(code, context, readLine(text, m_dictionary, m_inDocument));
    }

    Q_NEVER_INLINE bool expectedLine(const char* expected) {
        return syntaxError(QStringLiteral("Expected \"%1\".").arg(QLatin1String(expected)));
    }

    Q_NEVER_INLINE bool nestedTooDeeply() {
        return syntaxError(QStringLiteral("The blocks are nested too deeply."));
    }

    // Reads nodes up to one of the closing lines (bits of Closer), which it
    // answers; expected: the last of them, for the error when none comes.
    bool block(unsigned closers, const char* expected, unsigned* closer, int depth) {
        while (m_position < m_lines.size()) {
            const LineReading& reading = read(m_lines[m_position++]);
            if (reading.closer & closers) {
                *closer = reading.closer;
                return true;
            }
            if (reading.kind == LineReading::Kind::error) {
                m_error = reading.error;
                return false;
            }
            const qsizetype at = qsizetype(m_nodes.size());
            m_nodes.push_back({&reading, at + 1, at + 1});
            if (!inner(reading, at, depth)) return false;
        }
        return !closers || expectedLine(expected);
    }

    // The lines inside the block that the node at begins, if it begins one.
    bool inner(const LineReading& reading, qsizetype at, int depth) {
        using Kind = LineReading::Kind;
        if (reading.kind != Kind::tellApplication && reading.kind != Kind::tellDocument &&
            reading.kind != Kind::ifFileExists && reading.kind != Kind::tryBlock)
            return true;
        if (depth >= kDeepestNesting) return nestedTooDeeply();
        unsigned closer = 0;
        bool ok = true;
        if (reading.kind == Kind::tellApplication) {
            const unsigned outer = m_dictionary;
            const bool outerDocument = m_inDocument;
            m_dictionary = reading.dictionary;
            m_inDocument = false;
            ok = block(endTell, "end tell", &closer, depth + 1);
            m_dictionary = outer;
            m_inDocument = outerDocument;
        } else if (reading.kind == Kind::tellDocument) {
            m_inDocument = true;
            ok = block(endTell, "end tell", &closer, depth + 1);
            m_inDocument = false;
        } else {
            const bool test = reading.kind == Kind::ifFileExists;
            const unsigned otherwise = test ? elseLine : onError;
            const unsigned last = test ? endIf : endTry;
            const char* expected = test ? "end if" : "end try";
            ok = block(otherwise | last, expected, &closer, depth + 1);
            m_nodes[at].bodyEnd = qsizetype(m_nodes.size());
            if (ok && closer == otherwise) ok = block(last, expected, &closer, depth + 1);
            m_nodes[at].end = qsizetype(m_nodes.size());
            return ok;
        }
        m_nodes[at].bodyEnd = m_nodes[at].end = qsizetype(m_nodes.size());
        return ok;
    }

    const std::vector<QByteArrayView>& m_lines;
    LineCache& m_cache;
    std::vector<Node>& m_nodes;
    std::size_t m_position = 0;
    unsigned m_dictionary = 0;
    bool m_inDocument = false;
    ScriptError m_error;
};

// --- Running -------------------------------------------------------------------

bool Machine::run(qsizetype begin, qsizetype end, ScriptError* error) {
    for (qsizetype at = begin; at < end; at = m_nodes[at].end) {
        if (!runNode(at, error)) return false;
        if (m_returned) return true;
    }
    return true;
}

bool Machine::runNode(qsizetype at, ScriptError* error) {
    const Node& node = m_nodes[at];
    const LineReading& line = *node.reading;
    switch (line.kind) {
    case LineReading::Kind::tellApplication: {
        const QString outer = m_application;
        const int outerIndex = m_applicationIndex;
        const int outerDocument = m_documentIndex;
        m_application = line.name;
        m_applicationIndex = applicationIndex(line.dictionary);
        m_documentIndex = 0;
        const bool ok = run(at + 1, node.bodyEnd, error);
        m_application = outer;
        m_applicationIndex = outerIndex;
        m_documentIndex = outerDocument;
        return ok;
    }
    case LineReading::Kind::tellDocument: {
        m_documentIndex = line.index;
        const bool ok = run(at + 1, node.bodyEnd, error);
        m_documentIndex = 0;
        return ok;
    }
    case LineReading::Kind::ifFileExists: {
        bool exists = false;
        if (!fileExists(line.expression, &exists, error)) return false;
        return exists ? run(at + 1, node.bodyEnd, error) : run(node.bodyEnd, node.end, error);
    }
    case LineReading::Kind::tryBlock: {
        ScriptError caught;
        if (run(at + 1, node.bodyEnd, &caught)) return true;
        return run(node.bodyEnd, node.end, error);
    }
    case LineReading::Kind::returnValue:
    case LineReading::Kind::assign:
    case LineReading::Kind::command:
        return runStatement(line, error);
    case LineReading::Kind::error:
        break;
    }
    return true;
}

bool Machine::fileExists(const Expression& expression, bool* exists, ScriptError* error) {
    QString path;
    if (!evaluateText(expression, &path, error)) return false;
    path = scriptpath::fromScriptPath(path);
    *exists = QDir::isAbsolutePath(path) && QFileInfo(path).isFile();
    return true;
}

bool Machine::runStatement(const LineReading& line, ScriptError* error) {
    switch (line.kind) {
    case LineReading::Kind::returnValue:
        m_result = Value();
        if (line.hasExpression && !evaluate(line.expression, &m_result, error)) return false;
        m_returned = true;
        return true;
    case LineReading::Kind::assign: {
        Value value;
        if (!evaluate(line.expression, &value, error)) return false;
        m_variables.insert(line.name, value);
        m_result = value;
        return true;
    }
    default:
        m_result = Value();
        return line.statement.command->perform(*this, line.statement, error);
    }
}

bool Machine::evaluateTerm(const Term& term, Value* value, ScriptError* error) {
    switch (term.kind) {
    case Term::Kind::text:
        *value = textValue(term.text);
        break;
    case Term::Kind::number:
        *value = Value();
        value->kind = Value::Kind::number;
        value->number = term.number;
        break;
    case Term::Kind::variable: {
        const Value* known = variable(term.text, term.text, error);
        if (!known) return false;
        *value = *known;
        break;
    }
    case Term::Kind::makeDocument:
        *value = referenceTo(makeDocument(210, 297));
        break;
    case Term::Kind::pageName:
        if (!target(error)) return false;
        *value = textValue(QStringLiteral("1"));
        break;
    }
    return true;
}

bool Machine::evaluate(const Expression& expression, Value* value, ScriptError* error) {
    if (expression.size() == 1) return evaluateTerm(expression.first(), value, error);
    QString joined;
    for (const Term& term : expression) {
        Value part;
        QString piece;
        if (!evaluateTerm(term, &part, error) || !asText(part, &piece, error)) return false;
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
    if (value.kind == Value::Kind::text) {
        if (const auto read = numberOf(QStringView(value.text).trimmed())) {
            *number = *read;
            return true;
        }
    }
    return fail(error, -1700, QStringLiteral("Can't make %1 into type number.").arg(render(value)));
}

const Value* Machine::variable(const QString& name, const QString& key, ScriptError* error) const {
    const auto found = m_variables.constFind(key);
    if (found != m_variables.constEnd()) return &found.value();
    fail(error, -2753, QStringLiteral("The variable %1 is not defined.").arg(name));
    return nullptr;
}

StandInDocument* Machine::documentAt(int index, ScriptError* error) {
    auto& documents = applicationState().documents;
    if (index < 1 || index > documents.size()) {
        fail(error, -1728, QStringLiteral("Can't get document %1.").arg(index));
        return nullptr;
    }
    return &documents[index - 1];
}

StandInDocument* Machine::documentOfVariable(const QString& name, const QString& key,
                                             ScriptError* error) {
    const Value* value = variable(name, key, error);
    if (!value) return nullptr;
    if (value->kind == Value::Kind::document) {
        for (StandInDocument& document : m_state.applications[value->applicationIndex].documents)
            if (document.id == value->documentId) return &document;
    }
    fail(error, -1728, QStringLiteral("Can't get %1.").arg(render(*value)));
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
    value.applicationIndex = m_applicationIndex;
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

StandInTextBox* Machine::boxOfVariable(const QString& name, const QString& key, Value::Part part,
                                       StandInDocument** document, ScriptError* error) {
    const Value* value = variable(name, key, error);
    if (!value) return nullptr;
    if (value->kind == Value::Kind::box && value->part == part) {
        for (StandInDocument& open : m_state.applications[value->applicationIndex].documents) {
            if (open.id != value->documentId) continue;
            for (StandInTextBox& box : open.textBoxes) {
                if (box.id != value->boxId) continue;
                if (document) *document = &open;
                return &box;
            }
        }
    }
    fail(error, -1728, QStringLiteral("Can't get %1.").arg(render(*value)));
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
    std::vector<QByteArrayView> lines;
    if (!codeLines(script, &lines))
        return scripthost::failedScript(QStringLiteral("syntax"),
                                        QStringLiteral("Expected \"\"\" but found end of script."),
                                        -2741);
    std::vector<Node> nodes;
    nodes.reserve(lines.size());
    m_state->lines.startScript();
    ScriptError error;
    if (!Compiler(lines, m_state->lines, &nodes).compile(&error))
        return scripthost::failedScript(QStringLiteral("syntax"), error.message, error.number);
    Machine machine(*m_state, nodes);
    if (!machine.run(0, qsizetype(nodes.size()), &error))
        return scripthost::failedScript(QStringLiteral("execution"), error.message, error.number);
    return machine.render(machine.result());
}

QList<StandInDocument> LayoutStandIn::documents(const QString& application) const {
    const unsigned dictionary = dictionaryOf(application);
    if (!dictionary) return {};
    return m_state->applications[applicationIndex(dictionary)].documents;
}
