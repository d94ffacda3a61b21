/*
 * Builds script lines, runs them through the current script host as Mac Roman text joined by
 * carriage returns, strips the result as the Cleaning value asks, and escapes values and paths for
 * string literals.
 */
#include "generation/script_run.h"

#include <algorithm>

#include "platform/mac_roman.h"
#include "platform/script_host.h"
#include "platform/script_path.h"

namespace scriptrun {

QString line(std::initializer_list<QStringView> parts) {
    // Summing the part sizes first lets the text be allocated once and filled in place: parts "ab"
    // and "c" give 3.
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QStringView part : parts) {
        std::copy(part.begin(), part.end(), out);
        out += part.size();
    }
    return text;
}

QString clean(QString result, Cleaning cleaning) {
    if (cleaning == Cleaning::none) return result;
    // Every cleaning except none removes double quotes first.
    result.remove(QLatin1Char('"'));
    if (cleaning == Cleaning::quotesAndBraces)
        result.remove(QLatin1Char('}')).remove(QLatin1Char('{'));
    else if (cleaning == Cleaning::quotesAndMillimetres)
        result.remove(QStringLiteral(" mm"));
    return result;
}

QString run(const QStringList& lines, Cleaning cleaning) {
    const QByteArray script = macroman::fromUnicodeLines(lines, '\r');
    return clean(scripthost::current().run(script), cleaning);
}

QString literalValue(const QString& value) {
    QString escaped = value;
    // Backslashes are doubled before quotes are escaped, so a"b becomes a\"b and not a\\"b.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return escaped;
}

QString pathValue(const QString& path) {
    return literalValue(scriptpath::toScriptPath(path));
}

} // namespace scriptrun
