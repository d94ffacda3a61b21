#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "generation/page_editor.h"

// A page editor for tests of the run: records every script call, answers with
// the results it is given, and writes the EPS file a save names (so that the
// hot-folder transporter finds it).
class RecordingPageEditor : public zvPageEditor {
public:
    struct Call {
        QString operation;
        QStringList arguments;
    };

    QString scriptCreateObject(zvAdObjectTextData& object, double adWidth, double adHeight,
                               int32_t index) override;
    QString scriptMakeDocument(const QString& templatePath, const QString& unused,
                               const QString& pageHeight, const QString& pageWidth) override;
    QString scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) override;

    // The calls of one operation, as their argument lists.
    QList<QStringList> callsOf(const QString& operation) const;

    QList<Call> calls;
    QString makeDocumentAnswer = QStringLiteral("\"OK\"");
    QString saveAnswer;
    bool writeEps = true;
};
