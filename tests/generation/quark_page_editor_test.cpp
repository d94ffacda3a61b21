/*
 * Checks the scripts zvQuarkPageEditor sends through the fake host, including how paths are
 * escaped inside string literals. It also checks its colour and alignment conversions and the
 * UTF-16 tags file it writes for a text. The tags-file tests share a fixture that supplies a
 * temporary home and scripted dialogs before the editor is built.
 */
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "generation/quark_page_editor.h"
#include "support/fake_script_host.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace {

// The script expected for a new document without a template. Width 50 and height 100 come from the
// fourth and third arguments.
const QStringList kMakeWithoutTemplate = {
    "tell application \"Finder\"",
    "end tell",
    "tell application \"QuarkXPress\"",
    "try",
    "make document at beginning with properties {page width:50, page height:100}",
    "on error",
    "return \"OpenFailed\"",
    "end try",
    "end tell",
    "return \"OK\"",
};

TEST(QuarkDocumentScripts, MakeDocumentWithoutTemplate) {
    FakeScriptHost host;
    host.answer("\"OK\"");
    zvQuarkPageEditor editor;
    // The second argument does not appear anywhere in the script.
    EXPECT_EQ(editor.scriptMakeDocument("", "ignored", "100", "50"), "\"OK\"");
    ASSERT_EQ(host.scripts().size(), 1);
    EXPECT_EQ(host.lines(), kMakeWithoutTemplate);
    // Ten lines joined by carriage returns give nine, with no return after the last line.
    EXPECT_EQ(host.scripts().at(0).count('\r'), 9);
    EXPECT_FALSE(host.scripts().at(0).endsWith('\r'));
}

// The template is opened with the document's own preferences, then document 1 is resized to width
// 90.5 and height 120.
TEST(QuarkDocumentScripts, MakeDocumentFromTemplate) {
    FakeScriptHost host;
    zvQuarkPageEditor editor;
    editor.scriptMakeDocument("/Mallar/annons.qxt", "", "120", "90.5");
    EXPECT_EQ(host.lines(), QStringList({
                                "tell application \"Finder\"",
                                "if file \"/Mallar/annons.qxt\" exists then",
                                "else",
                                "Return \"No template found\"",
                                "end if",
                                "end tell",
                                "tell application \"QuarkXPress\"",
                                "try",
                                "open alias \"/Mallar/annons.qxt\" as alias use doc prefs yes",
                                "Tell document 1",
                                "set properties to {page width:90.5, page height:120}",
                                "end tell",
                                "on error",
                                "return \"OpenFailed\"",
                                "end try",
                                "end tell",
                                "return \"OK\"",
                            }));
}

// Inside a quoted path a quote becomes backslash-quote and a backslash becomes two backslashes.
// The ".qxd" ending is added outside the escaped part, at the end of the literal.
TEST(QuarkDocumentScripts, PathsInLiteralsAreEscaped) {
    FakeScriptHost host;
    zvQuarkPageEditor editor;
    editor.scriptMakeDocument("/M\"a\\/t.qxt", "", "1", "1");
    EXPECT_EQ(host.lines().at(1), "if file \"/M\\\"a\\\\/t.qxt\" exists then");
    EXPECT_EQ(host.lines().at(8), "open alias \"/M\\\"a\\\\/t.qxt\" as alias use doc prefs yes");
    editor.scriptSaveEps("/ut/\"x\"", false, true);
    // The third line of the last script, after the two tell lines.
    EXPECT_EQ(host.lastLines().at(2),
              "save in \"/ut/\\\"x\\\".qxd\" without template -- as document");
}

// The EPS line saves page 1 of spread 1 with ".eps" added to the path, and the document line adds
// ".qxd". Every case closes document 1 without saving.
TEST(QuarkDocumentScripts, SaveScriptClosesTheDocumentWhateverItSaves) {
    const QString eps =
        "save page 1 of spread 1 in \"/ut/Kampanj_1x100.eps\" EPS format ASCII EPS EPS "
        "data binary EPS with include preview";
    const QString document = "save in \"/ut/Kampanj_1x100.qxd\" without template -- as document";
    const struct {
        bool eps;
        bool document;
        QStringList middle;
    } cases[] = {
        {true, true, {eps, document}},
        {true, false, {eps}},
        {false, true, {document}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        FakeScriptHost host;
        zvQuarkPageEditor editor;
        EXPECT_EQ(editor.scriptSaveEps("/ut/Kampanj_1x100", c.eps, c.document), "");
        const QStringList expected =
            QStringList{"tell application \"QuarkXPress\"", "tell document 1"}
            << c.middle << "close without saving"
            << "end tell"
            << "end tell";
        EXPECT_EQ(host.lines(), expected) << c.eps << c.document;
    }
}

// The one-argument save writes under the path as given and adds no ending.
TEST(QuarkDocumentScripts, SaveDocumentUnderAPath) {
    FakeScriptHost host;
    zvQuarkPageEditor editor;
    editor.scriptSaveDocument("/ut/a.qxd");
    EXPECT_EQ(host.lines(),
              QStringList({"tell application \"QuarkXPress\"",
                           "save document 1 in \"/ut/a.qxd\" without template -- as document",
                           "end tell"}));
    // The form with two switches is the base's: it runs nothing.
    EXPECT_EQ(editor.scriptSaveDocument("/ut/a", true, true), "");
    // Only the one-argument save reached the host.
    EXPECT_EQ(host.scripts().size(), 1);
}

// getColorInputValue divides a component by 655.35, so 6553.5 gives 10, 65535 gives 100 and 32768
// gives about 50.0008. Alignment names match whatever their case; "forced", "justified" and the
// empty string fall back to 0, the same code as left.
TEST(QuarkConversions, ColourComponentsAndAlignmentNames) {
    zvQuarkPageEditor editor;
    EXPECT_DOUBLE_EQ(editor.getColorInputValue(6553.5), 10.0);
    EXPECT_DOUBLE_EQ(editor.getColorInputValue(65535), 100.0);
    EXPECT_DOUBLE_EQ(editor.getColorInputValue(0), 0.0);
    EXPECT_NEAR(editor.getColorInputValue(32768), 50.0008, 1e-4);

    const std::pair<const char*, int32_t> names[] = {
        {"left justified", 0},  {"left", 0},
        {"centered", 1},        {"Center", 1},
        {"fully justified", 2}, {"right justified", 3},
        {"RIGHT", 3},           {"force", 4},
        {"forced", 0},          {"", 0},
        {"justified", 0},
    };
    for (const auto& [name, code] : names)
        EXPECT_EQ(editor.getJustificationInput(name), code) << name;
}

// m_home and m_dialogs are declared before m_editor, so they are built before the editor and
// outlive it.
class QuarkTagsFile : public ::testing::Test {
protected:
    // Returns an empty array when the file cannot be opened, so a missing file fails the size
    // checks instead of the read.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome m_home;
    ScriptedDialogs m_dialogs;
    zvQuarkPageEditor m_editor;
};

// The file starts with the UTF-16 big-endian byte order mark, then the header "<v8.00><e9>" and a
// newline, then the text. For "abc" that is 2 + (12 + 3) × 2 = 32 bytes; empty text gives 2 + 12 ×
// 2 = 26 bytes, ending in the header's ">" and newline.
TEST_F(QuarkTagsFile, Utf16BigEndianWithByteOrderMarkAndHeader) {
    const QString abc = m_editor.getTemporaryTextFile("abc");
    ASSERT_FALSE(abc.isEmpty());
    EXPECT_TRUE(abc.startsWith(m_home.programFolder() + "/tmp/vnl_temp"));
    const QByteArray bytes = read(abc);
    EXPECT_EQ(bytes.size(), 32);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFE\xFF\x00\x3C\x00\x76", 6)));
    // Decoding from byte 2 skips the byte order mark, so only the header and the text are
    // compared.
    QStringDecoder utf16(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    EXPECT_EQ(QString(utf16(bytes.mid(2))), "<v8.00><e9>\nabc");

    const QByteArray empty = read(m_editor.getTemporaryTextFile(""));
    EXPECT_EQ(empty.size(), 26);
    EXPECT_TRUE(empty.endsWith(QByteArray("\x00\x3E\x00\x0A", 4)));
}

// Each "<!s>" is written as "<\!q>". Non-ASCII letters pass through unchanged and no dialog is
// shown.
TEST_F(QuarkTagsFile, TheSoftReturnCodeBecomesTheQuarkOne) {
    const QByteArray bytes = read(m_editor.getTemporaryTextFile("a<!s>b\u00E5<!s>"));
    QStringDecoder utf16(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    EXPECT_EQ(QString(utf16(bytes.mid(2))), "<v8.00><e9>\na<\\!q>b\u00E5<\\!q>");
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
}

TEST_F(QuarkTagsFile, NoWorkItemNoFile) {
    // A data folder that cannot be made: its parent is a file.
    QFile(m_home.path() + "/file").open(QIODevice::WriteOnly);
    // The data folder now lies under a regular file, so it cannot be created.
    qputenv("XDG_DATA_HOME", (m_home.path() + "/file/data").toUtf8());
    // When the folder cannot be made, an empty string is returned in place of a path.
    EXPECT_EQ(m_editor.getTemporaryTextFile("abc"), "");
}

} // namespace
