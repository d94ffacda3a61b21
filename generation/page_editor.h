#pragma once

#include <QString>
#include <cstdint>

class zvAdObjectPictureData;
class zvAdObjectRectangleData;
class zvAdObjectTextData;

// The abstract script builder of a page-layout application. A builder keeps no
// state between calls; each script operation builds one AppleScript program,
// runs it and answers its result as text. The base versions run nothing and
// answer the empty text (or 0).
class zvPageEditor {
public:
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
    virtual QString scriptSaveDocument(const QString& path, bool first, bool second);
    // path: the ad's path without file ending.
    virtual QString scriptSaveEps(const QString& path, bool saveEps, bool saveDocument);

protected:
    // A colour percentage as the application's component 0-65535 (not clamped).
    int32_t getColorValue(int32_t percent) const;
};
