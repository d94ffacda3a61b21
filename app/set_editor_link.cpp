#include "app/set_editor_link.h"

// The ad set editor window does not exist yet: these do nothing.
namespace seteditor {

void createSet() {}
void openSet(int32_t) {}
void setDeleted(int32_t) {}

} // namespace seteditor
