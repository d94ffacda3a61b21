#include "generation/page_editor.h"

#include "model/misc.h"

double zvPageEditor::getColorInputValue(double) { return 0.0; }

int32_t zvPageEditor::getJustificationInput(const QString&) { return 0; }

QString zvPageEditor::scriptCreateObject(zvAdObjectPictureData&) { return QString(); }

QString zvPageEditor::scriptCreateObject(zvAdObjectRectangleData&) { return QString(); }

QString zvPageEditor::scriptCreateObject(zvAdObjectTextData&, double, double, int32_t) {
    return QString();
}

QString zvPageEditor::scriptGetDocumentBounds() { return QString(); }

QString zvPageEditor::scriptGetText(int32_t) { return QString(); }

QString zvPageEditor::scriptGetTextBoxCount() { return QString(); }

QString zvPageEditor::scriptGetTextBoxProperties(int32_t) { return QString(); }

QString zvPageEditor::scriptMakeDocument(const QString&, const QString&, const QString&,
                                         const QString&) {
    return QString();
}

QString zvPageEditor::scriptSaveDocument(const QString&, bool, bool) { return QString(); }

QString zvPageEditor::scriptSaveEps(const QString&, bool, bool) { return QString(); }

int32_t zvPageEditor::getColorValue(int32_t percent) const {
    return misc::toInt32(static_cast<double>(percent) / 100.0 * 65535.0);
}
