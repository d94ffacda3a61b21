#include "platform/standin/line_match.h"

#include <QRegularExpression>
#include <unordered_map>

namespace standin {

namespace {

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

} // namespace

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

} // namespace standin
