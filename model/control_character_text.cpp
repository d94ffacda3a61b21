/*
 * Gives a character's localized name with its code in U+ form. The name comes from a lang text for
 * NUL, tab, line feed, vertical tab, form feed, carriage return and delete, and from one general
 * text for any other character.
 */
#include "model/control_character_text.h"

#include "model/lang.h"

namespace controlchars {

namespace {
QString name(QChar c) {
    switch (c.unicode()) {
    case 0x00:
        return lang::kCONTROL_CHARACTER_NUL();
    case 0x09:
        return lang::kCONTROL_CHARACTER_TAB();
    case 0x0a:
        return lang::kCONTROL_CHARACTER_LINE_FEED();
    case 0x0b:
        return lang::kCONTROL_CHARACTER_VERTICAL_TAB();
    case 0x0c:
        return lang::kCONTROL_CHARACTER_FORM_FEED();
    case 0x0d:
        return lang::kCONTROL_CHARACTER_CARRIAGE_RETURN();
    case 0x7f:
        return lang::kCONTROL_CHARACTER_DELETE();
    default:
        return lang::kCONTROL_CHARACTER_OTHER();
    }
}
} // namespace

QString text(QChar c) {
    const QString code =
        QStringLiteral("U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("%1 (%2)").arg(name(c), code);
}

} // namespace controlchars
