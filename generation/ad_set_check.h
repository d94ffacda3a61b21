#pragma once

#include <QString>

class zvAdObjectSet;

// What a set must satisfy before any of its ads is made: every file of the run
// (EPS file, layout document, converter output) a path of its own, a folder
// mask where sub-folders are made, a target folder that exists, names and
// paths that the layout applications' scripts can carry, and absolute hot
// folders apart from each other and from the ads' folders. The ad set editor's
// OK and the run ask the same check.
namespace adsetcheck {

// The field of the ad set editor that holds a fault.
enum class Field {
    None,
    Name,
    NameMask,
    FolderMask,
    TargetPath,
    TemplatePath,
    InFolder,
    OutFolder,
    FileEnding,
    RemoveFileEnding,
};

struct Fault {
    Field field = Field::None;
    QString message;
    bool failed() const { return field != Field::None; }
};

// The first fault of the set, in the order of the fields; no field when it
// has none.
Fault check(const zvAdObjectSet& set);

// The check before a stored set's first ad: a set with a fault is shown in one
// message that names it, and false tells the run to skip the set.
bool checkBeforeRun(const zvAdObjectSet& set);

// The message that names the first character of the text that the scripts
// cannot carry (they reach the layout application in Mac Roman), the text
// quoted after it; empty when the text has none.
QString unsupportedCharacter(const QString& text);

// A masked name as one name inside its folder: a path separator, or a name
// that would mean the folder itself or its parent, cannot lead elsewhere.
QString asSingleName(QString name);

// The name the run gives the file or folder of a masked name: one name inside
// its folder, composed as the scripts carry it, so that the name on disk and
// the name the transporter looks for are one and the same.
QString madeName(const QString& masked);

} // namespace adsetcheck
