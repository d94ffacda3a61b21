#pragma once

#include "generation/page_editor.h"

// The script builder for Adobe InDesign. Every script addresses the application
// as "Adobe InDesign CS5", except the one line of the EPS export preferences,
// which names "Adobe InDesign CS4".
class zvIndesignEditor : public zvPageEditor {
public:
    // InDesign reports colour components as percentages already.
    double getColorInputValue(double value) override;
    int32_t getJustificationInput(const QString& name) override;

    // Opens the template (when a path is given) and sets its page size, or makes
    // a new document with every margin zero and the page size in its document
    // preferences. Answers "OK" (in double quotes), "No template found" or
    // "OpenFailed" as the script ends.
    QString scriptMakeDocument(const QString& templatePath, const QString& unused,
                               const QString& pageHeight, const QString& pageWidth) override;
    using zvPageEditor::scriptSaveDocument;
    // Exports page 1 as "<path>.eps" and/or saves the document as "<path>" (no
    // ending), then closes it in every case. The empty text when the script ran
    // to its end.
    QString scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) override;
    QString documentPath(const QString& path) const override;

    // Writes the text unchanged (its UTF-8 bytes, no header) to a work item of
    // the temporary folder and answers the item's path; the empty text when no
    // item could be had.
    virtual QString PrepareText(const QString& text);
    // Answers the text unchanged; the replacement is not used.
    virtual QString ReplaceTags(const QString& text, const QString& replacement);
    // Saves the front document to the path; not called by the program.
    virtual QString scriptSaveDocument(const QString& path);

    // The import's reading of the front document: its page size as "width:height"
    // without " mm", its number of text frames, and the property record and the
    // text (without "{" and "}") of text frame boxNumber of page 1. Each answers
    // what the script gave, double quotes removed, also when the script failed.
    QString scriptGetDocumentBounds() override;
    QString scriptGetText(int32_t boxNumber) override;
    QString scriptGetTextBoxCount() override;
    QString scriptGetTextBoxProperties(int32_t boxNumber) override;
    // The picture and rectangle forms make nothing (the base's empty text).
    using zvPageEditor::scriptCreateObject;
    // Makes a text frame in document 1: its bounds, plain text with its
    // properties or the tagged text placed from the PrepareText file (removed
    // once the script has run), then fill, stroke, insets, vertical
    // justification and text wrap. The swatches are made as "textcolor-",
    // "boxcolor-" and "framecolor-" followed by the index. Answers the script's
    // result as it comes.
    QString scriptCreateObject(zvAdObjectTextData& object, double adWidth, double adHeight,
                               int32_t index) override;
};
