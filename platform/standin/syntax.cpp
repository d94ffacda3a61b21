#include "platform/standin/syntax.h"

#include <charconv>
#include <cstring>
#include <string>

namespace standin {

namespace {

const QString kFinder = QStringLiteral("Finder");
const QString kQuark = QStringLiteral("QuarkXPress");
const QString kInDesign = QStringLiteral("Adobe InDesign CS5");

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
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
        // x has a zero byte wherever word holds byte. Subtracting 1 from a zero byte borrows and
        // sets its high bit, and ~x drops bytes whose high bit was already set, so the result is
        // non-zero exactly when some byte matched.
        const quint64 x = word ^ (ones * static_cast<unsigned char>(byte));
        return (x - ones) & ~x & highs;
    };
    // Words holding no stop are skipped whole. The byte loop then finds the stop inside the word
    // that broke the loop, or reads the last size % 8 bytes. memcpy allows unaligned reads, and
    // byte order does not matter since only a match is asked.
    for (; i + 8 <= size; i += 8) {
        quint64 word = 0;
        std::memcpy(&word, data + i, sizeof word);
        if ((holds(word, stops) | ...)) break;
    }
    while (i < size && ((data[i] != stops) && ...))
        ++i;
    return i;
}

// Calls stop(i) for every character i that stands outside string literals, up
// to the first for which it answers true. False when a literal is left open.
template <typename Stop> bool scanOutsideLiterals(const QString& code, Stop stop) {
    bool inText = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // A backslash in a literal skips the next character, so an escaped quote does not close
        // it; stop is never asked about quoted characters or the quotes themselves.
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

} // namespace

// A name must match in full, in any case: "FINDER" gives finder, "Finder 2" gives 0.
unsigned dictionaryOf(const QString& application) {
    if (application.compare(kFinder, Qt::CaseInsensitive) == 0) return finder;
    if (application.compare(kQuark, Qt::CaseInsensitive) == 0) return quark;
    if (application.compare(kInDesign, Qt::CaseInsensitive) == 0) return indesign;
    return 0;
}

// The grammar is checked by hand over the whole text before converting. Each digit run needs at
// least one digit and no plus sign is read in front, so "12.", ".5" and "+3" give none.
std::optional<double> numberOf(QStringView text, bool comma) {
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
    // Only ASCII digits, signs, e, E, points and commas got past the grammar, so narrowing keeps
    // each character; with comma true, "-2,5" becomes "-2.5".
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

std::optional<double> measureOf(QStringView text) {
    // Blanks may stand around both the number and the unit: " 12,5 pt " loses its blanks and "pt"
    // and reads as 12.5. At most one unit is removed.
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

// The lines are views into script's bytes, appended to lines without clearing it, so script must
// outlive them.
bool codeLines(QByteArrayView script, std::vector<QByteArrayView>* lines) {
    const char* const data = script.data();
    const qsizetype size = script.size();
    qsizetype start = 0;
    // endLine trims blanks off the line from start to end, drops it when nothing is left and
    // starts the next line at next. A CR LF pair thus gives a line and then an empty one that is
    // dropped.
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
            // An unclosed literal fails the whole script, even after earlier lines were pushed.
            if (i >= size) return false;
            ++i;
        } else if (c == '-' && i + 1 < size && data[i + 1] == '-') {
            // The line ends at the first dash of the comment, and a quote inside a comment opens
            // no literal. A comment that runs to the end makes next size + 1, so the final endLine
            // is skipped.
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

std::optional<QString> literalText(const QString& code) {
    if (code.size() < 2 || !code.startsWith(QLatin1Char('"'))) return std::nullopt;
    // Mostly a text without escapes between the quotes.
    const qsizetype last = code.size() - 1;
    // Fast path: with no quote or backslash before the last character and a quote there, the text
    // between is returned as is; two quotes alone give an empty text.
    qsizetype plain = 1;
    while (plain < last && code.at(plain) != QLatin1Char('"') &&
           code.at(plain) != QLatin1Char('\\'))
        ++plain;
    if (plain == last && code.at(last) == QLatin1Char('"')) return code.mid(1, last - 1);
    QString text;
    text.reserve(code.size());
    // Escapes: \n, \r and \t become control characters, and any other escaped character stands for
    // itself. A quote before the last character, as in "a"b", or a missing closing quote gives
    // none.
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

// Parts are trimmed and empty ones kept: "a,,b" gives three parts, an empty code gives one empty
// part, and a separator inside a literal splits nothing.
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

// Tries, in order, a literal, a number with a point, the two whole layout phrases and a variable;
// the first that reads wins. Variables are lowercased, so they match in any case. An empty part
// reads as nothing, so "a &" fails.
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

// One item that does not read fails the list; an empty items text is one empty item, so it fails
// too.
std::optional<QList<Expression>> parseList(const QString& items, unsigned dictionary) {
    QList<Expression> list;
    for (const QString& item : splitOutsideLiterals(items, QLatin1Char(','))) {
        const auto expression = parseExpression(item, dictionary);
        if (!expression) return std::nullopt;
        list << *expression;
    }
    return list;
}

QString numberText(double number) {
    // Fifteen significant digits: 0.5 gives 0.5, 1e20 gives 1e+20.
    return QString::number(number, 'g', 15);
}

QString quoted(const QString& text) {
    // Backslashes are doubled before quotes are escaped, since the other order would double the
    // backslash put before each quote as well. literalText reads the result back to the same text.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace standin
