/*
 * Builds and runs the AppleScript that makes, saves and closes an ad's document in InDesign, and
 * answers the text each script gives back. Scripts are assembled as lists of lines with the
 * scriptrun helpers and handed to scriptrun::run. Colour values pass through unchanged, and
 * alignment names are looked up in a small table.
 */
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
    using scriptrun::line;
    QStringList lines{QStringLiteral("set mydoc to make document at beginning")};
    // Each of the three targets gets three side lines and one top line, so the list holds 1 + 3×4
    // + 1 = 14 lines with the page size last.
    for (const char16_t* target :
         {u"every page of mydoc", u"mydoc", u"every page of master spread 1 of mydoc"}) {
        for (const char16_t* side : {u"left", u"right", u"bottom"})
            lines << line({u"set ", side, u" of margin preferences of ", target, u" to \"0\""});
        lines << line({u"set top of (margin preferences) of ", target, u" to \"0\""});
    }
    lines << line({u"set properties of mydoc to {document preferences:{page width:", pageWidth,
                   u", page height:", pageHeight, u"}}"});
    return lines;
}

} // namespace

double zvIndesignEditor::getColorInputValue(double value) {
    return value;
}

int32_t zvIndesignEditor::getJustificationInput(const QString& name) {
    return justificationCode(name, kJustifications);
}

QString zvIndesignEditor::scriptMakeDocument(const QString& templatePath, const QString&,
                                             const QString& pageHeight, const QString& pageWidth) {
    // The open line and the new-document lines both go to makeDocumentLines; the second parameter
    // of scriptMakeDocument plays no part.
    const QString open =
        scriptrun::line({u"open alias \"", scriptrun::pathValue(templatePath), u"\""});
    return scriptrun::run(makeDocumentLines(kIndesign, templatePath, open,
                                            newDocumentLines(pageHeight, pageWidth), pageHeight,
                                            pageWidth));
}

QString zvIndesignEditor::scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) {
    const QString target = scriptrun::pathValue(path);
    QStringList lines;
    if (saveEps) {
        // The page range is set to page 1's name, so the export covers only that page.
        lines << QStringLiteral("set myPageName to name of page 1");
        // The one line that names CS4, as the program always has.
        lines << QStringLiteral("set page range of EPS export preferences of application \"Adobe "
                                "InDesign CS4\" to myPageName");
        // The script appends ".eps" to the target, so /x/ad becomes /x/ad.eps, while the document
        // save below uses the target as it is.
        lines << scriptrun::line({u"set myFilePath to \"", target, u"\" & \".eps\""});
        lines << QStringLiteral("export format EPS type to myFilePath without showing options");
    }
    if (saveDocument) lines << scriptrun::line({u"save to \"", target, u"\""});
    // The document is closed whether or not anything was saved, and unsaved changes are dropped.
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
    // Unless ReplaceTags is overridden, it returns the text as is, so the pattern is ignored and
    // the file holds the text's UTF-8 bytes.
    const QString replaced = ReplaceTags(text, QStringLiteral("<ParaStyle:$1>"));
    return writeTemporaryFile(replaced.toUtf8());
}

QString zvIndesignEditor::ReplaceTags(const QString& text, const QString&) {
    return text;
}
