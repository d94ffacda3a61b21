#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/main_window.h"
#include "app/menu_main.h"
#include "app/opener.h"
#include "generation/page_editor_factory.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/db.h"
#include "support/journal_scope.h"
#include "support/recording_page_editor.h"
#include "support/scripted_dialogs.h"
#include "support/table_rows.h"
#include "support/temp_home.h"
#include "support/time_slice_scope.h"
#include "support/ui/list_rows.h"

// Records what the program asks to open; onFolder runs at each folder.
class RecordingOpener : public opener::Opener {
public:
    RecordingOpener() : m_previous(opener::setOpener(this)) {}
    ~RecordingOpener() override { opener::setOpener(m_previous); }

    void openFolder(const QString& path) override {
        folders << path;
        if (onFolder) onFolder(path);
    }
    void openUrl(const QUrl& url) override { urls << url; }

    QStringList folders;
    QList<QUrl> urls;
    std::function<void(const QString&)> onFolder;

private:
    opener::Opener* m_previous;
};

// Answers a new RecordingPageEditor for every page editor a run asks for, and
// keeps them with the editor type they were made for.
class RecordingEditors {
public:
    RecordingEditors()
        : m_previous(pageeditors::setFactory([this](const QString& type) {
              auto editor = std::make_shared<RecordingPageEditor>();
              if (prepare) prepare(*editor, static_cast<int>(made.size()));
              made.append({type, editor});
              return editor;
          })) {}
    ~RecordingEditors() { pageeditors::setFactory(std::move(m_previous)); }

    struct Made {
        QString type;
        std::shared_ptr<RecordingPageEditor> editor;
    };
    QList<Made> made;
    // Sets up the editor made as the n-th (from 0).
    std::function<void(RecordingPageEditor&, int)> prepare;

private:
    pageeditors::Factory m_previous;
};

// A fresh database and folders, recorded message boxes and opener.
class AppFixture : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        menuMain::release();
    }

    void makeDatabase() { ASSERT_TRUE(Db::createDbFile()) << Db::errorMessage().toStdString(); }

    // A stored set with one width, the heights given, one text box and the target
    // folder; answers its id.
    static int32_t storeSet(const QString& name, const QString& target, const QString& editorType,
                            int minHeight = 100, int maxHeight = 100, int boxes = 1) {
        zvAdObjectSet set;
        set.name = name;
        set.nameMask = "<N>_<W#>x<H#>";
        set.folderMask = "<W#>";
        set.path = target;
        set.editorType = editorType;
        set.createAd = true;
        set.minHeight = minHeight;
        set.maxHeight = maxHeight;
        set.stepInterval = 1;
        set.appendWidth(50);
        for (int i = 0; i < boxes; ++i)
            set.appendTextObject(std::make_shared<zvAdObjectTextData>());
        EXPECT_TRUE(set.saveNew());
        return set.getId();
    }

    frmMain& openWindow() {
        window = std::make_unique<frmMain>();
        window->show();
        return *window;
    }

    QStringList rowTexts() const { return ::rowTexts(window->listAd()); }

    void select(const QList<int>& rows) {
        window->listAd()->clearSelection();
        for (int row : rows)
            window->listAd()->topLevelItem(row)->setSelected(true);
    }

    template <typename T = QPushButton> T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }

    // Waits, the event loop running, until the window's run has ended; answers
    // whether it ran to its end.
    static bool waitForRunEnd(frmMain& runWindow) {
        bool completed = true;
        if (!runWindow.worker()->isRunning()) return completed;
        QEventLoop loop;
        QObject::connect(runWindow.worker(), &threadRun::ended, &loop, [&](bool done) {
            completed = done;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, [&] {
            ADD_FAILURE() << "the run did not end";
            loop.quit();
        });
        loop.exec();
        return completed;
    }

    // Presses Run, which returns at once, and waits for the run's end.
    bool run() {
        window->btnRun()->click();
        return waitForRunEnd(*window);
    }

    TempHome home;
    JournalScope journal;
    TimeSliceScope everyYield;
    ScriptedDialogs dialogs;
    RecordingOpener opened;
    std::unique_ptr<frmMain> window;
};
