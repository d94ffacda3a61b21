#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class RecordSet;

// One item placed on every ad of an ad set, one row of ad_objects. Only its
// kinds are made: the text box (stored), the picture and the rectangle (held in
// memory only). A new object has every number 0, every switch false and every
// text empty.
class zvAdObject {
public:
    virtual ~zvAdObject() = default;

    // An unsaved copy; null for the kinds that cannot be copied.
    virtual std::shared_ptr<zvAdObject> Copy() const;
    // Deletes the object's row ("DELETE from ad_objects WHERE id = <id>"). The
    // object keeps its id. False when the database failed (nothing is shown).
    virtual bool Delete();
    virtual bool getDirty() const;
    // Stores the object under the ad set; true when it is stored (or the kind
    // stores nothing).
    virtual bool save(int32_t setId);
    virtual bool saveData();
    virtual void setAdSetId(int32_t setId);
    virtual void setDirty(bool value);
    virtual void setId(int32_t rowId);

    int32_t getId() const { return id; }
    int32_t getAdSetId() const { return adObjectSetId; }

    // Box geometry: millimetres, or a number followed by "%" (percent of the
    // ad's width or height).
    QString X() const { return mX; }
    void setX(const QString& value) { setMarked(mX, value); }
    QString Y() const { return mY; }
    void setY(const QString& value) { setMarked(mY, value); }
    QString Width() const { return mWidth; }
    // The one setter that leaves the dirty flag alone.
    void setWidth(const QString& value) { mWidth = value; }
    QString Height() const { return mHeigh; }
    void setHeight(const QString& value) { setMarked(mHeigh, value); }

    // Colours in percent; -1 in all four components means no colour.
    double backgroundColorC() const { return mbackgroundColorC; }
    void setBackgroundColorC(double value) { setMarked(mbackgroundColorC, value); }
    double backgroundColorM() const { return mbackgroundColorM; }
    void setBackgroundColorM(double value) { setMarked(mbackgroundColorM, value); }
    double backgroundColorY() const { return mbackgroundColorY; }
    void setBackgroundColorY(double value) { setMarked(mbackgroundColorY, value); }
    double backgroundColorK() const { return mbackgroundColorK; }
    void setBackgroundColorK(double value) { setMarked(mbackgroundColorK, value); }
    double frameColorC() const { return mframeColorC; }
    void setFrameColorC(double value) { setMarked(mframeColorC, value); }
    double frameColorM() const { return mframeColorM; }
    void setFrameColorM(double value) { setMarked(mframeColorM, value); }
    double frameColorY() const { return mframeColorY; }
    void setFrameColorY(double value) { setMarked(mframeColorY, value); }
    double frameColorK() const { return mframeColorK; }
    void setFrameColorK(double value) { setMarked(mframeColorK, value); }
    // Points.
    double frameWIdth() const { return mframeWIdth; }
    void setFrameWIdth(double value) { setMarked(mframeWIdth, value); }

    // Names the page-layout application gives the colours; filled only by the
    // import, where "Ingen" means no colour.
    QString backGroundColorName;
    double backGroundColorShade = 0.0;
    // As imported; nothing else reads them.
    double boxOpacity = 0.0;
    double boxRotation = 0.0;
    double cornerRadius = 0.0;
    QString frameColorName;
    double FrameColorShade = 0.0;
    // The kind code as read from a row (1 text box, 2 picture, 3 rectangle).
    int32_t objectType = 0;
    // Kind marks set by the constructors without arguments; nothing reads them.
    bool propertyTypeDouble = false;
    bool propertyTypeInteger = false;
    bool propertyTypeString = false;

protected:
    zvAdObject() = default;
    zvAdObject(const zvAdObject&) = default;
    zvAdObject& operator=(const zvAdObject&) = default;

    // Stores a property's value and marks the object, also when the value is
    // unchanged.
    template <typename T, typename V> void setMarked(T& field, const V& value) {
        field = value;
        setDirty(true);
    }
    // Carries the stored base values over to a copy, through its setters.
    void copyStoredInto(zvAdObject& copy) const;

    int32_t adObjectSetId = 0;
    int32_t id = 0;

private:
    bool dirty = false;

    double mbackgroundColorC = 0.0;
    double mbackgroundColorM = 0.0;
    double mbackgroundColorY = 0.0;
    double mbackgroundColorK = 0.0;
    double mframeColorC = 0.0;
    double mframeColorM = 0.0;
    double mframeColorY = 0.0;
    double mframeColorK = 0.0;
    double mframeWIdth = 0.0;
    QString mHeigh;
    QString mWidth;
    QString mX;
    QString mY;
};

// A picture box: can be made and held, stores nothing and cannot be copied.
class zvAdObjectPictureData : public zvAdObject {
public:
    zvAdObjectPictureData();
    // Reads nothing from the row: the object keeps its defaults.
    explicit zvAdObjectPictureData(const RecordSet& row);
};

// A rectangle: can be made and held, stores nothing and cannot be copied.
class zvAdObjectRectangleData : public zvAdObject {
public:
    zvAdObjectRectangleData();
    // Reads nothing from the row: the object keeps its defaults.
    explicit zvAdObjectRectangleData(const RecordSet& row);
};
