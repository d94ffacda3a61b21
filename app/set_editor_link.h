#pragma once

#include <cstdint>

// What the main window asks of the ad set editor. The editor window is reached
// only through these calls, so that it plugs in here alone.
namespace seteditor {

// Opens the editor (or brings the open one forward) with a new, empty set.
void createSet();
// Opens the editor (or brings the open one forward) with the stored set of that id.
void openSet(int32_t setId);
// The set of that id has been deleted: an editor that shows it closes.
void setDeleted(int32_t setId);
// Deletes the editor, open or closing, with its unsaved set (at the end of the
// program).
void releaseEditor();

} // namespace seteditor
