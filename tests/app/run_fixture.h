#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app_fixture.h"
#include "generation/page_editor_factory.h"
#include "model/ad_object_set.h"
#include "postprocessing/file_transporter.h"
#include "support/recording_page_editor.h"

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

inline int epsFiles(const QString& folder) {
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
