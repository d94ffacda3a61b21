#pragma once

// The commands of the command table that make text boxes (QuarkXPress) and
// text frames (InDesign), fill them and set how they look. A box's story is
// its text; its wrap, its text wrap preferences.

#include "platform/standin/command_table.h"

namespace standin {

bool quarkMakeTextBox(Machine& machine, const Statement& statement, ScriptError* error);
bool indesignMakeTextFrame(Machine& machine, const Statement& statement, ScriptError* error);
bool quarkImportText(Machine& machine, const Statement& statement, ScriptError* error);
bool indesignPlaceText(Machine& machine, const Statement& statement, ScriptError* error);
bool setImportStyles(Machine& machine, const Statement& statement, ScriptError* error);
bool quarkMakeColorSpec(Machine& machine, const Statement& statement, ScriptError* error);
bool indesignMakeColor(Machine& machine, const Statement& statement, ScriptError* error);

// Of the box that the variable of group 1 names, from group 2.
bool setBoxText(Machine& machine, const Statement& statement, ScriptError* error);
bool setBoxFont(Machine& machine, const Statement& statement, ScriptError* error);
bool setBoxSize(Machine& machine, const Statement& statement, ScriptError* error);
bool setStyle(Machine& machine, const Statement& statement, ScriptError* error);
bool setBoxTextColor(Machine& machine, const Statement& statement, ScriptError* error);
bool setBoxTextShade(Machine& machine, const Statement& statement, ScriptError* error);
bool setRelativeLeading(Machine& machine, const Statement& statement, ScriptError* error);
bool setBoxLeading(Machine& machine, const Statement& statement, ScriptError* error);
bool setFillColor(Machine& machine, const Statement& statement, ScriptError* error);
bool setFillShade(Machine& machine, const Statement& statement, ScriptError* error);
bool setFrameWidth(Machine& machine, const Statement& statement, ScriptError* error);
bool setFrameColor(Machine& machine, const Statement& statement, ScriptError* error);
bool setFrameShade(Machine& machine, const Statement& statement, ScriptError* error);
// A setting the stand-in does not draw.
bool acceptBoxSetting(Machine& machine, const Statement& statement, ScriptError* error);
// The leading of group 1 as a number into the variable of group 2.
bool coerceLeading(Machine& machine, const Statement& statement, ScriptError* error);

// The story or the wrap of the box of variable group 2 into the variable of group 1.
bool referToStory(Machine& machine, const Statement& statement, ScriptError* error);
bool referToWrap(Machine& machine, const Statement& statement, ScriptError* error);

// Of the story that the variable of group 1 names, from group 2.
bool setStorySize(Machine& machine, const Statement& statement, ScriptError* error);
bool setStoryFont(Machine& machine, const Statement& statement, ScriptError* error);
bool setStoryLeading(Machine& machine, const Statement& statement, ScriptError* error);
bool setStoryTextColor(Machine& machine, const Statement& statement, ScriptError* error);
bool acceptStorySetting(Machine& machine, const Statement& statement, ScriptError* error);

// Of the wrap that the variable of group 1 names.
bool acceptWrapSetting(Machine& machine, const Statement& statement, ScriptError* error);

} // namespace standin
