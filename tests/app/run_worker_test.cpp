// The run on its worker: Cancel, a modal window, handlers while a script
// waits, and the window closed during a run.
#include <QDialog>
#include <QDir>
#include <QTimer>

#include "platform/coop.h"
#include "platform/layout_standin.h"
#include "platform/osascript_host.h"
#include "run_fixture.h"
#include "support/fake_osascript.h"
#include "support/fake_script_host.h"

namespace {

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

} // namespace
