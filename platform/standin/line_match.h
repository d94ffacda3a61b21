#pragma once

// Lines of a script matched against the patterns of the stand-in's lines.

#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <optional>

namespace standin {

// The match of a line; a line passed over by its first words holds no match
// object at all (making an empty one costs as much as a look at the pattern).
class LineMatch {
public:
    LineMatch() = default;
    explicit LineMatch(QRegularExpressionMatch match) : m_match(std::move(match)) {}
    bool hasMatch() const { return m_match && m_match->hasMatch(); }
    QString captured(int n) const { return m_match ? m_match->captured(n) : QString(); }
    int lastCapturedIndex() const { return m_match ? m_match->lastCapturedIndex() : -1; }

private:
    std::optional<QRegularExpressionMatch> m_match;
};

// A whole line matched against a pattern, letters in any case, as AppleScript
// reads its keywords; "." takes the line breaks of a string literal too. Each
// pattern is compiled once, with the literal text it begins with: a line that
// does not begin so is passed over without running the expression, which keeps
// a look through the command table cheap. The pattern is known by its address.
LineMatch matchLine(const char* pattern, const QString& code);

} // namespace standin
