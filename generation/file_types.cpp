/*
 * Splits a file type's semicolon-separated extensions and its Mac type codes into lists, and
 * builds a Qt name filter from the extensions. It also holds the two shared layout types, which
 * the accessors make on first use if Initialize has not run yet.
 */
#include "generation/file_types.h"

#include <QRegularExpression>

QStringList zvFileType::extensionList() const {
    // SkipEmptyParts drops empty pieces, so a trailing or doubled ";" adds no extension.
    return extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList zvFileType::macTypes() const {
    static const QRegularExpression separators(QStringLiteral("[;:]"));
    return macTypeCodes.split(separators, Qt::SkipEmptyParts);
}

QString zvFileType::nameFilter() const {
    QStringList patterns;
    for (const QString& extension : extensionList())
        patterns << QLatin1Char('*') + extension;
    // For example, name "Quarks" with ".qxd;.qxt" gives "Quarks (*.qxd *.qxt)".
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

namespace FileTypes1 {
namespace {

bool made = false;
zvFileType pQuarks;
zvFileType pIndesign;

void ensureMade() {
    // Initialize sets made, so later calls return the records unchanged.
    if (!made) Initialize();
}

} // namespace

void Initialize() {
    pQuarks = {QStringLiteral("Quarks"), QStringLiteral(".qxd;.qxt"), QStringLiteral("XPRT;XPRJ"),
               QString()};
    pIndesign = {QStringLiteral("Indesign"), QStringLiteral(".indt;.indd"),
                 QStringLiteral("IDd7;ID7t:IDd6;ID6t"), QString()};
    made = true;
}

const zvFileType& Quarks() {
    ensureMade();
    return pQuarks;
}

const zvFileType& Indesign() {
    ensureMade();
    return pIndesign;
}

} // namespace FileTypes1
