// Which sets a run makes, in what order, with which page editors and target
// folders; a set refused by its check or without its template ends alone.
#include <QDir>
#include <QFile>
#include <QTimer>

#include "generation/page_editor_factory.h"
#include "platform/layout_standin.h"
#include "run_fixture.h"
#include "support/fake_script_host.h"

namespace {

TEST_F(Run, SelectedSetsInRowOrderWithTheirEditorsFoldersAndTransporters) {
    storeSet("Quark", targetA, "QuarkXPress 8.xx", 100, 101);
    storeSet("Hoppas över", targetA, "QuarkXPress 8.xx");
    storeSet("Indd", targetB, "indesign 6.XX");
    openWindow();
    select({2, 0});

    // What the window shows while the run goes on, seen at each opened folder.
    QList<bool> runningAtFolder;
    QList<int> startedAtFolder;
    QList<int32_t> indexAtFolder;
    opened.onFolder = [&](const QString&) {
        runningAtFolder << (window->btnCancel()->isEnabled() && !window->listAd()->isEnabled() &&
                            !window->btnAdd()->isEnabled() && !window->btnDelete()->isEnabled() &&
                            !window->btnDuplicate()->isEnabled() && window->btnRun()->isEnabled());
        startedAtFolder << activeTransporters();
        indexAtFolder << window->fileTransporters.last()->transporterindex;
    };
    // Run starts the worker and returns; the event loop runs the sets.
    window->btnRun()->click();
    EXPECT_TRUE(window->worker()->isRunning());
    EXPECT_TRUE(editors.made.isEmpty());
    EXPECT_TRUE(waitForRunEnd(*window));

    ASSERT_EQ(editors.made.size(), 2);
    EXPECT_EQ(editors.made[0].type, "QuarkXPress 8.xx");
    EXPECT_EQ(editors.made[1].type, "Indesign 6.xx");
    EXPECT_EQ(savedPaths(0), (QStringList{targetA + "/Quark_1x100", targetA + "/Quark_1x101"}));
    EXPECT_EQ(savedPaths(1), QStringList{targetB + "/Indd_1x100"});
    EXPECT_EQ(opened.folders, (QStringList{targetA, targetB}));
    EXPECT_EQ(runningAtFolder, (QList<bool>{true, true}));
    EXPECT_EQ(startedAtFolder, (QList<int>{0, 0}));

    EXPECT_EQ(indexAtFolder, (QList<int32_t>{0, 2}));
    // Without post-processing the transporters have nothing to do: none is kept.
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(controlsIdle());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Run, AnEditorTypeWithoutPageEditorMakesNoScriptCall) {
    storeSet("Okänd", targetA, "PageMaker 7");
    storeSet("Tom", targetB, "");
    openWindow();
    select({0, 1});
    run();
    EXPECT_TRUE(editors.made.isEmpty());
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(QDir(targetA).isEmpty());
    EXPECT_TRUE(controlsIdle());

    // The editor type's text, ignoring case, chooses the page editor.
    EXPECT_TRUE(makePageEditor("QUARKXPRESS 8.XX"));
    EXPECT_TRUE(makePageEditor("Indesign 6.xx"));
    for (const char* type : {"", "QuarkXPress", "Indesign 6.xx ", "Quark"})
        EXPECT_FALSE(makePageEditor(type)) << type;
}

// A set that its check refuses (a target folder that is missing or relative,
// heights out of order) is told at its own turn and makes nothing: no folder
// is opened for it.
TEST_F(Run, ASetThatFailsItsCheckIsToldAndOpensNoFolder) {
    storeSet("Saknas", root.path() + "/missing", "QuarkXPress 8.xx");
    storeSet("Relativ", "a", "QuarkXPress 8.xx");
    storeSet("Omvänd", targetB, "QuarkXPress 8.xx", 50, 42);
    storeSet("Finns", targetA, "QuarkXPress 8.xx");
    openWindow();
    select({0, 1, 2, 3});
    QStringList toldBeforeTheLastSet;
    editors.prepare = [&](RecordingPageEditor&, int n) {
        if (n == 3) toldBeforeTheLastSet = dialogs.messages();
    };
    run();
    const QString notFolder =
        " körs inte. Målmappen måste vara en fullständig sökväg till en mapp som finns.";
    const QStringList told{"Uppsättningen \"Saknas\"" + notFolder,
                           "Uppsättningen \"Relativ\"" + notFolder,
                           "Uppsättningen \"Omvänd\" körs inte. Minimihöjden 50 är större än "
                           "maxhöjden 42."};
    EXPECT_EQ(toldBeforeTheLastSet, told);
    EXPECT_EQ(dialogs.messages(), told);
    EXPECT_EQ(opened.folders, QStringList{targetA});
    ASSERT_EQ(editors.made.size(), 4);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(editors.made.at(n).editor->calls.isEmpty());
    EXPECT_EQ(savedPaths(3), QStringList{targetA + "/Finns_1x100"});
    EXPECT_TRUE(QDir(targetB).isEmpty());
}

TEST_F(Run, RunWhileRunningIsIgnoredAndAReloadDropsNoSet) {
    storeSet("Först", targetA, "QuarkXPress 8.xx");
    storeSet("Sedan", targetB, "QuarkXPress 8.xx");
    openWindow();
    select({0, 1});
    // During the first set: Run pressed again, and the list read again (as the
    // set editor's OK does).
    editors.prepare = [this](RecordingPageEditor&, int n) {
        if (n != 0) return;
        QTimer::singleShot(0, window.get(), [this] {
            window->btnRun()->click();
            window->getAdSets();
        });
    };
    run();
    ASSERT_EQ(editors.made.size(), 2);
    EXPECT_EQ(savedPaths(1), QStringList{targetB + "/Sedan_1x100"});
    EXPECT_TRUE(controlsIdle());
}

TEST_F(Run, AMissingTemplateEndsOnlyItsOwnSet) {
    storeSet("Utan mall", targetA, "QuarkXPress 8.xx", 100, 104);
    storeSet("Nästa", targetB, "QuarkXPress 8.xx");
    openWindow();
    select({0, 1});
    editors.prepare = [](RecordingPageEditor& editor, int n) {
        if (n == 0) editor.makeDocumentAnswer = "\"No template found\"";
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(dialogs.messages(), QStringList{"Sökvägen till dokumentmallen är felaktig."});
    ASSERT_EQ(editors.made.size(), 2);
    EXPECT_EQ(editors.made[0].editor->callsOf("makeDocument").size(), 1);
    EXPECT_EQ(savedPaths(1), QStringList{targetB + "/Nästa_1x100"});
}

TEST_F(Run, TheTargetFolderIsOpenedOncePerRunForEachFolder) {
    storeSet("A1", targetA, "QuarkXPress 8.xx");
    storeSet("B", targetB, "QuarkXPress 8.xx");
    storeSet("A2", targetA + "/", "QuarkXPress 8.xx");
    storeSet("A3", targetB + "/../a", "QuarkXPress 8.xx");
    openWindow();
    select({0, 1, 2, 3});
    run();
    EXPECT_EQ(opened.folders, (QStringList{targetA, targetB}));
    select({2, 3});
    run();
    EXPECT_EQ(opened.folders, (QStringList{targetA, targetB, targetA}));
}

// A template that the layout application cannot open is named in the message
// at the end of its set.
TEST_F(Run, ATemplateTheApplicationCannotOpenIsNamedAtTheSetsEnd) {
    const OwnPageEditors own;
    LayoutStandIn standIn;
    const ScopedScriptHost host(&standIn);
    const QString templatePath = root.path() + "/mall.qxt";
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a layout document\n");
    file.close();
    zvAdObjectSet stored(storeSet("Mall", targetA, "QuarkXPress 8.xx", 100, 101));
    stored.templatePath = templatePath;
    ASSERT_TRUE(stored.saveData());
    openWindow();
    select({0});
    EXPECT_TRUE(run());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Det gick inte att skapa 2 av 2 annonser i uppsättningen \"Mall\". "
                          "Första felet:\nSidredigeringsprogrammet kunde inte öppna "
                          "dokumentmallen \"" +
                          templatePath + "\"."});
    EXPECT_TRUE(QDir(targetA).isEmpty());
}

// A control character in a mask is named in words as well as by its code;
// one without a name of its own is called a control character.
TEST_F(Run, AControlCharacterInAMaskIsNamedInWordsAndByItsCode) {
    const QChar controls[] = {u'\t', u'\n', QChar(0x01)};
    for (const QChar c : controls) {
        zvAdObjectSet stored(storeSet("Kampanj", targetA, "QuarkXPress 8.xx"));
        stored.nameMask = "<N>_<W#>" + QString(c) + "x<H#>";
        ASSERT_TRUE(stored.saveData());
    }
    openWindow();
    select({0, 1, 2});
    run();
    const QString told = "Uppsättningen \"Kampanj\" körs inte. Fältet \"Namnmask filer\" "
                         "innehåller %1, som inte kan ingå i ett filnamn. Ta bort tecknet.";
    EXPECT_EQ(dialogs.messages(),
              (QStringList{told.arg("en tabb (U+0009)"), told.arg("en radbrytning (U+000A)"),
                           told.arg("ett styrtecken (U+0001)")}));
    EXPECT_TRUE(QDir(targetA).isEmpty());
}

// Names that something other than a file has taken are told with the set: the
// first failure and ten more by their paths, and how many more in a last line.
TEST_F(Run, NamesTakenBeyondTheTenToldAreCounted) {
    const QString oneMore = "Ytterligare 1 annons skapades inte av samma skäl: dess namn är "
                            "upptaget av något som inte är en vanlig fil.";
    const QString more = "Ytterligare %1 annonser skapades inte av samma skäl: deras namn är "
                         "upptagna av något som inte är en vanlig fil.";
    struct Case {
        int ads;
        QString last; // empty: the last taken name
    };
    const Case cases[] = {{11, {}}, {12, oneMore}, {14, more.arg(3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        const QString target = targetA + "/" + QString::number(c.ads);
        QDir().mkpath(target);
        storeSet("Kampanj", target, "QuarkXPress 8.xx", 100, 99 + c.ads);
        QStringList taken;
        for (int height = 100; height < 100 + c.ads; ++height) {
            const QString name = target + QString("/Kampanj_1x%1.eps").arg(height);
            ASSERT_TRUE(QDir().mkdir(name));
            taken << "Annonsens namn är upptaget av något som inte är en vanlig fil, så annonsen "
                     "skapades inte: " +
                         name + " är en mapp.";
        }
        openWindow();
        select({int(rowTexts().size()) - 1});
        dialogs.clear();
        run();
        QStringList lines{
            QString("Det gick inte att skapa %1 av %1 annonser i uppsättningen \"Kampanj\". "
                    "Första felet:")
                .arg(c.ads)};
        lines << taken.first(11);
        if (!c.last.isEmpty()) lines << c.last;
        EXPECT_EQ(dialogs.messages(), QStringList{lines.join('\n')});
    }
}

} // namespace
