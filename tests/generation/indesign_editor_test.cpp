/*
 * Checks the scripts that zvIndesignEditor sends through the fake script host, its colour and
 * alignment conversions, and the temporary file it writes for tagged text. Each script test builds
 * a FakeScriptHost before the editor so that every script the editor runs is captured. The test
 * then compares the script, split into lines, with the expected text.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "generation/indesign_editor.h"
#include "support/fake_script_host.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace {

// Both make-document scripts end with this same tail: an error inside the try returns
// "OpenFailed", and a run that gets through returns "OK".
const QStringList kMakeEnd = {"on error", "return \"OpenFailed\"", "end try", "end tell",
                              "return \"OK\""};

// With an empty template path the Finder block stays empty and a new document is made. Every
// margin is set to zero on its pages, on the document itself and on the pages of master spread 1.
TEST(IndesignDocumentScripts, MakeDocumentWithoutTemplate) {
    FakeScriptHost host;
    host.answer("\"OK\"");
    zvIndesignEditor editor;
    // The editor returns the host's answer as it is. The third argument becomes the page height
    // (120) and the fourth the page width (90.5), as the last expected line shows.
    EXPECT_EQ(editor.scriptMakeDocument("", "", "120", "90.5"), "\"OK\"");
    const QStringList expected =
        QStringList{
            "tell application \"Finder\"",
            "end tell",
            "tell application \"Adobe InDesign CS5\"",
            "try",
            "set mydoc to make document at beginning",
            "set left of margin preferences of every page of mydoc to \"0\"",
            "set right of margin preferences of every page of mydoc to \"0\"",
            "set bottom of margin preferences of every page of mydoc to \"0\"",
            "set top of (margin preferences) of every page of mydoc to \"0\"",
            "set left of margin preferences of mydoc to \"0\"",
            "set right of margin preferences of mydoc to \"0\"",
            "set bottom of margin preferences of mydoc to \"0\"",
            "set top of (margin preferences) of mydoc to \"0\"",
            "set left of margin preferences of every page of master spread 1 of mydoc to \"0\"",
            "set right of margin preferences of every page of master spread 1 of mydoc to \"0\"",
            "set bottom of margin preferences of every page of master spread 1 of mydoc to \"0\"",
            "set top of (margin preferences) of every page of master spread 1 of mydoc to \"0\"",
            "set properties of mydoc to {document preferences:{page width:90.5, page height:120}}",
        }
        << kMakeEnd;
    EXPECT_EQ(host.lines(), expected);
    // 18 listed lines plus the 5 lines of kMakeEnd give 23.
    EXPECT_EQ(expected.size(), 23);
    // 23 lines joined by carriage returns give 22 of them, so there is no return after the final
    // line.
    EXPECT_EQ(host.scripts().at(0).count('\r'), 22);
}

// With a template the Finder block checks first that the file exists and returns "No template
// found" if it is missing. The script then opens the template and resizes document 1: width 50
// from the fourth argument, height 100 from the third.
TEST(IndesignDocumentScripts, MakeDocumentFromTemplate) {
    FakeScriptHost host;
    zvIndesignEditor editor;
    editor.scriptMakeDocument("/Mallar/annons.indt", "", "100", "50");
    const QStringList expected =
        QStringList{
            "tell application \"Finder\"",
            "if file \"/Mallar/annons.indt\" exists then",
            "else",
            "Return \"No template found\"",
            "end if",
            "end tell",
            "tell application \"Adobe InDesign CS5\"",
            "try",
            "open alias \"/Mallar/annons.indt\"",
            "Tell document 1",
            "set properties to {page width:50, page height:100}",
            "end tell",
        }
        << kMakeEnd;
    EXPECT_EQ(host.lines(), expected);
    EXPECT_EQ(expected.size(), 17);
}

// Every mix of the two switches sends one script that ends by closing document 1 without saving.
// The EPS lines come before the document save when both are on, and with both off only the close
// is left.
TEST(IndesignDocumentScripts, SaveScriptClosesTheDocumentWhateverItSaves) {
    const QStringList eps = {
        "set myPageName to name of page 1",
        "set page range of EPS export preferences of application \"Adobe InDesign CS4\" to "
        "myPageName",
        "set myFilePath to \"/ut/a \\\"b\\\"\" & \".eps\"",
        "export format EPS type to myFilePath without showing options",
    };
    const QString document = "save to \"/ut/a \\\"b\\\"\"";
    // Each case pairs the two switches with the lines expected between "tell document 1" and the
    // close.
    const struct {
        bool eps;
        bool document;
        QStringList middle;
    } cases[] = {
        {true, true, QStringList(eps) << document},
        {true, false, eps},
        {false, true, {document}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        FakeScriptHost host;
        zvIndesignEditor editor;
        // The path holds quotes; in the expected lines each one is escaped with a backslash inside
        // the script's string literal.
        EXPECT_EQ(editor.scriptSaveEps("/ut/a \"b\"", c.eps, c.document), "");
        const QStringList expected =
            QStringList{"tell application \"Adobe InDesign CS5\"", "tell document 1"}
            << c.middle << "close saving no"
            << "end tell"
            << "end tell";
        // Writing both switches into the failure message shows which case failed.
        EXPECT_EQ(host.lines(), expected) << c.eps << c.document;
    }
}

// The one-argument save writes document 1 under the path exactly as given, with no ending added.
TEST(IndesignDocumentScripts, SaveDocumentUnderAPath) {
    FakeScriptHost host;
    zvIndesignEditor editor;
    editor.scriptSaveDocument("/ut/a");
    EXPECT_EQ(host.lines(), QStringList({"tell application \"Adobe InDesign CS5\"",
                                         "save document 1 to \"/ut/a\"", "end tell"}));
}

// getColorInputValue returns its input unchanged, including negatives. Names match whatever their
// case, so "left" and "LEFT" both give 0. Any name not listed, such as "left align", "force" or
// the empty string, also gives 0.
TEST(IndesignConversions, ColourComponentsAndAlignmentNames) {
    zvIndesignEditor editor;
    EXPECT_EQ(editor.getColorInputValue(37.5), 37.5);
    EXPECT_EQ(editor.getColorInputValue(-1), -1);

    const std::pair<const char*, int32_t> names[] = {
        {"left", 0},       {"LEFT", 0},
        {"center", 1},     {"Left Justified", 2},
        {"right", 3},      {"fully justified", 4},
        {"left align", 0}, {"center align", 0},
        {"force", 0},      {"", 0},
    };
    for (const auto& [name, code] : names)
        EXPECT_EQ(editor.getJustificationInput(name), code) << name;
}

// ReplaceTags with an empty second argument leaves the text as it is. For text with a carriage
// return, a "<!s>" tag and non-ASCII letters, and for empty text, PrepareText writes the text's
// UTF-8 bytes unchanged to a file under the program folder's tmp folder and returns that path.
TEST(IndesignTaggedText, TheFileHoldsTheTextUnchanged) {
    TempHome home;
    ScriptedDialogs dialogs;
    zvIndesignEditor editor;
    EXPECT_EQ(editor.ReplaceTags("<ParaStyle:Rubrik>Hej", ""), "<ParaStyle:Rubrik>Hej");
    for (const QString& text : {QStringLiteral("<ParaStyle:Rubrik>Räksmörgås\r<!s>"), QString()}) {
        const QString item = editor.PrepareText(text);
        ASSERT_TRUE(item.startsWith(home.programFolder() + "/tmp/vnl_temp"));
        QFile file(item);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), text.toUtf8());
    }
}

} // namespace
