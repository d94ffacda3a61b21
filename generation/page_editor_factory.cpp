/*
 * Chooses the page editor for an editor type. The type is first matched to one of the two known
 * names, ignoring case, and is then made either by the installed factory or by the built-in
 * editors. The factory lives in one process-wide slot that setFactory swaps, while
 * makeOwnPageEditor always bypasses it.
 */
#include "generation/page_editor_factory.h"

#include "generation/indesign_editor.h"
#include "generation/page_editor.h"
#include "generation/quark_page_editor.h"
#include "model/misc.h"
#include "platform/service_slot.h"

namespace pageeditors {
namespace {
// The program's own page editors, for the two known editor types.
std::shared_ptr<zvPageEditor> builtIn(const QString& editorType) {
    // Any type other than QuarkXPress gets the InDesign editor, so callers pass only a name that
    // knownType has answered.
    if (editorType == kQuarkXPress) return std::make_shared<zvQuarkPageEditor>();
    return std::make_shared<zvIndesignEditor>();
}

// The type as written above, or the empty text for any other type.
QString knownType(const QString& editorType) {
    if (misc::sameText(editorType, kQuarkXPress)) return kQuarkXPress;
    if (misc::sameText(editorType, kInDesign)) return kInDesign;
    return QString();
}

ServiceSlot<Factory>& installed() {
    static ServiceSlot<Factory> factory;
    return factory;
}
} // namespace

Factory setFactory(Factory factory) {
    return installed().exchange(std::move(factory));
}

} // namespace pageeditors

std::shared_ptr<zvPageEditor> makePageEditor(const QString& editorType) {
    using namespace pageeditors;
    const QString known = knownType(editorType);
    if (known.isEmpty()) return nullptr;
    const Factory& factory = installed().get();
    // An empty factory, such as the one left after setFactory with an empty function, falls back
    // to the built-in editors.
    return factory ? factory(known) : builtIn(known);
}

std::shared_ptr<zvPageEditor> makeOwnPageEditor(const QString& editorType) {
    using namespace pageeditors;
    const QString known = knownType(editorType);
    return known.isEmpty() ? nullptr : builtIn(known);
}
