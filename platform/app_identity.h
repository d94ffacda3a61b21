#pragma once

#include <QString>

// The application's name and the folders it ships with. The application object
// sets the name once at start-up; the database and the folders read it.
namespace appidentity {

QString appName();
void setAppName(const QString& name);

// The folder two levels above the executable file (the bundle's Contents folder
// on the Mac, the build folder here), which holds "Resources".
QString programFolder();
QString resourceFolder();

// Tests point the program folder elsewhere; an empty text restores the default.
void setProgramFolderOverride(const QString& folder);

} // namespace appidentity
