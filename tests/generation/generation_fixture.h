/*
 * Gives each generation test a fresh temporary root holding an empty ads folder, and a QuarkXPress
 * set named Kampanj that is aimed at that folder. The set and the test share one
 * RecordingPageEditor, so a test can inspect every call a run made.
 */
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "generation/page_editor_factory.h"
#include "model/ad_object_set.h"
#include "support/journal_scope.h"
#include "support/recording_page_editor.h"
#include "support/scripted_dialogs.h"

// A set that makes six ads into a fresh target folder through a recording
// page editor, with message boxes recorded.
class Generation : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Members start in the order they are declared, so root must come before target for
    // root.path() to be ready here.
    QString target = root.path() + "/ads";
    std::shared_ptr<RecordingPageEditor> editor = std::make_shared<RecordingPageEditor>();
    zvAdObjectSet set;
    ScriptedDialogs dialogs;
    JournalScope journal;

    void SetUp() override {
        QDir().mkpath(target);
        set.name = "Kampanj";
        set.nameMask = "<N>_<W#>x<H#>";
        set.folderMask = "<W#>";
        set.path = target;
        set.editorType = pageeditors::kQuarkXPress;
        set.createAd = true;
        set.minHeight = 100;
        set.maxHeight = 102;
        set.adWidths = {50, 100};
        set.editor = editor;
    }

    // Collects the first argument of each recorded saveEps call, in call order.
    QStringList savedPaths() const {
        QStringList paths;
        for (const QStringList& call : editor->callsOf("saveEps"))
            paths << call[0];
        return paths;
    }
};
