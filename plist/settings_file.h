#pragma once

#include <QString>
#include <memory>

#include "plist/plist.h"

// The program's one settings property list, in the user's Preferences folder.
namespace preferences {

// The settings document; empty until init has run.
extern std::unique_ptr<plist> prefs;

// "<reverse-domain identifier>.plist".
QString settingsFileName();
// The settings file's path in the Preferences folder.
QString settingsFile();

// At start-up: loads the settings file (a missing one leaves an empty document
// that the first save creates) and purges the temporary folder.
void init();

// At shut-down: saves the settings document, without removing the converted
// copy of a binary file. A save that fails is told in one message and leaves
// the file on disk as it was; false then. Does nothing before init.
bool saveSettings();

// Drops the document (the end of the program, and tests).
void releaseSettings();

} // namespace preferences
