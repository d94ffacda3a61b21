#include "generation/indesign_editor.h"

#include "generation/script_run.h"

namespace {

const QString kIndesign = QStringLiteral("Adobe InDesign CS5");

// Alignment names in the order they are compared.
const zvPageEditor::Justification kJustifications[] = {
    {"left", 0}, {"center", 1}, {"left justified", 2}, {"right", 3}, {"fully justified", 4},
};

// A new document with every margin zero: left, right, bottom, top, for every
// page, then the document, then every page of master spread 1. Only the top
// lines put "margin preferences" in parentheses.
QStringList newDocumentLines(const QString& pageHeight, const QString& pageWidth) {
    QStringList lines{QStringLiteral("set mydoc to make document at beginning")};
    for (const char* target :
         {"every page of mydoc", "mydoc", "every page of master spread 1 of mydoc"}) {
        for (const char* side : {"left", "right", "bottom"})
            lines << QStringLiteral("set %1 of margin preferences of %2 to \"0\"")
                         .arg(QLatin1String(side), QLatin1String(target));
        lines << QStringLiteral("set top of (margin preferences) of %1 to \"0\"")
                     .arg(QLatin1String(target));
    }
    lines
        << QStringLiteral(
               "set properties of mydoc to {document preferences:{page width:%1, page height:%2}}")
               .arg(pageWidth, pageHeight);
    return lines;
}

} // namespace

double zvIndesignEditor::getColorInputValue(double value) { return value; }

int32_t zvIndesignEditor::getJustificationInput(const QString& name) {
    return justificationCode(name, kJustifications);
}

QString zvIndesignEditor::scriptMakeDocument(const QString& templatePath, const QString&,
                                             const QString& pageHeight, const QString& pageWidth) {
    const QString open =
        QStringLiteral("open alias \"%1\"").arg(scriptrun::pathValue(templatePath));
    return scriptrun::run(makeDocumentLines(kIndesign, templatePath, open,
                                            newDocumentLines(pageHeight, pageWidth), pageHeight,
                                            pageWidth));
}

QString zvIndesignEditor::scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) {
    const QString target = scriptrun::pathValue(path);
    QStringList lines;
    if (saveEps) {
        lines << QStringLiteral("set myPageName to name of page 1");
        // The one line that names CS4, as the program always has.
        lines << QStringLiteral("set page range of EPS export preferences of application \"Adobe "
                                "InDesign CS4\" to myPageName");
        lines << QStringLiteral("set myFilePath to \"%1\" & \".eps\"").arg(target);
        lines << QStringLiteral("export format EPS type to myFilePath without showing options");
    }
    if (saveDocument) lines << QStringLiteral("save to \"%1\"").arg(target);
    lines << QStringLiteral("close saving no");
    return scriptrun::run(documentOneLines(kIndesign, lines));
}

QString zvIndesignEditor::documentPath(const QString& path) const {
    return path;
}

QString zvIndesignEditor::scriptSaveDocument(const QString& path) {
    return scriptrun::run(
        {tellApplication(kIndesign),
         QStringLiteral("save document 1 to \"%1\"").arg(scriptrun::pathValue(path)),
         QStringLiteral("end tell")});
}

QString zvIndesignEditor::PrepareText(const QString& text) {
    const QString replaced = ReplaceTags(text, QStringLiteral("<ParaStyle:$1>"));
    return writeTemporaryFile(replaced.toUtf8());
}

QString zvIndesignEditor::ReplaceTags(const QString& text, const QString&) { return text; }
