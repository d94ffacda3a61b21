#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app_fixture.h"
#include "generation/page_editor.h"
#include "platform/coop.h"
#include "platform/layout_standin.h"
#include "platform/osascript_host.h"
#include "postprocessing/file_transporter.h"
#include "support/fake_converter.h"
#include "support/fake_osascript.h"
#include "support/fake_script_host.h"
#include "support/files_below.h"
#include "support/transporter_time.h"

namespace {

// Posts a click of Cancel when it makes its n-th document (from 1).
class CancellingEditor : public RecordingPageEditor {
public:
    CancellingEditor(QPushButton* cancel, int atDocument) : m_cancel(cancel), m_at(atDocument) {}
    QString scriptMakeDocument(const QString& t, const QString& u, const QString& h,
                               const QString& w) override {
        if (++m_documents == m_at) QTimer::singleShot(0, m_cancel, &QPushButton::click);
        return RecordingPageEditor::scriptMakeDocument(t, u, h, w);
    }

private:
    QPushButton* m_cancel;
    int m_at;
    int m_documents = 0;
};

// The program's own page editors, in place of the fixture's recording ones.
struct OwnPageEditors {
    pageeditors::Factory previous = pageeditors::setFactory({});
    ~OwnPageEditors() { pageeditors::setFactory(std::move(previous)); }
};

int epsFiles(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList({"*.eps"}, QDir::Files).size());
}

class Run : public AppFixture {
protected:
    void SetUp() override {
        makeDatabase();
        for (const QString& folder : {targetA, targetB, in, out})
            QDir().mkpath(folder);
    }

    QStringList savedPaths(int editor) const {
        QStringList paths;
        for (const QStringList& call : editors.made.at(editor).editor->callsOf("saveEps"))
            paths << call[0];
        return paths;
    }

    bool controlsIdle() const {
        return !window->btnCancel()->isEnabled() && window->btnDelete()->isEnabled() &&
               window->listAd()->isEnabled() && window->btnAdd()->isEnabled() &&
               window->btnDuplicate()->isEnabled() && window->btnRun()->isEnabled() &&
               !window->worker()->isRunning();
    }

    int activeTransporters() const {
        int active = 0;
        for (const auto& t : window->fileTransporters)
            active += t->timerActive() ? 1 : 0;
        return active;
    }

    // Runs the selected sets with one page editor for all that presses Cancel
    // as it makes its n-th document; the run must end cancelled.
    std::shared_ptr<CancellingEditor> runCancelledAt(int document) {
        auto editor = std::make_shared<CancellingEditor>(window->btnCancel(), document);
        auto previous = pageeditors::setFactory([&](const QString&) { return editor; });
        EXPECT_FALSE(run());
        pageeditors::setFactory(std::move(previous));
        return editor;
    }

    // A set with post-processing through the hot folders in and out; the
    // recording editors save its EPS files.
    void storeHotSet(const QString& name, const QString& target, int32_t minHeight = 100,
                     int32_t maxHeight = 100) {
        const int32_t id = storeSet(name, target, "QuarkXPress 8.xx", minHeight, maxHeight);
        zvAdObjectSet stored(id);
        stored.converter = 2;
        stored.converterFileEnding = ".pdf";
        stored.proscriptInFolder = in;
        stored.proscriptOutFolder = out;
        ASSERT_TRUE(stored.saveData());
    }

    // The converter delivers the outputs of the transporter's files.
    void write(const zvFileTransporter* transporter) {
        for (const auto& file : transporter->inFIles) {
            QFile output(out + "/" + file->tempName);
            ASSERT_TRUE(output.open(QIODevice::WriteOnly));
            output.write("%PDF");
            output.close();
            output.open(QIODevice::ReadWrite);
            output.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                               QFileDevice::FileModificationTime);
        }
    }

    QTemporaryDir root;
    QString targetA = root.path() + "/a";
    QString targetB = root.path() + "/b";
    QString in = root.path() + "/in";
    QString out = root.path() + "/out";
    RecordingEditors editors;
};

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

TEST_F(Run, OnlyTransportersWithFilesInFlightAreKeptAndStarted) {
    TransporterTime time;
    storeSet("Ett", targetA, "QuarkXPress 8.xx");
    storeHotSet("Hett", targetB);
    openWindow();
    run(); // nothing selected: nothing at all
    EXPECT_TRUE(editors.made.isEmpty());
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(opened.folders.isEmpty());
    EXPECT_TRUE(controlsIdle());

    select({0, 1});
    run();
    ASSERT_EQ(window->fileTransporters.size(), 1);
    const auto hot = window->fileTransporters[0];
    EXPECT_EQ(hot->transporterindex, 1);
    EXPECT_EQ(hot->filesInFlight(), 1);
    EXPECT_EQ(window->filesInFlight(), 1);
    hot->stop();

    // A later run starts the one still in flight again.
    select({});
    run();
    EXPECT_EQ(editors.made.size(), 2);
    ASSERT_EQ(window->fileTransporters.size(), 1);
    EXPECT_TRUE(hot->timerActive());
    EXPECT_TRUE(controlsIdle());

    // Once its file is back it says so, and the window lets it go.
    write(hot.get());
    for (int i = 0; i < 5 && !hot->idle(); ++i)
        time.tick(*hot);
    ASSERT_TRUE(hot->idle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_EQ(window->filesInFlight(), 0);
}

// An output that is a symbolic link: the window tells that its ad was not
// post-processed, once, after the poll that met it.
TEST_F(Run, AnOutputThatIsALinkIsToldByTheWindow) {
    TransporterTime time;
    storeHotSet("Länk", targetA);
    openWindow();
    select({0});
    run();
    ASSERT_EQ(window->fileTransporters.size(), 1);
    const auto hot = window->fileTransporters[0];
    ASSERT_EQ(hot->inFIles.size(), 1);
    const QString link = out + "/" + hot->inFIles[0]->tempName;
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", link));
    dialogs.clear();
    time.tick(*hot);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Annonsen " + hot->inFIles[0]->sourceFile +
                          " efterbehandlades inte. Orsak:\nResultatet i utmappen är en symbolisk "
                          "länk: " +
                          link});
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(hot->inFIles[0]->sourceFile));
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

TEST_F(Run, CancelDuringTheSecondAdStopsBeforeItsSaveAndLeavesTheWindowUsable) {
    storeSet("Lång", targetA, "QuarkXPress 8.xx", 100, 105, 2);
    storeSet("Nästa", targetB, "QuarkXPress 8.xx");
    openWindow();
    select({0, 1});
    // The second document's Cancel click is handled at the yield after its
    // first text box.
    const auto editor = runCancelledAt(2);

    EXPECT_EQ(editor->callsOf("makeDocument").size(), 2);
    EXPECT_EQ(editor->callsOf("createObject").size(), 3);
    EXPECT_EQ(editor->callsOf("saveEps").size(), 1);
    EXPECT_TRUE(opened.folders.isEmpty());
    // The cut-off set has no post-processing: its transporter has nothing in
    // flight and is not kept.
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(controlsIdle());

    // The window runs again.
    select({1});
    run();
    ASSERT_EQ(editors.made.size(), 1);
    EXPECT_EQ(savedPaths(0), QStringList{targetB + "/Nästa_1x100"});
    EXPECT_TRUE(controlsIdle());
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

TEST_F(Run, CancelKeepsWhatWasMadeAndItsFilesAreFetchedBack) {
    TransporterTime time;
    storeHotSet("Först", targetA, 100, 101);
    storeHotSet("Sedan", targetB, 100, 101);
    openWindow();
    select({0, 1});
    // Cancelled during the second set's second ad, before its save.
    const auto editor = runCancelledAt(4);
    EXPECT_EQ(editor->callsOf("saveEps").size(), 3);

    // Both sets' transporters were started: every saved ad is in the hot folder.
    ASSERT_EQ(window->fileTransporters.size(), 2);
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), 3);
    FakeConverter converter(in, out);
    converter.step();
    for (int tick = 0; tick < 4; ++tick)
        for (const auto& transporter : window->fileTransporters)
            time.tick(*transporter);
    for (const auto& transporter : window->fileTransporters)
        EXPECT_TRUE(transporter->inFIles.isEmpty());
    EXPECT_EQ(QDir(targetA).entryList(QDir::Files),
              (QStringList{"Först_1x100.pdf", "Först_1x101.pdf"}));
    EXPECT_EQ(QDir(targetB).entryList(QDir::Files), QStringList{"Sedan_1x100.pdf"});
    EXPECT_TRUE(controlsIdle());
}

// Masks whose names begin with ":", a name like any other on Linux: every file
// of the run, the converter's outputs included, lies inside its own set's
// target folder, and nothing is written where the program was started.
TEST_F(Run, NamesBeginningWithAColonStayInsideTheirTargetFolders) {
    TransporterTime time;
    const OwnPageEditors own;
    LayoutStandIn standIn;
    const ScopedScriptHost host(&standIn);
    QTemporaryDir started;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    for (const QString& target : {targetA, targetB}) {
        zvAdObjectSet stored(storeSet("Kolon", target, "QuarkXPress 8.xx"));
        stored.nameMask = ":<N>_<W#>x<H#>";
        stored.folderMask = ":<W#>";
        stored.usefolders = true;
        stored.createDocument = true;
        stored.converter = 2;
        stored.converterFileEnding = ".pdf";
        stored.proscriptInFolder = in;
        stored.proscriptOutFolder = out;
        ASSERT_TRUE(stored.saveData());
    }
    openWindow();
    select({0, 1});
    EXPECT_TRUE(run());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join('\n').toStdString();
    // Both EPS files went to the converter.
    EXPECT_EQ(filesBelow(in).size(), 2);

    ASSERT_EQ(window->fileTransporters.size(), 2);
    FakeConverter converter(in, out);
    converter.step();
    for (const auto& transporter : window->fileTransporters) {
        for (int tick = 0; tick < 6 && !transporter->inFIles.isEmpty(); ++tick)
            time.tick(*transporter);
        EXPECT_TRUE(transporter->inFIles.isEmpty());
    }
    for (const QString& target : {targetA, targetB})
        EXPECT_EQ(filesBelow(target), (QStringList{":1/:Kolon_1x100.pdf", ":1/:Kolon_1x100.qxd"}));
    EXPECT_TRUE(QDir(started.path()).isEmpty());
    QDir::setCurrent(before);
}

// A target folder and a template folder named in decomposed form on disk (as
// the Mac's file system names them): the scripts carry the paths composed, and
// every ad of both applications is made there all the same.
TEST_F(Run, ADecomposedTargetAndTemplateFolderMakeEveryAd) {
    const OwnPageEditors own;
    LayoutStandIn standIn;
    const ScopedScriptHost host(&standIn);
    const QString target = root.path() + "/Ma\u030Anad";
    const QString templates = root.path() + "/Mallar o\u0308";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(templates));
    const struct {
        const char* name;
        const char* editorType;
        const char* application;
        const char* templateEnding;
    } sets[] = {{"Quark", "QuarkXPress 8.xx", "QuarkXPress", ".qxt"},
                {"Indd", "Indesign 6.xx", "Adobe InDesign CS5", ".indt"}};
    for (const auto& set : sets) {
        StandInDocument document;
        document.pageWidth = 210;
        document.pageHeight = 297;
        const QString templatePath = templates + "/mall a\u0308" + set.templateEnding;
        QFile file(templatePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutStandIn::documentFile(document, set.application));
        file.close();
        zvAdObjectSet stored(storeSet(set.name, target, set.editorType, 100, 101));
        stored.templatePath = templatePath;
        ASSERT_TRUE(stored.saveData());
    }
    openWindow();
    select({0, 1});
    EXPECT_TRUE(run());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(filesBelow(target), (QStringList{"Indd_1x100.eps", "Indd_1x101.eps",
                                               "Quark_1x100.eps", "Quark_1x101.eps"}));
    // No composed twin of either folder was made beside them.
    EXPECT_EQ(QDir(root.path()).entryList({"M*"}, QDir::Dirs),
              (QStringList{"Mallar o\u0308", "Ma\u030Anad"}));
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

TEST_F(Run, AModalWindowDoesNotHaltTheRun) {
    const OwnPageEditors own;
    LayoutStandIn standIn;
    const ScopedScriptHost host(&standIn);
    storeSet("Många", targetA, "QuarkXPress 8.xx", 1, 100);
    openWindow();
    select({0});

    // A modal window opens as the run begins, and closes once 20 more ads have
    // been made while it was open.
    int atOpen = -1;
    int atClose = -1;
    QTimer::singleShot(0, window.get(), [&] {
        QDialog modal(window.get());
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const int made = epsFiles(targetA);
            if (atOpen < 0) atOpen = made;
            if (made >= atOpen + 20 || !window->worker()->isRunning()) {
                atClose = made;
                modal.accept();
            }
        });
        watch.start(0);
        QTimer::singleShot(30000, &modal, &QDialog::reject);
        EXPECT_EQ(modal.exec(), QDialog::Accepted);
    });
    EXPECT_TRUE(run());
    EXPECT_GE(atClose - atOpen, 20);
    EXPECT_LT(atOpen, 100 - 20);
    EXPECT_EQ(epsFiles(targetA), 100);
}

TEST_F(Run, HandlersRunWhileAScriptWaitsCompleteAndCancelEndsTheRunAfterIt) {
    const OwnPageEditors own;
    FakeOsascript osascript;
    OsaScriptHost mac(osascript.waitingProgram());
    const ScopedScriptHost host(&mac);
    storeSet("Ett", targetA, "QuarkXPress 8.xx", 100, 101);
    storeSet("Två", targetA, "QuarkXPress 8.xx");
    openWindow();
    select({0});

    // While the first script waits: the list is read again and a set with its
    // boxes is saved (both yield on every row), then Cancel, then the script ends.
    QStringList rowsAfterReload;
    int32_t savedId = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!osascript.started() || savedId != 0) return;
        window->getAdSets();
        rowsAfterReload = rowTexts();
        zvAdObjectSet set;
        set.name = "Tre";
        for (int i = 0; i < 3; ++i)
            set.appendTextObject(std::make_shared<zvAdObjectTextData>());
        EXPECT_TRUE(set.saveNew());
        savedId = set.getId();
        window->btnCancel()->click();
        osascript.letGo();
    });
    watch.start(5);
    EXPECT_FALSE(run());

    EXPECT_EQ(rowsAfterReload, (QStringList{"Ett", "Två"}));
    EXPECT_NE(savedId, 0);
    EXPECT_EQ(zvAdObjectSet(savedId).adObjects.size(), 3);
    EXPECT_EQ(osascript.runs(), 1); // the run ended before its next script
    EXPECT_TRUE(QDir(targetA).isEmpty());
    EXPECT_TRUE(controlsIdle());
}

TEST_F(Run, ClosingTheWindowDuringARunUnwindsTheWorker) {
    storeSet("Lång", targetA, "QuarkXPress 8.xx", 100, 120);
    openWindow();
    select({0});
    window->btnRun()->click();
    for (int turn = 0; turn < 10; ++turn)
        coop::resumeWorker();
    ASSERT_EQ(editors.made.size(), 1);
    ASSERT_TRUE(coop::workerRunning());
    window.reset();
    EXPECT_FALSE(coop::workerRunning());
    EXPECT_LT(editors.made[0].editor->callsOf("saveEps").size(), 21);
}

// The program quit while a set is being made: the ads it has made wait for
// their post-processing as the others do, so the quit question counts them,
// and the next start sends them.
TEST_F(Run, AQuitDuringARunLeavesTheAdsMadeToTheNextStart) {
    storeHotSet("Lång", targetA, 100, 120);
    openWindow();
    select({0});
    window->btnRun()->click();
    for (int turn = 0; turn < 40 && editors.made.empty(); ++turn)
        coop::resumeWorker();
    ASSERT_EQ(editors.made.size(), 1);
    const auto saves = [&] { return editors.made[0].editor->callsOf("saveEps").size(); };
    for (int turn = 0; turn < 200 && saves() < 3; ++turn)
        coop::resumeWorker();
    ASSERT_TRUE(coop::workerRunning());
    const int made = epsFiles(targetA);
    ASSERT_GE(made, 3);
    EXPECT_EQ(window->filesInFlight(), made);
    dialogs.answer(1);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].message,
              QString::number(made) +
                  " annonser väntar fortfarande på efterbehandling. Vill du avsluta ändå?");
    // Quit: the run is unwound where it waits, nothing is sent.
    window.reset();
    EXPECT_TRUE(QDir(in).isEmpty());

    HotFolderJournal again(journal.journal().filePath());
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.size(), made);
    HotFolderJournal* before = HotFolderJournal::install(&again);
    const auto takenUp = zvFileTransporter::takeUp();
    HotFolderJournal::install(before);
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), made);
    EXPECT_EQ(epsFiles(targetA), 0);
    EXPECT_EQ(again.size(), made);
}

} // namespace
