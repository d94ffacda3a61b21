/*
 * Implements the QuarkXPress builder's conversions and document scripts. Colour components become
 * percentages, and alignment names become codes through a lookup table. The scripts that make,
 * save and close document 1 are built as lines and run through scriptrun. The file also writes the
 * XPress Tags temporary file that the text box script imports for tagged text.
 */
#include "generation/quark_page_editor.h"

#include "generation/script_run.h"
#include "platform/coop.h"
#include "platform/mac_file_type.h"

namespace {

const QString kQuark = QStringLiteral("QuarkXPress");

// Alignment names in the order they are compared.
const zvPageEditor::Justification kJustifications[] = {
    {"left justified", 0},  {"left", 0},  {"centered", 1}, {"center", 1}, {"fully justified", 2},
    {"right justified", 3}, {"right", 3}, {"force", 4},
};

} // namespace

double zvQuarkPageEditor::getColorInputValue(double value) {
    // For example, 65535 gives 100 and 13107 gives 20.
    return value * 100.0 / 65535.0;
}

int32_t zvQuarkPageEditor::getJustificationInput(const QString& name) {
    return justificationCode(name, kJustifications);
}

QString zvQuarkPageEditor::scriptMakeDocument(const QString& templatePath, const QString&,
                                              const QString& pageHeight, const QString& pageWidth) {
    // This line is built even when templatePath is empty, but makeDocumentLines uses it only when
    // a path is given.
    const QString open = scriptrun::line(
        {u"open alias \"", scriptrun::pathValue(templatePath), u"\" as alias use doc prefs yes"});
    const QString make =
        scriptrun::line({u"make document at beginning with properties {page width:", pageWidth,
                         u", page height:", pageHeight, u"}"});
    return scriptrun::run(
        makeDocumentLines(kQuark, templatePath, open, {make}, pageHeight, pageWidth));
}

QString zvQuarkPageEditor::scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) {
    const QString target = scriptrun::pathValue(path);
    QStringList lines;
    // With neither flag set, the script only closes the document without saving.
    if (saveEps)
        lines << scriptrun::line({u"save page 1 of spread 1 in \"", target,
                                  u".eps\" EPS format ASCII EPS EPS data binary EPS with include "
                                  u"preview"});
    if (saveDocument)
        lines << scriptrun::line(
            {u"save in \"", target, u".qxd\" without template -- as document"});
    // The close follows any save, so document 1 is closed when the script ends, whatever flags
    // were passed.
    lines << QStringLiteral("close without saving");
    return scriptrun::run(documentOneLines(kQuark, lines));
}

QString zvQuarkPageEditor::documentPath(const QString& path) const {
    return path + QStringLiteral(".qxd");
}

QString zvQuarkPageEditor::scriptSaveDocument(const QString& path) {
    return scriptrun::run(
        {tellApplication(kQuark),
         QStringLiteral("save document 1 in \"%1\" without template -- as document")
             .arg(scriptrun::pathValue(path)),
         QStringLiteral("end tell")});
}

QString zvQuarkPageEditor::getTemporaryTextFile(const QString& text) {
    QString tagged = text;
    // The replacement works on a copy, so the caller's text is left unchanged.
    tagged.replace(QStringLiteral("<!s>"), QStringLiteral("<\\!q>"));
    const QString content = QStringLiteral("<v8.00><e9>\n") + tagged;
    // FE FF, then every UTF-16 unit high byte first. The whole content is made
    // before the file, so a run cancelled at a yield leaves no partial file.
    QByteArray bytes;
    // The buffer holds the two mark bytes plus two bytes per UTF-16 unit. For example, "é"
    // (0x00E9) is written as 00 E9.
    bytes.reserve(2 + content.size() * 2);
    bytes.append(char(0xFE)).append(char(0xFF));
    for (const QChar unit : content) {
        bytes.append(static_cast<char>(unit.unicode() >> 8));
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        // The loop yields once per unit, so a long text gives way to other work while it is
        // encoded.
        coopYield();
    }
    const QString item = writeTemporaryFile(bytes);
    if (!item.isEmpty())
        macfiletype::setTypeAndCreator(item, QStringLiteral("TEXT"), QStringLiteral("XPR3"));
    return item;
}
