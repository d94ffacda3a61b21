#pragma once

// The commands of the command table that make, open, save and close documents,
// and AppleScript's own settings.

#include "platform/standin/command_table.h"

namespace standin {

bool quarkMakeDocument(Machine& machine, const Statement& statement, ScriptError* error);
bool openTemplate(Machine& machine, const Statement& statement, ScriptError* error);
bool setPageSize(Machine& machine, const Statement& statement, ScriptError* error);
bool setMargin(Machine& machine, const Statement& statement, ScriptError* error);
bool setDocumentPreferences(Machine& machine, const Statement& statement, ScriptError* error);
bool setEpsPageRange(Machine& machine, const Statement& statement, ScriptError* error);
// The target document as an EPS file at the path of group 1.
bool saveEps(Machine& machine, const Statement& statement, ScriptError* error);
bool saveTargetDocument(Machine& machine, const Statement& statement, ScriptError* error);
bool saveNumberedDocument(Machine& machine, const Statement& statement, ScriptError* error);
bool closeTarget(Machine& machine, const Statement& statement, ScriptError* error);

bool keepDelimiters(Machine& machine, const Statement& statement, ScriptError* error);
bool setDelimiters(Machine& machine, const Statement& statement, ScriptError* error);

} // namespace standin
