#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <utility>

class zvAdObjectPictureData;
class zvAdObjectRectangleData;
class zvAdObjectTextData;

// The abstract script builder of a page-layout application. A builder keeps no
// state between calls; each script operation builds one AppleScript program,
// runs it and answers its result as text. The base versions run nothing and
// answer the empty text (or 0).
class zvPageEditor {
public:
    // An application's name of a paragraph alignment and its justification code.
    using Justification = std::pair<const char*, int32_t>;

    virtual ~zvPageEditor() = default;

    // A colour component as the application reports it, as a percentage.
    virtual double getColorInputValue(double value);
    // The application's name of a paragraph alignment as the horizontal
    // justification code 0-4.
    virtual int32_t getJustificationInput(const QString& name);

    virtual QString scriptCreateObject(zvAdObjectPictureData& object);
    virtual QString scriptCreateObject(zvAdObjectRectangleData& object);
    // A text box on an ad of the given size (millimetres); index is the box's
    // position in its set's list of ad objects, from 0.
    virtual QString scriptCreateObject(zvAdObjectTextData& object, double adWidth, double adHeight,
                                       int32_t index);
    virtual QString scriptGetDocumentBounds();
    virtual QString scriptGetText(int32_t boxNumber);
    virtual QString scriptGetTextBoxCount();
    virtual QString scriptGetTextBoxProperties(int32_t boxNumber);
    // unused: a second text that no builder reads (the run passes the empty text).
    virtual QString scriptMakeDocument(const QString& templatePath, const QString& unused,
                                       const QString& pageHeight, const QString& pageWidth);
    // Not called by the program (the run saves through scriptSaveEps).
    virtual QString scriptSaveDocument(const QString& path, bool first, bool second);
    // path: the ad's path without file ending.
    virtual QString scriptSaveEps(const QString& path, bool saveEps, bool saveDocument);
    // Where scriptSaveEps saves the layout document of the ad at path; empty for
    // a builder that saves none.
    virtual QString documentPath(const QString& path) const;

protected:
    // A colour percentage as the application's component 0-65535 (not clamped).
    int32_t getColorValue(int32_t percent) const;

    // Writes the bytes to a fresh work item of the temporary folder and answers
    // its path; the empty text when no item could be had or written, and then
    // no file is left behind.
    static QString writeTemporaryFile(const QByteArray& bytes);

    // The code of the first name in the table that equals the name, letter case
    // ignored; 0 when none does.
    static int32_t justificationCode(const QString& name, std::span<const Justification> table);

    // The make-document script of both applications: the Finder's test of the
    // template (when a path is given), then, in the application's try block,
    // openTemplate and the page size set on document 1, or newDocument when no
    // template is given. It answers "OK", "No template found" or "OpenFailed".
    static QStringList makeDocumentLines(const QString& application, const QString& templatePath,
                                         const QString& openTemplate,
                                         const QStringList& newDocument, const QString& pageHeight,
                                         const QString& pageWidth);
    // The lines inside "tell document 1" inside the application's tell block.
    static QStringList documentOneLines(const QString& application, const QStringList& lines);
    static QString tellApplication(const QString& application);
};
