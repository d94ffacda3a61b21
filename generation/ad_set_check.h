#pragma once

#include <QString>

class zvAdObjectSet;

// What a set must satisfy before any of its ads is made: the fields that OK
// asks for, an editor type that names a layout application, heights and
// widths above 0 and within the largest page of that application, a template
// that is a file where one is given, every file of the run (EPS file, layout
// document, converter output) a path of its own and a name that can be a
// file's, a folder mask where sub-folders are made, a target folder that
// exists, names and paths that the layout applications' scripts and the file
// system can carry, and absolute hot folders apart from each other and from
// the ads' folders. The ad set editor's OK and the run ask the same check,
// except for the editor type.
namespace adsetcheck {

// The field of the ad set editor that holds a fault.
enum class Field {
    None,
    Name,
    MinHeight,
    MaxHeight,
    Widths,
    Editor,
    NameMask,
    FolderMask,
    TargetPath,
    TemplatePath,
    CreateAd,
    InFolder,
    OutFolder,
    FileEnding,
    RemoveFileEnding,
};

struct Fault {
    Field field = Field::None;
    QString message;
    // The position of the width at fault in the set's list, from 0; -1 when
    // the fault is not a width's.
    qsizetype widthRow = -1;
    bool failed() const { return field != Field::None; }
};

// The first fault of the set, in the order of the fields; no field when it
// has none. The run's check: an editor type that names no layout application
// is a fault.
Fault check(const zvAdObjectSet& set);
// The ad set editor's OK: the same with that template path in place of the
// set's (the path as it is typed). An editor type that names no layout
// application is kept, as the editor keeps it through OK; the sizes are then
// bounded by the largest page that any of them makes.
Fault checkAtOk(const zvAdObjectSet& set, const QString& templatePath);

// The check before a stored set's first ad: a set with a fault, or with no
// ad to make, is shown in one message that names it, and false tells the run
// to skip the set.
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
