#include "generation/page_editor_factory.h"

#include "generation/indesign_editor.h"
#include "generation/page_editor.h"
#include "generation/quark_page_editor.h"
#include "model/misc.h"

namespace pageeditors {
namespace {
// The program's own page editors, for the two known editor types.
std::shared_ptr<zvPageEditor> builtIn(const QString& editorType) {
    if (editorType == kQuarkXPress) return std::make_shared<zvQuarkPageEditor>();
    return std::make_shared<zvIndesignEditor>();
}

Factory& installed() {
    static Factory factory;
    return factory;
}
} // namespace

Factory setFactory(Factory factory) {
    Factory before = std::move(installed());
    installed() = std::move(factory);
    return before;
}

} // namespace pageeditors

std::shared_ptr<zvPageEditor> makePageEditor(const QString& editorType) {
    using namespace pageeditors;
    QString known;
    if (misc::sameText(editorType, kQuarkXPress))
        known = kQuarkXPress;
    else if (misc::sameText(editorType, kInDesign))
        known = kInDesign;
    else
        return nullptr;
    return installed() ? installed()(known) : builtIn(known);
}
