#pragma once

#include "generation/page_editor.h"

// The script builder for QuarkXPress. Every script addresses the application
// as "QuarkXPress"; the make-document script asks the Finder first whether the
// template exists.
class zvQuarkPageEditor : public zvPageEditor {
public:
    // A QuarkXPress colour component (0-65535) as a percentage, not rounded.
    double getColorInputValue(double value) override;
    int32_t getJustificationInput(const QString& name) override;

    // Opens the template (when a path is given) and sets it to the page size,
    // or makes a new document of the page size. Answers "OK" (in double quotes),
    // "No template found" or "OpenFailed" as the script ends.
    QString scriptMakeDocument(const QString& templatePath, const QString& unused,
                               const QString& pageHeight, const QString& pageWidth) override;
    using zvPageEditor::scriptSaveDocument;
    // Saves page 1 as "<path>.eps" and/or the document as "<path>.qxd", then
    // closes the document in every case. The empty text when the script ran to
    // its end.
    QString scriptSaveEps(const QString& path, bool saveEps, bool saveDocument) override;
    QString documentPath(const QString& path) const override;

    // Writes the text as an XPress Tags file (UTF-16 big-endian with its
    // byte-order mark) in a work item of the temporary folder and answers the
    // item's path; the empty text when no item could be had.
    virtual QString getTemporaryTextFile(const QString& text);
    // Saves the front document under the path; not called by the program.
    virtual QString scriptSaveDocument(const QString& path);

    // The import's reading of the front document: its page size as "width:height"
    // without " mm", its number of text boxes, and the property record and the
    // text of text box boxNumber of page 1. Each answers what the script gave,
    // double quotes removed, also when the script failed.
    QString scriptGetDocumentBounds() override;
    QString scriptGetText(int32_t boxNumber) override;
    QString scriptGetTextBoxCount() override;
    QString scriptGetTextBoxProperties(int32_t boxNumber) override;
    // Names the current box and answers its geometry and settings as
    // "Key:value" entries joined by ";", or -1 for a box that another text box
    // flows into. The index is not used.
    virtual QString scriptPictureBoxProperties(const QString& name, int32_t index);
    // The picture and rectangle forms make nothing (the base's empty text).
    using zvPageEditor::scriptCreateObject;
    // Makes the text box in document 1: its bounds, plain text with its
    // typography or the tagged text imported from an XPress Tags file, then
    // alignment, runaround, insets, box colour and frame. The colours are made
    // as "textcolor-", "boxcolor-" and "framecolor-" followed by the index.
    // Answers the script's result as it comes.
    QString scriptCreateObject(zvAdObjectTextData& object, double adWidth, double adHeight,
                               int32_t index) override;

private:
    // The parts of the text box script that turn the box's colours into the
    // application's components: the plain text with its typography, and the
    // background and frame.
    void plainTextLines(QStringList& lines, const zvAdObjectTextData& box,
                        const QString& textColour) const;
    void boxColourLines(QStringList& lines, const zvAdObjectTextData& box, const QString& boxColour,
                        const QString& frameColour) const;
};
