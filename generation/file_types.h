#pragma once

#include <QString>
#include <QStringList>

// A layout document file type: the filter of the template chooser.
struct zvFileType {
    QString name;
    // File-name extensions with their leading ".", separated by ";".
    QString extensions;
    // Four-character Mac type codes, separated by ";" or ":".
    QString macTypeCodes;
    // A four-character Mac creator code, or the empty text for none.
    QString macCreatorCode;

    QStringList extensionList() const;
    QStringList macTypes() const;
    // The type as a Qt name filter: "Quarks (*.qxd *.qxt)".
    QString nameFilter() const;
};

// The two layout document file types, made once at start-up and kept unchanged
// until the program ends.
namespace FileTypes1 {

// Makes both types, replacing what was there.
void Initialize();
// The shared records; made on first use should start-up not have made them yet.
const zvFileType& Quarks();
const zvFileType& Indesign();

} // namespace FileTypes1
