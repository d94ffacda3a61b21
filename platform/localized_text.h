#pragma once

#include <QString>

// The localized-text lookup: the text stored for a key in the user's language,
// or the given default. Translations live in the program's resource folder as
// "translations/<language>.txt" (for example "en.txt"), UTF-8, one "key<TAB>text"
// per line. Without such a file every key answers its default text.
namespace localizedtext {

QString lookup(const QString& key, const QString& defaultText);

// Reads the translations again on the next lookup (the user's language or the
// files changed). Tests call it after they wrote a translation file.
void reload();

} // namespace localizedtext
