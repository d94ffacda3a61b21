#include "set_editor/choosers.h"

#include <QFileDialog>
#include <QFileInfo>

#include "generation/file_types.h"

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
    static QString absolute(const QString& chosen) {
        return chosen.isEmpty() ? QString() : QFileInfo(chosen).absoluteFilePath();
    }
};

Chooser*& installed() {
    static Chooser* chooser = nullptr;
    return chooser;
}

Chooser& current() {
    static PlatformChooser platform;
    return installed() ? *installed() : platform;
}

} // namespace

Chooser* setChooser(Chooser* chooser) {
    Chooser* before = installed();
    installed() = chooser;
    return before;
}

QString selectFolder(QWidget* parent) {
    return current().selectFolder(parent);
}

QString openFile(QWidget* parent, const zvFileType& type) {
    return current().openFile(parent, type);
}

} // namespace choosers
