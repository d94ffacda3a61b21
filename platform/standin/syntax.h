#pragma once

// The script text of the layout-application stand-in: its lines, string
// literals, numbers and expressions.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace standin {

// The applications whose terms a line may use.
enum Dictionary : unsigned {
    finder = 1,
    quark = 2,
    indesign = 4,
    layout = quark | indesign,
};

// The dictionary of an application by its name, letters in any case; 0 for an
// application the stand-in does not know.
unsigned dictionaryOf(const QString& application);

struct ScriptError {
    int number = 0;
    QString message;
};

// One part of an expression; parts are joined with "&".
struct Term {
    enum class Kind { text, number, variable, makeDocument, pageName } kind = Kind::text;
    QString text;
    double number = 0;
    // The measure that a text reads as, read with the line (measureOf).
    std::optional<double> measure;
};
using Expression = QList<Term>;

// A number as AppleScript writes it: an optional minus sign, digits, an
// optional decimal part and an optional exponent ("12", "-0.5", "1e+05",
// "2.5E-3"). The decimal mark is a point, or with comma true a point or a
// comma. None for any other text.
std::optional<double> numberOf(QStringView text, bool comma = false);

// A measure: a number with a point or a comma as its decimal mark and the
// unit "pt" or "mm" after it, as the applications read measures typed in any
// locale.
std::optional<double> measureOf(QStringView text);

bool isIdentifier(QStringView text);

// The code of every line of a script in Mac Roman, without its comment and the
// blanks around it; lines without code are left out. AppleScript takes a
// carriage return, a line feed or both as a line's end, except inside a string
// literal, which may hold line breaks; a comment ("--") runs to the line's
// end. False when a literal is left open at the end.
bool codeLines(QByteArrayView script, std::vector<QByteArrayView>* lines);

// The text of a code that is exactly one string literal.
std::optional<QString> literalText(const QString& code);

// The parts of a code between the separators that stand outside literals.
QStringList splitOutsideLiterals(const QString& code, QChar separator);

// An expression inside a tell block of the dictionary's application; none
// when a part of it does not read.
std::optional<Expression> parseExpression(const QString& code, unsigned dictionary);

// The items of a list, written without its braces.
std::optional<QList<Expression>> parseList(const QString& items, unsigned dictionary);

// A text as a string literal, and a number, as AppleScript writes them.
QString quoted(const QString& text);
QString numberText(double number);

} // namespace standin
