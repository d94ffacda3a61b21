/*
 * Checks the built-in page-editor factory. The editor type string picks a zvQuarkPageEditor, a
 * zvIndesignEditor or no editor at all.
 */
#include <gtest/gtest.h>
#include <string>

#include "generation/indesign_editor.h"
#include "generation/page_editor_factory.h"
#include "generation/quark_page_editor.h"

namespace {

// Reduces an editor to a label by its dynamic type, so the cases can be compared as plain strings;
// a null pointer gives "none".
std::string kindOf(const std::shared_ptr<zvPageEditor>& editor) {
    if (!editor) return "none";
    if (dynamic_cast<zvQuarkPageEditor*>(editor.get())) return "QuarkXPress";
    if (dynamic_cast<zvIndesignEditor*>(editor.get())) return "InDesign";
    return "another kind";
}

// The program's own factory, without any installed by a test.
TEST(PageEditorFactory, TheBuiltInOneMakesTheEditorOfTheTypeIgnoringCase) {
    // setFactory returns the factory that was installed before, so it can be put back once the
    // cases have run.
    pageeditors::Factory before = pageeditors::setFactory({});
    const std::pair<const char*, const char*> cases[] = {
        {"QuarkXPress 8.xx", "QuarkXPress"},
        {"quarkxpress 8.XX", "QuarkXPress"},
        {"Indesign 6.xx", "InDesign"},
        {"INDESIGN 6.XX", "InDesign"},
        {"", "none"},
        {"QuarkXPress", "none"},
        {"QuarkXPress 8.xx ", "none"},
        {"Adobe InDesign CS5", "none"},
    };
    // Only the exact type strings match, ignoring case: a trailing space, the bare product name or
    // the application name each give no editor.
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(kindOf(makePageEditor(type)), kind) << type;
    // Restoring the factory keeps later tests from running with the empty one.
    pageeditors::setFactory(std::move(before));
}

} // namespace
