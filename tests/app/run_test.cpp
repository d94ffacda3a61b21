#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app_fixture.h"
#include "generation/file_transporter.h"
#include "generation/page_editor.h"

namespace {

class Run : public AppFixture {
protected:
    void SetUp() override {
        makeDatabase();
        for (const QString& folder : {targetA, targetB, in, out})
            QDir().mkpath(folder);
    }

    QStringList savedPaths(int editor) const {
        QStringList paths;
        for (const QStringList& call : editors.made.at(editor).editor->callsOf("saveEps")) paths << call[0];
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
        for (const auto& t : window->fileTransporters) active += t->timerActive() ? 1 : 0;
        return active;
    }

    // A set with post-processing through the hot folders in and out; the
    // recording editors save its EPS files.
    void storeHotSet(const QString& name, const QString& target) {
        const int32_t id = storeSet(name, target, "QuarkXPress 8.xx");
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
    window->btnRun()->click();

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
    storeSet("Ett", targetA, "QuarkXPress 8.xx");
    storeHotSet("Hett", targetB);
    openWindow();
    window->btnRun()->click(); // nothing selected: nothing at all
    EXPECT_TRUE(editors.made.isEmpty());
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(opened.folders.isEmpty());
    EXPECT_TRUE(controlsIdle());

    select({0, 1});
    window->btnRun()->click();
    ASSERT_EQ(window->fileTransporters.size(), 1);
    const auto hot = window->fileTransporters[0];
    EXPECT_EQ(hot->transporterindex, 1);
    EXPECT_EQ(hot->filesInFlight(), 1);
    EXPECT_EQ(window->filesInFlight(), 1);
    hot->stop();

    // A later run starts the one still in flight again.
    select({});
    window->btnRun()->click();
    EXPECT_EQ(editors.made.size(), 2);
    ASSERT_EQ(window->fileTransporters.size(), 1);
    EXPECT_TRUE(hot->timerActive());
    EXPECT_TRUE(controlsIdle());

    // Once its file is back it says so, and the window lets it go.
    write(hot.get());
    for (int i = 0; i < 5 && !hot->idle(); ++i)
        hot->tick();
    ASSERT_TRUE(hot->idle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_EQ(window->filesInFlight(), 0);
}

TEST_F(Run, AnEditorTypeWithoutPageEditorMakesNoScriptCall) {
    storeSet("Okänd", targetA, "PageMaker 7");
    storeSet("Tom", targetB, "");
    openWindow();
    select({0, 1});
    window->btnRun()->click();
    EXPECT_TRUE(editors.made.isEmpty());
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(QDir(targetA).isEmpty());
    EXPECT_TRUE(controlsIdle());

    // The editor type's text, ignoring case, chooses the page editor.
    EXPECT_TRUE(makePageEditor("QUARKXPRESS 8.XX"));
    EXPECT_TRUE(makePageEditor("Indesign 6.xx"));
    for (const QString& type : {"", "QuarkXPress", "Indesign 6.xx ", "Quark"})
        EXPECT_FALSE(makePageEditor(type)) << type.toStdString();
}

TEST_F(Run, OnlyAnAbsolutePathOfAnExistingFolderIsOpened) {
    storeSet("Saknas", root.path() + "/missing", "QuarkXPress 8.xx");
    storeSet("Relativ", "a", "QuarkXPress 8.xx");
    storeSet("Finns", targetA, "QuarkXPress 8.xx", 100, 99); // no ad made, the folder all the same
    openWindow();
    select({0, 1, 2});
    window->btnRun()->click();
    EXPECT_EQ(opened.folders, QStringList{targetA});
}

TEST_F(Run, CancelDuringTheSecondAdStopsBeforeItsSaveAndLeavesTheWindowUsable) {
    storeSet("Lång", targetA, "QuarkXPress 8.xx", 100, 105, 2);
    storeSet("Nästa", targetB, "QuarkXPress 8.xx");
    openWindow();
    select({0, 1});
    // The second document's Cancel click is handled at the yield after its
    // first text box.
    int documents = 0;
    class CancellingEditor : public RecordingPageEditor {
    public:
        int* documents;
        QPushButton* cancel;
        QString scriptMakeDocument(const QString& t, const QString& u, const QString& h,
                                   const QString& w) override {
            if (++*documents == 2) QTimer::singleShot(0, cancel, &QPushButton::click);
            return RecordingPageEditor::scriptMakeDocument(t, u, h, w);
        }
    };
    auto editor = std::make_shared<CancellingEditor>();
    editor->documents = &documents;
    editor->cancel = window->btnCancel();
    auto previous = pageeditors::setFactory([&](const QString&) { return editor; });

    window->btnRun()->click();
    pageeditors::setFactory(std::move(previous));

    EXPECT_EQ(editor->callsOf("makeDocument").size(), 2);
    EXPECT_EQ(editor->callsOf("createObject").size(), 3);
    EXPECT_EQ(editor->callsOf("saveEps").size(), 1);
    EXPECT_TRUE(opened.folders.isEmpty());
    EXPECT_TRUE(window->fileTransporters.isEmpty()); // the cut-off set's transporter is dropped
    EXPECT_TRUE(controlsIdle());

    // The window runs again.
    select({1});
    window->btnRun()->click();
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
    window->btnRun()->click();
    ASSERT_EQ(editors.made.size(), 2);
    EXPECT_EQ(savedPaths(1), QStringList{targetB + "/Sedan_1x100"});
    EXPECT_TRUE(controlsIdle());
}

TEST_F(Run, CancelWhileTransportersStartDoesNotStopThem) {
    // A set with post-processing, so that its transporter has a file to send.
    storeHotSet("Hett", targetA);
    openWindow();
    select({0});

    // Posted at the folder's opening, the click is posted again at the pass's
    // last yield and so arrives at the first yield of the transporters' start.
    opened.onFolder = [this](const QString&) {
        QTimer::singleShot(0, window.get(), [this] {
            QTimer::singleShot(0, window->btnCancel(), &QPushButton::click);
        });
    };
    int cancels = 0;
    QObject::connect(window->btnCancel(), &QPushButton::clicked, [&] { ++cancels; });
    window->btnRun()->click();
    EXPECT_EQ(cancels, 1);
    ASSERT_EQ(window->fileTransporters.size(), 1);
    const auto& transporter = window->fileTransporters[0];
    ASSERT_EQ(transporter->inFIles.size(), 1);
    EXPECT_EQ(transporter->inFIles[0]->state, zvFile::InHotFolder);
    EXPECT_TRUE(transporter->timerActive());
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(controlsIdle());
}

} // namespace
