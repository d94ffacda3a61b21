#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The program's folders under the user's application-data folder:
// <application data>/selvane/<application name>/tmp. Paths are absolute; an
// empty text means there is no such folder or item.
namespace preferences {

// The program folder, created with its maker folder when missing, and the
// user's data folder too (private to the user) when that is missing. When it
// cannot be had or made, shows the no-application-data-folder message and
// answers the empty text.
QString applicationDataFolder();

// A fresh work item in the temporary folder (created when missing), named
// "vnl_temp" and the time stamp; not created here. When an item of that name
// exists already, a counter suffix ("-1", "-2" …) makes the name free, so an
// item that may still be in use is never deleted. Empty when the folders
// cannot be had.
QString zvGetTemporaryFolderItem();

// "vnl_temp" followed by year, month, day, hour, minute and second, each at
// least two digits.
QString temporaryItemName(const QDateTime& when);

// Removes the temporary folder with its contents when it exists. Never shows a
// message, never creates a folder, and never follows a link out of the program
// folder.
void PurgeTempfiles();

// Tests run the checkpoint just before a missing folder is made, where another
// start of the program may make it first; an empty one removes it.
void setFolderCheckpoint(std::function<void(const QString& folder)> checkpoint);

} // namespace preferences
