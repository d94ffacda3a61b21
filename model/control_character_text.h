#pragma once

#include <QChar>
#include <QString>

// How the program names a character that cannot be seen: a control character
// (below U+0020, or U+007F) in words and by its code, "en tabb (U+0009)".
namespace controlchars {

// The character's name with its article and its code in brackets: the common
// ones by what they do ("en radbrytning (U+000A)"), any other as
// "ett styrtecken (U+0001)".
QString text(QChar c);

} // namespace controlchars
