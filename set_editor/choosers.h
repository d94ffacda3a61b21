#pragma once

#include <QString>

class QWidget;
struct zvFileType;

// The select-folder and open-file dialogs of the editors. The program's own
// chooser shows the platform's dialogs; tests install one that answers from a
// script. Each answers the chosen item's absolute path, or the empty text when
// the user cancelled.
namespace choosers {

class Chooser {
public:
    virtual ~Chooser() = default;
    virtual QString selectFolder(QWidget* parent) = 0;
    // Limited to the layout documents of the file type.
    virtual QString openFile(QWidget* parent, const zvFileType& type) = 0;
};

// Installs the chooser (not owned); nullptr restores the platform's dialogs.
// Answers the one installed before.
Chooser* setChooser(Chooser* chooser);

QString selectFolder(QWidget* parent);
QString openFile(QWidget* parent, const zvFileType& type);

} // namespace choosers
