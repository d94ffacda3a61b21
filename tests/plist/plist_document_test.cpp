/*
 * Tests the plist document as a file: loading, the header lines it keeps, and files it must not
 * overwrite. It also covers a fallback source, binary files read through a converted copy, and
 * search. The last part covers the settings file that preferences manages. plistutil serves as an
 * outside reader, both to make binary inputs and to compare values; plistutilXml routes a file
 * through binary so both sides of a comparison come out in the tool's own layout. The settings
 * tests call init, change prefs, then call saveSettings and releaseSettings, each in its own
 * TempHome, and check the bytes left on disk and the dialog messages.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

#include "model/app_folders.h"
#include "platform/plist_converter.h"
#include "plist/settings_file.h"
#include "plist_test_support.h"
#include "support/hostile_files.h"
#include "support/read_only_file.h"
#include "support/read_only_folder.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace {

// The exact text saved for an empty document.
const QByteArray kSixLines = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n";

// Declared ahead so that plistutilXml can call it.
bool runPlistutil(const QStringList& arguments);

// The values of a file as plistutil reads them, in its own XML layout: the tool
// copies a file that has the wanted form already, so it goes through binary.
QByteArray plistutilXml(const QString& file) {
    // A failed first run gives an empty result; otherwise the output of the second run is
    // returned, and the temporary ".check.bin" beside the file is removed after that run.
    const QString binary = file + ".check.bin";
    if (!runPlistutil({"-i", file, "-o", binary, "-f", "bin"})) return QByteArray();
    QProcess tool;
    tool.start("plistutil", {"-i", binary, "-f", "xml"});
    tool.waitForFinished();
    QFile::remove(binary);
    return tool.readAllStandardOutput();
}

// True only when the tool started, finished within QProcess's default wait, and exited with code
// 0; a missing plistutil fails the wait.
bool runPlistutil(const QStringList& arguments) {
    QProcess tool;
    tool.start("plistutil", arguments);
    return tool.waitForFinished() && tool.exitCode() == 0;
}

// A converter that leaves the file as it is, as a tool that fails would.
class FailingConverter : public plistconverter::Converter {
public:
    // Installs itself as the converter and restores the previous one when destroyed, so instances
    // nest; convert reports success without touching the file.
    FailingConverter() { m_previous = plistconverter::setConverter(this); }
    ~FailingConverter() override { plistconverter::setConverter(m_previous); }
    bool convert(const QString&, plistconverter::Format) override { return true; }

private:
    plistconverter::Converter* m_previous;
};

const QByteArray kToolWritten = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Name &amp; co</key><string>A &amp; B &lt;c&gt; åäö ÅÄÖ</string>
  <key>Int</key><integer>-42</integer>
  <key>Real</key><real>3.25</real>
  <key>On</key><true/>
  <key>Off</key><false/>
  <key>When</key><date>2010-03-05T09:07:03Z</date>
  <key>Blob</key><data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiYw==</data>
  <key>Sub</key><dict><key>x</key><string>y</string><key>e</key><dict/><key>ea</key><array/></dict>
  <key>Arr</key><array><string>a</string><dict><key>k</key><integer>1</integer></dict><array><string>n</string></array></array>
  <key>Empty</key><string></string>
</dict>
</plist>
)";

// Checks every value type from kToolWritten after a load, with entities decoded in keys and values
// and the data block decoding to 100 bytes.
void expectToolTree(const plist& doc) {
    plistDict& root = *doc.root;
    EXPECT_EQ(root.GetString("Name & co"), "A & B <c> åäö ÅÄÖ");
    EXPECT_EQ(root.GetInteger("Int"), -42);
    EXPECT_DOUBLE_EQ(root.GetReal("Real"), 3.25);
    EXPECT_TRUE(root.GetBoolean("On"));
    EXPECT_FALSE(root.GetBoolean("Off"));
    EXPECT_EQ(root.GetDate("When"), QDateTime(QDate(2010, 3, 5), QTime(9, 7, 3)));
    EXPECT_EQ(QByteArray::fromBase64(root.GetData("Blob").toLatin1()).size(), 100);
    EXPECT_EQ(root.child("Sub")->GetString("x"), "y");
    EXPECT_EQ(root.child("Sub")->GetType("ea"), "array");
    EXPECT_EQ(root.child("Arr")->GetString("0"), "a");
    EXPECT_EQ(root.child("Arr")->index(1)->GetInteger("k"), 1);
    EXPECT_EQ(root.child("Arr")->index(2)->GetString("0"), "n");
    EXPECT_EQ(root.GetType("Empty"), "string");
}

TEST(PlistDocument, AMissingFileGivesAnEmptyDocumentThatSavesSixLines) {
    PlistFiles files;
    // A missing file sets an error naming its absolute path yet still gives an empty root, and
    // Save then writes kSixLines.
    plist doc(files.path("none.plist"));
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(doc.errorMessage,
              QFileInfo(files.path("none.plist")).absoluteFilePath() + " does not exist");
    EXPECT_EQ(doc.root->count(), 0);
    doc.Save();
    EXPECT_EQ(files.read("none.plist"), kSixLines);
}

TEST(PlistDocument, HeaderLinesAreWrittenBackAsRead) {
    PlistFiles files;
    // Comments, blank lines and the XML declaration above the root dict come back byte for byte
    // after a save.
    const QByteArray text =
        "<?xml version=\"1.0\"?>\n<!-- settings -->\n\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>a</key>\n\t<string>b</string>\n</dict>\n</plist>\n";
    files.write("h.plist", text);
    plist doc(files.path("h.plist"));
    EXPECT_FALSE(doc.error);
    doc.Save();
    EXPECT_EQ(files.read("h.plist"), text);

    // "<dict>" as the first line, and an empty root written "<dict/>".
    files.write("first.plist", "<dict>\n<key>a</key>\n<string>b</string>\n</dict>\n");
    plist first(files.path("first.plist"));
    EXPECT_EQ(first.root->GetString("a"), "b");
    // headerLines holds the lines up to and including the opening dict, so here only "<dict>".
    EXPECT_EQ(first.headerLines(), QStringList{"<dict>"});
    files.write("short.plist",
                "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict/>\n</plist>\n");
    plist shortRoot(files.path("short.plist"));
    EXPECT_FALSE(shortRoot.error);
    // The self-closing root loads without error, and a key saved into it reads back.
    shortRoot.root->SetString("k", "v");
    shortRoot.Save();
    plist reread(files.path("short.plist"));
    EXPECT_EQ(reread.root->GetString("k"), "v");
}

TEST(PlistDocument, AFileThatIsNoPlistIsNeverWrittenOver) {
    PlistFiles files;
    // Plain text, a plist whose dict line is indented, and an array root are each refused as "Not
    // a plist file"; Save keeps the error and leaves the bytes unchanged.
    const QByteArray cases[] = {"just some text\n", "<plist>\n\t<dict>\n</dict>\n</plist>\n",
                                "<plist>\n<array>\n</array>\n</plist>\n"};
    for (const QByteArray& text : cases) {
        files.write("bad.plist", text);
        plist doc(files.path("bad.plist"));
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(doc.errorMessage, "Not a plist file");
        doc.root->SetString("k", "v");
        doc.Save();
        EXPECT_TRUE(doc.error);
        EXPECT_EQ(files.read("bad.plist"), text);
    }
}

TEST(PlistDocument, TheFallbackIsReadButNeverWritten) {
    PlistFiles files;
    files.write("default.plist", "<dict>\n<key>a</key>\n<string>b</string>\n</dict>\n</plist>\n");
    // With the first path missing, values come from the second, but savePath stays the first; Save
    // creates that file and leaves the fallback's bytes alone.
    plist doc(files.path("user.plist"), files.path("default.plist"));
    EXPECT_EQ(doc.root->GetString("a"), "b");
    EXPECT_EQ(doc.savePath, files.path("user.plist"));
    doc.Save();
    EXPECT_EQ(files.read("default.plist"),
              "<dict>\n<key>a</key>\n<string>b</string>\n</dict>\n</plist>\n");
    EXPECT_TRUE(QFileInfo::exists(files.path("user.plist")));

    // When neither file exists, the message names the fallback path.
    plist neither(files.path("x.plist"), files.path("y.plist"));
    EXPECT_EQ(neither.errorMessage,
              QFileInfo(files.path("y.plist")).absoluteFilePath() + " does not exist");
}

TEST(PlistDocument, AFileWrittenByAnotherToolLoadsAndSavesTheSameValues) {
    PlistFiles files;
    files.write("source.xml", kToolWritten);
    // The tool copies a file that has the wanted form already: through binary
    // it writes the XML in its own layout.
    ASSERT_TRUE(
        runPlistutil({"-i", files.path("source.xml"), "-o", files.path("tool.bin"), "-f", "bin"}));
    ASSERT_TRUE(
        runPlistutil({"-i", files.path("tool.bin"), "-o", files.path("tool.plist"), "-f", "xml"}));
    plist doc(files.path("tool.plist"));
    EXPECT_FALSE(doc.error) << doc.errorMessage.toStdString();
    expectToolTree(doc);
    const QByteArray before = plistutilXml(files.path("tool.plist"));
    ASSERT_FALSE(before.isEmpty());

    // A copy is saved by this code and compared with the tool's view of the original, so the
    // values must survive a save whatever the layout.
    ASSERT_TRUE(QFile::copy(files.path("tool.plist"), files.path("tool copy.plist")));
    plist saved(files.path("tool copy.plist"));
    saved.Save();
    EXPECT_EQ(plistutilXml(files.path("tool copy.plist")), before);
}

TEST(PlistDocument, ABinaryFileIsReadThroughItsCopyAndConvertedBack) {
    PlistFiles files;
    files.write("source.xml", kToolWritten);
    ASSERT_TRUE(
        runPlistutil({"-i", files.path("source.xml"), "-o", files.path("bin.plist"), "-f", "bin"}));
    const QByteArray values = plistutilXml(files.path("bin.plist"));

    // A binary file is read through a converted copy whose name adds " temp", and that copy is
    // also savePath.
    plist doc(files.path("bin.plist"));
    EXPECT_FALSE(doc.error) << doc.errorMessage.toStdString();
    EXPECT_TRUE(doc.isBinary);
    EXPECT_EQ(doc.savePath, files.path("bin.plist temp"));
    expectToolTree(doc);

    // A plain Save converts the copy back into the binary original, which still starts with bplist
    // and holds the same values, and it keeps the temp copy; Save(true) removes it.
    doc.Save();
    EXPECT_TRUE(files.read("bin.plist").startsWith("bplist"));
    EXPECT_EQ(plistutilXml(files.path("bin.plist")), values);
    EXPECT_TRUE(QFileInfo::exists(files.path("bin.plist temp")));

    doc.root->SetString("added", "ny");
    doc.Save(true);
    EXPECT_FALSE(QFileInfo::exists(files.path("bin.plist temp")));
    plist again(files.path("bin.plist"));
    EXPECT_EQ(again.root->GetString("added"), "ny");
    again.Cleanup();
}

TEST(PlistDocument, ABinaryFileThatCannotBeConvertedIsLeftAsItWas) {
    PlistFiles files;
    // A file that only starts like a binary plist fails to convert: there is an error on load and
    // on save, and the bytes stay.
    const QByteArray garbage = "bplist00 this is not a property list \x01\x02\xff";
    files.write("bad.plist", garbage);
    {
        plist doc(files.path("bad.plist"));
        EXPECT_TRUE(doc.error);
        doc.root->SetString("k", "v");
        doc.Save();
        EXPECT_TRUE(doc.error);
    }
    EXPECT_EQ(files.read("bad.plist"), garbage);

    // A tool that converts nothing: the copy is still binary.
    files.write("good.xml", kToolWritten);
    ASSERT_TRUE(
        runPlistutil({"-i", files.path("good.xml"), "-o", files.path("good.plist"), "-f", "bin"}));
    const QByteArray binary = files.read("good.plist");
    {
        // With FailingConverter installed before the load, the copy stays binary, so the load
        // reports that the file could not be converted; Save then writes nothing, and no temp copy
        // remains.
        FailingConverter failing;
        plist doc(files.path("good.plist"));
        EXPECT_EQ(doc.errorMessage, QFileInfo(files.path("good.plist")).absoluteFilePath() +
                                        " could not be converted");
        doc.Save();
        EXPECT_EQ(files.read("good.plist"), binary);
        EXPECT_FALSE(QFileInfo::exists(files.path("good.plist temp")));
    }
    // Converting back fails: the binary original stays.
    plist doc(files.path("good.plist"));
    ASSERT_FALSE(doc.error);
    doc.root->SetString("k", "v");
    FailingConverter failing;
    doc.Save();
    EXPECT_TRUE(doc.error);
    EXPECT_EQ(files.read("good.plist"), binary);
}

TEST(PlistDocument, FindAndFindNextVisitMatchesDepthFirst) {
    PlistFiles files;
    auto doc = files.withBody(
        "<key>a</key>\n<string>red apple</string>\n<key>sub</key>\n<dict>\n"
        "<key>a</key>\n<string>Red wine</string>\n<key>n</key>\n<integer>5</integer>\n</dict>\n"
        "<key>z</key>\n<string>red</string>\n<key>e</key>\n<dict/>\n</dict>\n");
    // A failed Find leaves foundDict null and foundKey empty.
    EXPECT_FALSE(doc->Find("blue"));
    EXPECT_EQ(doc->foundDict, nullptr);
    EXPECT_EQ(doc->foundKey, "");

    // Matches are substrings compared without regard to case, visited depth first in document
    // order: root a, then sub's a, then z; the empty dict e adds nothing.
    ASSERT_TRUE(doc->Find("red"));
    EXPECT_EQ(doc->foundDict, doc->root.get());
    EXPECT_EQ(doc->foundValue, "red apple");
    ASSERT_TRUE(doc->FindNext("red"));
    EXPECT_EQ(doc->foundDict, doc->root->child("sub").get());
    EXPECT_EQ(doc->foundKey, "a");
    EXPECT_EQ(doc->foundType, "string");
    ASSERT_TRUE(doc->FindNext("red"));
    EXPECT_EQ(doc->foundKey, "z");
    // Once matches run out, FindNext returns false in either case of the text, and the found
    // fields keep the last match.
    EXPECT_FALSE(doc->FindNext("red"));
    EXPECT_FALSE(doc->FindNext("RED"));
    EXPECT_EQ(doc->foundKey, "z");

    // Integer values are searched by their text. The test expects 5, and then "red apple", to be
    // found after the red matches ran out.
    ASSERT_TRUE(doc->FindNext("5"));
    EXPECT_EQ(doc->foundKey, "n");
    ASSERT_TRUE(doc->FindNext("apple"));
    EXPECT_EQ(doc->foundValue, "red apple");
    EXPECT_EQ(doc->root->child("e")->count(), 0);
}

TEST(SettingsFile, FirstStartWritesSixLinesAndAReadFileIsKept) {
    TempHome home;
    // init loads prefs from the config folder, and the first save writes kSixLines there;
    // releaseSettings comes before each following init.
    preferences::init();
    ASSERT_NE(preferences::prefs, nullptr);
    const QString file = home.configFolder() + "/" + preferences::settingsFileName();
    EXPECT_EQ(preferences::prefs->savePath, file);
    preferences::saveSettings();
    preferences::releaseSettings();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), kSixLines);
    written.close();

    // A value saved in one run is read back in the next.
    preferences::init();
    preferences::prefs->root->SetInteger("runs", 2);
    preferences::saveSettings();
    preferences::releaseSettings();
    preferences::init();
    EXPECT_EQ(preferences::prefs->root->GetInteger("runs"), 2);
    preferences::releaseSettings();
}

// The Preferences folder cannot be made where a file stands: the save says so
// in the document, and neither that file nor the settings in memory are lost.
TEST(SettingsFile, ASaveBlockedByAFileFailsAndLosesNothing) {
    // XDG_CONFIG_HOME points either at the plain file itself or at a folder below it, so the
    // Preferences folder cannot be made in either case.
    for (const char* below : {"", "/Preferences"}) {
        SCOPED_TRACE(below);
        TempHome home;
        const QString blocker = home.path() + "/blocker";
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
        file.close();
        qputenv("XDG_CONFIG_HOME", (blocker + below).toUtf8());
        // settingsFile follows XDG_CONFIG_HOME, so the settings path runs through the file.
        ASSERT_EQ(preferences::settingsFile(),
                  blocker + below + "/" + preferences::settingsFileName());

        preferences::init();
        preferences::prefs->root->SetInteger("runs", 2);
        preferences::saveSettings();
        // The save fails with "Could not open file for saving", and the blocking file keeps its
        // text.
        EXPECT_TRUE(preferences::prefs->error);
        EXPECT_EQ(preferences::prefs->errorMessage, "Could not open file for saving");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "not a folder");
        file.close();

        // Once the way is free, the same settings are saved.
        ASSERT_TRUE(QFile::remove(blocker));
        // prefs is not released in between, so this save writes the values still held in memory.
        preferences::saveSettings();
        preferences::releaseSettings();
        preferences::init();
        EXPECT_EQ(preferences::prefs->root->GetInteger("runs"), 2);
        preferences::releaseSettings();
    }
}

// A save that cannot be written, the settings file or its folder being
// read-only, is told in one message and leaves the file on disk as it was.
TEST(SettingsFile, AFailedSaveIsToldOnceAndLeavesTheFileWhole) {
    // The test runs once with the settings file read-only and once with its folder read-only.
    for (const bool lockFolder : {false, true}) {
        SCOPED_TRACE(lockFolder ? "folder" : "file");
        TempHome home;
        ScriptedDialogs dialogs;
        QDir().mkpath(home.configFolder());
        const QString file = home.configFolder() + "/" + preferences::settingsFileName();
        QByteArray before = kSixLines;
        // The file on disk holds runs = 1 while memory holds 2, so any partial write would show.
        before.replace("<dict>\n</dict>",
                       "<dict>\n\t<key>runs</key>\n\t<integer>1</integer>\n</dict>");
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::WriteOnly));
        original.write(before);
        original.close();

        preferences::init();
        preferences::prefs->root->SetInteger("runs", 2);
        {
            // The read-only guards live only in this scope, so the later save can succeed.
            std::optional<ReadOnlyFile> readOnlyFile;
            std::optional<ReadOnlyFolder> readOnlyFolder;
            if (lockFolder) {
                readOnlyFolder.emplace(home.configFolder());
                if (!readOnlyFolder->holds()) {
                    // Settings are released before skipping, as at the end of every pass.
                    preferences::releaseSettings();
                    continue; // nothing here can make a folder read-only
                }
            } else {
                readOnlyFile.emplace(file);
            }
            EXPECT_FALSE(preferences::saveSettings());
        }
        // One dialog names the file and says that the file already there is unchanged.
        EXPECT_EQ(dialogs.messages(), QStringList{"Inställningarna kunde inte sparas i \"" + file +
                                                  "\". Filen som fanns där är oförändrad."});
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), before);
        original.close();
        // Nothing half written is left beside it.
        EXPECT_EQ(QDir(home.configFolder()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{preferences::settingsFileName()});

        // Once the file can be written the same settings are saved, silently.
        EXPECT_TRUE(preferences::saveSettings());
        // The successful save adds no dialog, so only the earlier message is there.
        EXPECT_EQ(dialogs.messages().size(), 1);
        preferences::releaseSettings();
        preferences::init();
        EXPECT_EQ(preferences::prefs->root->GetInteger("runs"), 2);
        preferences::releaseSettings();
    }
}

// A settings file that is not a regular file (a link, a folder, a pipe) is
// never read, waited on or written through: the program starts with no
// settings, and the save tells its path and what it is and leaves it.
TEST(SettingsFile, ASettingsEntryThatIsNotAFileIsLeftAndTold) {
    // Each case plants a link, folder or pipe at the settings path, and c.told is the wording the
    // message uses for it.
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ScriptedDialogs dialogs;
        QDir().mkpath(home.configFolder());
        const QString file = home.configFolder() + "/" + preferences::settingsFileName();
        const QString outside = home.path() + "/outside.plist";
        ASSERT_TRUE(plantHostile(c.what, file, outside));
        PipeWatchdog watchdog(file);

        preferences::init();
        // Nothing is read, so the root starts empty; the save fails with one message naming the
        // path and what stands there.
        EXPECT_EQ(preferences::prefs->root->count(), 0);
        preferences::prefs->root->SetInteger("runs", 2);
        EXPECT_FALSE(preferences::saveSettings());
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"Inställningarna kunde inte läsas eller sparas: " + file + " är " +
                              c.told + " och lämnas som den är."});
        preferences::releaseSettings();

        // Links stay links. A linked file outside keeps its bytes, and where no file stood
        // outside, none is created.
        EXPECT_EQ(QFileInfo(file).isSymLink(),
                  c.what == Hostile::linkToFile || c.what == Hostile::danglingLink);
        QFile target(outside);
        EXPECT_EQ(target.open(QIODevice::ReadOnly) ? target.readAll() : QByteArray("missing"),
                  c.what == Hostile::linkToFile ? outsideBytes() : QByteArray("missing"));
        EXPECT_FALSE(watchdog.fired()) << "the settings waited on the pipe";
    }
}

// With no file there before, the message speaks of none, and none is left.
TEST(SettingsFile, AFailedFirstSaveSpeaksOfNoEarlierFile) {
    TempHome home;
    ScriptedDialogs dialogs;
    QDir().mkpath(home.configFolder());
    preferences::init();
    {
        // With no earlier file the message has no second sentence, and the folder stays empty
        // after the failure; the test is skipped where the folder cannot be locked.
        ReadOnlyFolder readOnly(home.configFolder());
        if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
        EXPECT_FALSE(preferences::saveSettings());
    }
    EXPECT_EQ(dialogs.messages(), QStringList{"Inställningarna kunde inte sparas i \"" +
                                              preferences::settingsFile() + "\"."});
    EXPECT_TRUE(QDir(home.configFolder()).isEmpty());
    preferences::releaseSettings();
}

TEST(SettingsFile, InitPurgesTheTemporaryFolder) {
    TempHome home;
    // Asking for a temporary item makes the program's tmp folder; the test creates the file, and
    // init is expected to remove the whole folder.
    const QString item = preferences::zvGetTemporaryFolderItem();
    ASSERT_FALSE(item.isEmpty());
    QFile(item).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFileInfo::exists(home.programFolder() + "/tmp"));
    preferences::init();
    EXPECT_FALSE(QFileInfo::exists(home.programFolder() + "/tmp"));
    preferences::releaseSettings();
}

TEST(SettingsFile, ABinarySettingsFileStaysBinaryWithItsCopyBeside) {
    TempHome home;
    QDir().mkpath(home.configFolder());
    const QString file = home.configFolder() + "/" + preferences::settingsFileName();
    PlistFiles files;
    files.write("s.xml", "<dict>\n<key>k</key>\n<string>v</string>\n</dict>\n</plist>\n");
    // A binary settings file is read, and after a save it still starts with bplist and a " temp"
    // copy stays beside it.
    ASSERT_TRUE(runPlistutil({"-i", files.path("s.xml"), "-o", file, "-f", "bin"}));
    preferences::init();
    EXPECT_EQ(preferences::prefs->root->GetString("k"), "v");
    preferences::saveSettings();
    preferences::releaseSettings();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(6) == "bplist");
    EXPECT_TRUE(QFileInfo::exists(file + " temp"));
}

// Settings files as other programs and people write them: each loads with all
// its values and is saved back as a file another reader takes, or it is left
// exactly as it was.
TEST(SettingsFile, AFileLoadsWholeOrIsLeftAsItWas) {
    const QByteArray head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    struct Case {
        QByteArray body;
        // The values as a plain body; empty for a file that must be left as it was.
        QByteArray values;
    };
    // The cases are comments before, between, inside and after entries; attributes on tags and a
    // spaced self-closing true; CDATA; numeric references in key and value; and a file cut off
    // mid-tag, the only one that must fail.
    const Case cases[] = {
        {"\t<!-- before -->\n\t<key>a</key>\n\t<string>1</string>\n\t<!-- between "
         "-->\n\t<key>b</key>"
         "<!-- in a line -->\n\t<integer>2</integer>\n\t<!-- after,\n\tover lines "
         "-->\n</dict>\n<!-- end -->\n"
         "</plist>\n",
         "<key>a</key><string>1</string><key>b</key><integer>2</integer>"},
        {"\t<key id=\"x\">a</key>\n\t<dict class=\"c\">\n\t\t<key>on</key>\n\t\t<true "
         "/>\n\t</dict>\n</dict>\n"
         "</plist>\n",
         "<key>a</key><dict><key>on</key><true/></dict>"},
        {"\t<key>a</key>\n\t<string><![CDATA[<b> & c]]></string>\n</dict>\n</plist>\n",
         "<key>a</key><string>&lt;b&gt; &amp; c</string>"},
        {"\t<key>Sm&#229;land</key>\n\t<string>&#xE5;</string>\n</dict>\n</plist>\n",
         "<key>Småland</key><string>å</string>"},
        {"\t<key>a</key>\n\t<string>1</string>\n\t<key>d</key>\n\t<dict>\n\t\t<key>b</"
         "key>\n\t\t<str",
         ""},
    };
    for (const Case& c : cases) {
        TempHome home;
        QDir().mkpath(home.configFolder());
        const QString file = home.configFolder() + "/" + preferences::settingsFileName();
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::WriteOnly));
        original.write(head + c.body);
        original.close();

        preferences::init();
        // Only the truncated file sets an error.
        EXPECT_EQ(preferences::prefs->error, c.values.isEmpty())
            << preferences::prefs->errorMessage.toStdString();
        preferences::saveSettings();
        preferences::releaseSettings();

        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // A refused file keeps its bytes. A loaded one is compared, through plistutil, with a file
        // of the expected values, so layout differences do not count.
        if (c.values.isEmpty()) {
            EXPECT_EQ(saved.readAll(), head + c.body);
        } else {
            const QString expected = home.path() + "/expected.plist";
            QFile values(expected);
            ASSERT_TRUE(values.open(QIODevice::WriteOnly));
            values.write(head + c.values + "</dict></plist>");
            values.close();
            const QByteArray read = plistutilXml(file);
            EXPECT_FALSE(read.isEmpty()) << c.body.toStdString();
            EXPECT_EQ(read, plistutilXml(expected)) << c.body.toStdString();
        }
    }
}

TEST(SettingsFile, AFileNestedTooDeepIsRefusedAndKept) {
    TempHome home;
    QDir().mkpath(home.configFolder());
    const QString file = home.configFolder() + "/" + preferences::settingsFileName();
    // The file nests 20000 dicts, each under the key k.
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
        QByteArray("<key>k</key>\n<dict>\n").repeated(20000) +
        QByteArray("</dict>\n").repeated(20000) + "</dict>\n</plist>\n";
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write(text);
    original.close();

    preferences::init();
    // The load fails with a message about nesting and leaves the root empty; a save then keeps the
    // file byte for byte.
    EXPECT_TRUE(preferences::prefs->error);
    EXPECT_TRUE(preferences::prefs->errorMessage.contains("nested deeper"));
    EXPECT_EQ(preferences::prefs->root->count(), 0);
    preferences::saveSettings();
    preferences::releaseSettings();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == text);
}

} // namespace
