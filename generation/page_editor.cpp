/*
 * Supplies a page editor's default script builders, which all give an empty script, and its
 * default input converters, which give zero, together with shared helpers. The helpers turn colour
 * percentages into 16-bit values, write temporary files, look up justification names in a table,
 * and build AppleScript lines. Those lines check for a template, then open it or make a new
 * document, and enclose other lines in tell blocks for an application and its document 1. Callers
 * collect the returned lines and run them as one script.
 */
#include "generation/page_editor.h"

#include <QFile>

#include "generation/script_run.h"
#include "model/app_folders.h"
#include "model/misc.h"

double zvPageEditor::getColorInputValue(double) {
    return 0.0;
}

int32_t zvPageEditor::getJustificationInput(const QString&) {
    return 0;
}

QString zvPageEditor::scriptCreateObject(zvAdObjectPictureData&) {
    return QString();
}

QString zvPageEditor::scriptCreateObject(zvAdObjectRectangleData&) {
    return QString();
}

QString zvPageEditor::scriptCreateObject(zvAdObjectTextData&, double, double, int32_t) {
    return QString();
}

QString zvPageEditor::scriptGetDocumentBounds() {
    return QString();
}

QString zvPageEditor::scriptGetText(int32_t) {
    return QString();
}

QString zvPageEditor::scriptGetTextBoxCount() {
    return QString();
}

QString zvPageEditor::scriptGetTextBoxProperties(int32_t) {
    return QString();
}

QString zvPageEditor::scriptMakeDocument(const QString&, const QString&, const QString&,
                                         const QString&) {
    return QString();
}

QString zvPageEditor::scriptSaveDocument(const QString&, bool, bool) {
    return QString();
}

QString zvPageEditor::scriptSaveEps(const QString&, bool, bool) {
    return QString();
}

QString zvPageEditor::documentPath(const QString&) const {
    return QString();
}

int32_t zvPageEditor::getColorValue(int32_t percent) const {
    // 100 percent maps to 65535 and 0 to 0; 50 gives 32767.5 before misc::toInt32 converts it.
    return misc::toInt32(static_cast<double>(percent) / 100.0 * 65535.0);
}

QString zvPageEditor::writeTemporaryFile(const QByteArray& bytes) {
    const QString item = preferences::zvGetTemporaryFolderItem();
    // An empty item means no temporary path is available, and nothing is written.
    if (item.isEmpty()) return QString();
    QFile file(item);
    // NewOnly: the item is fresh, and nothing that appeared there meanwhile is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return QString();
    // A short write or a failed flush removes the partial file and gives an empty path, so a
    // caller gets a path only to a file that holds all of the bytes.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return item;
}

int32_t zvPageEditor::justificationCode(const QString& name, std::span<const Justification> table) {
    // The first entry matching by misc::sameText wins; an unknown name gives 0, the same value as
    // the default getJustificationInput.
    for (const auto& [known, code] : table)
        if (misc::sameText(name, QLatin1String(known))) return code;
    return 0;
}

QString zvPageEditor::tellApplication(const QString& application) {
    return scriptrun::line({u"tell application \"", application, u"\""});
}

QStringList zvPageEditor::makeDocumentLines(const QString& application, const QString& templatePath,
                                            const QString& openTemplate,
                                            const QStringList& newDocument,
                                            const QString& pageHeight, const QString& pageWidth) {
    // An empty template path means a new document is made from the newDocument lines.
    const bool fromTemplate = !templatePath.isEmpty();
    QStringList lines;
    lines << tellApplication(QStringLiteral("Finder"));
    if (fromTemplate) {
        // The Finder checks the template first; when it is missing the script returns "No template
        // found" before the application is addressed, and when it exists the then branch does
        // nothing.
        lines << scriptrun::line(
            {u"if file \"", scriptrun::pathValue(templatePath), u"\" exists then"});
        lines << QStringLiteral("else");
        lines << QStringLiteral("Return \"No template found\"");
        lines << QStringLiteral("end if");
    }
    lines << QStringLiteral("end tell");
    lines << tellApplication(application);
    lines << QStringLiteral("try");
    if (fromTemplate) {
        lines << openTemplate;
        lines << QStringLiteral("Tell document 1");
        // The opened template is resized to the requested page size through document 1.
        lines << scriptrun::line(
            {u"set properties to {page width:", pageWidth, u", page height:", pageHeight, u"}"});
        lines << QStringLiteral("end tell");
    } else {
        lines << newDocument;
    }
    // Any error while opening or making the document returns "OpenFailed"; otherwise the script
    // ends by returning "OK".
    lines << QStringLiteral("on error");
    lines << QStringLiteral("return \"OpenFailed\"");
    lines << QStringLiteral("end try");
    lines << QStringLiteral("end tell");
    lines << QStringLiteral("return \"OK\"");
    return lines;
}

QStringList zvPageEditor::documentOneLines(const QString& application, const QStringList& lines) {
    // Each opened tell block gets its own end tell, so the given lines run inside document 1 of
    // the application.
    return QStringList{tellApplication(application), QStringLiteral("tell document 1")}
           << lines << QStringLiteral("end tell") << QStringLiteral("end tell");
}
