/*
 * Builds AppleScript source as lists of lines for the import scripts. returnValueLines joins a
 * fixed Type entry and each key/variable entry into one returnValue statement continued across
 * lines. propertiesScript wraps that statement between the tell and box lines and the caller's
 * body, and closes the blocks after it.
 */
#include "generation/import_script_lines.h"

namespace importscript {

QStringList returnValueLines(const QString& typeValue, std::span<const Entry> entries,
                             const QString& keySeparator, const QString& entrySeparator) {
    // AppleScript's continuation character; Mac Roman carries it as 0xC2.
    const QString continued = QStringLiteral(" & \u00AC");
    QStringList lines{QStringLiteral("set returnValue to \u00AC")};
    lines << QStringLiteral("\"Type%1%2%3\"").arg(keySeparator, typeValue, entrySeparator) +
                 continued;
    // left counts the entries still to write, so only the last one gets no separator and no
    // continuation, which ends the statement. With two entries, the first line ends in &
    // "<entrySeparator>" & ¬ and the second ends bare.
    auto left = entries.size();
    for (const Entry& entry : entries) {
        QString line =
            QStringLiteral("\"%1%2\" & %3")
                .arg(QLatin1String(entry.key), keySeparator, QLatin1String(entry.variable));
        if (--left > 0) line += QStringLiteral(" & \"%1\"").arg(entrySeparator) + continued;
        lines << line;
    }
    return lines;
}

QStringList propertiesScript(const QString& tellApplication, const QString& boxLine,
                             const QStringList& body, std::span<const Entry> entries) {
    QStringList lines{tellApplication, QStringLiteral("set ReturnList to \"\" as string"),
                      QStringLiteral("tell document 1"), boxLine};
    lines << body;
    lines << returnValueLines(QStringLiteral("textbox"), entries, QStringLiteral("<#br#>"),
                              QStringLiteral("<#nl#>"));
    // Page 1, the document and the application.
    lines << QStringLiteral("return returnValue") << QStringLiteral("end tell")
          << QStringLiteral("end tell") << QStringLiteral("end tell");
    return lines;
}

} // namespace importscript
