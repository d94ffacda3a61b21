#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The Mac OS Roman encoding, in which script texts reach the script component.
namespace macroman {

// The text in Mac Roman, composed first (so that "a" with a combining ring
// becomes the one character Mac Roman has); every character that Mac Roman
// cannot hold becomes "?".
QByteArray fromUnicode(const QString& text);

// The lines with the separator (an ASCII character) between neighbours, in
// Mac Roman: the bytes of fromUnicode of the joined text, without that text.
QByteArray fromUnicodeLines(const QStringList& lines, char separator);

// Mac Roman bytes as text; every byte has a character.
QString toUnicode(const QByteArray& bytes);

// The first character of the text (composed as fromUnicode composes it) that
// Mac Roman cannot hold; the empty text when it can hold them all.
QString firstUnrepresentable(const QString& text);

} // namespace macroman
