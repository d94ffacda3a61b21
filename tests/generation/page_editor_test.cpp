/*
 * Checks the behaviour of the zvPageEditor base class. Its colour scaling does not clamp, and its
 * script methods send nothing and return empty or zero values.
 */
#include <gtest/gtest.h>

#include "generation/page_editor.h"
#include "support/fake_script_host.h"

namespace {

// Exposes the protected getColorValue so the test can call it.
class ColourProbe : public zvPageEditor {
public:
    using zvPageEditor::getColorValue;
};

// A percentage is scaled by 655.35 and rounded to the nearest whole number, with no clamping. For
// example 10 gives 6553.5, which becomes 6554; 200 gives 131070, above 65535; and -1 gives -655.
TEST(PageEditorBase, ColourComponentsAreNotClamped) {
    ColourProbe editor;
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},      {100, 65535}, {-1, -655},
                                                 {50, 32768}, {10, 6554},   {200, 131070}};
    for (const auto& [percent, component] : cases)
        EXPECT_EQ(editor.getColorValue(percent), component) << percent;
}

TEST(PageEditorBase, BaseVersionsRunNothing) {
    FakeScriptHost host;
    // If any base method did run a script, this default answer would come back in place of an
    // empty string.
    host.setDefaultAnswer("\"OK\"");
    zvPageEditor editor;
    EXPECT_EQ(editor.getColorInputValue(65535), 0.0);
    EXPECT_EQ(editor.getJustificationInput("centered"), 0);
    EXPECT_EQ(editor.scriptGetDocumentBounds(), "");
    EXPECT_EQ(editor.scriptGetText(1), "");
    EXPECT_EQ(editor.scriptGetTextBoxCount(), "");
    EXPECT_EQ(editor.scriptGetTextBoxProperties(1), "");
    EXPECT_EQ(editor.scriptMakeDocument("", "", "100", "50"), "");
    EXPECT_EQ(editor.scriptSaveDocument("/tmp/x", true, true), "");
    EXPECT_EQ(editor.scriptSaveEps("/tmp/x", true, true), "");
    EXPECT_TRUE(host.scripts().isEmpty());
}

} // namespace
