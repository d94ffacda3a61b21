/*
 * Sends the editors' folder and file dialogs through one replaceable chooser. The free functions
 * ask whichever chooser is installed and fall back to a platform chooser that shows Qt's file
 * dialogs and makes the chosen path absolute.
 */
#include "set_editor/choosers.h"

#include <QFileDialog>
#include <QFileInfo>

#include "generation/file_types.h"
#include "platform/service_slot.h"

namespace choosers {
namespace {

class PlatformChooser : public Chooser {
public:
    QString selectFolder(QWidget* parent) override {
        return absolute(QFileDialog::getExistingDirectory(parent));
    }
    QString openFile(QWidget* parent, const zvFileType& type) override {
        return absolute(
            QFileDialog::getOpenFileName(parent, QString(), QString(), type.nameFilter()));
    }

private:
    // A cancelled dialog answers an empty string, which is passed on as empty so that callers can
    // read it as a cancel.
    static QString absolute(const QString& chosen) {
        return chosen.isEmpty() ? QString() : QFileInfo(chosen).absoluteFilePath();
    }
};

ServiceSlot<Chooser*> installed;

Chooser& current() {
    // Made on first use and kept until the program ends, so the pointer handed to getOr stays
    // valid for every call.
    static PlatformChooser platform;
    return *installed.getOr(&platform);
}

} // namespace

Chooser* setChooser(Chooser* chooser) {
    return installed.exchange(chooser);
}

QString selectFolder(QWidget* parent) {
    return current().selectFolder(parent);
}

QString openFile(QWidget* parent, const zvFileType& type) {
    return current().openFile(parent, type);
}

} // namespace choosers
