/*
 * Gives the base ad object its default behaviour: deleting its own row, a dirty flag, saving that
 * stores nothing and copying that yields null, while the picture and rectangle kinds only set
 * their kind mark.
 */
#include "model/ad_object.h"

#include "model/db.h"

std::shared_ptr<zvAdObject> zvAdObject::Copy() const {
    return nullptr;
}

bool zvAdObject::Delete() {
    // Commits only when the delete left no error, and the result then follows the commit's own
    // error state.
    Db::sqlExecute(QStringLiteral("DELETE from ad_objects WHERE id = ?"), {id});
    if (Db::error()) return false;
    Db::commit();
    return !Db::error();
}

bool zvAdObject::getDirty() const {
    return dirty;
}

bool zvAdObject::save(int32_t) {
    return true;
}

bool zvAdObject::saveData() {
    return true;
}

void zvAdObject::setAdSetId(int32_t setId) {
    adObjectSetId = setId;
}

void zvAdObject::setDirty(bool value) {
    dirty = value;
}

void zvAdObject::setId(int32_t rowId) {
    id = rowId;
}

// Goes through the setters, so the copy ends up marked dirty (Width's setter alone leaves the
// flag); the shades and the kind code are assigned directly.
void zvAdObject::copyStoredInto(zvAdObject& copy) const {
    copy.setFrameColorC(frameColorC());
    copy.setFrameColorM(frameColorM());
    copy.setFrameColorY(frameColorY());
    copy.setFrameColorK(frameColorK());
    copy.setFrameWIdth(frameWIdth());
    copy.FrameColorShade = FrameColorShade;
    copy.setBackgroundColorC(backgroundColorC());
    copy.setBackgroundColorM(backgroundColorM());
    copy.setBackgroundColorY(backgroundColorY());
    copy.setBackgroundColorK(backgroundColorK());
    copy.backGroundColorShade = backGroundColorShade;
    copy.objectType = objectType;
    copy.setHeight(Height());
    copy.setWidth(Width());
    copy.setX(X());
    copy.setY(Y());
}

zvAdObjectPictureData::zvAdObjectPictureData() {
    propertyTypeInteger = true;
}

zvAdObjectPictureData::zvAdObjectPictureData(const RecordSet&) {}

zvAdObjectRectangleData::zvAdObjectRectangleData() {
    propertyTypeDouble = true;
}

zvAdObjectRectangleData::zvAdObjectRectangleData(const RecordSet&) {}
