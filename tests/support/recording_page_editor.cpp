/*
 * Records each script call as an operation name with its arguments as texts, and answers with the
 * configured texts. callsOf filters that record by operation and keeps the call order.
 */
#include "recording_page_editor.h"

#include <QFile>

QString RecordingPageEditor::scriptCreateObject(zvAdObjectTextData&, double adWidth,
                                                double adHeight, int32_t index) {
    calls.append({"createObject",
                  {QString::number(adWidth), QString::number(adHeight), QString::number(index)}});
    // Answers with an empty text, whatever the object is.
    return QString();
}

QString RecordingPageEditor::scriptMakeDocument(const QString& templatePath, const QString& unused,
                                                const QString& pageHeight,
                                                const QString& pageWidth) {
    calls.append({"makeDocument", {templatePath, unused, pageHeight, pageWidth}});
    return makeDocumentAnswer;
}

QString RecordingPageEditor::scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) {
    // The flags become "eps", "doc" or "-" so that tests compare plain strings. The file is
    // written only when both writeEps and saveEps hold, at the path plus ".eps".
    calls.append({"saveEps", {path, saveEps ? "eps" : "-", saveDocument ? "doc" : "-"}});
    if (writeEps && saveEps) {
        QFile file(path + ".eps");
        if (file.open(QIODevice::WriteOnly)) file.write("%!PS-Adobe-3.0 EPSF-3.0\n");
    }
    return saveAnswer;
}

QList<QStringList> RecordingPageEditor::callsOf(const QString& operation) const {
    QList<QStringList> found;
    for (const Call& call : calls)
        if (call.operation == operation) found.append(call.arguments);
    return found;
}
